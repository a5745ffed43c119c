#pragma once
// Pieces of the menu tests: an item that records what the menu does to it, a backdrop that
// counts the touches that get past the menu, and a small image to build sprite items from.

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerTouch.h"
#include "engine/render/Texture2D.h"
#include "engine/sprite/Sprite.h"
#include "engine/ui/MenuItem.h"

namespace menutest {

using Events = std::vector<std::string>;

/// A plain item of a given size that appends "<name> selected/unselected/activated".
class RecordingItem : public engine::MenuItem {
public:
    static RecordingItem* create(std::string name, Events& events, engine::Size size = {80, 40}) {
        auto* item = new (std::nothrow) RecordingItem(std::move(name), events);
        const bool ok = item && item->initWithCallback([item](engine::Ref*) {
            item->_events.push_back(item->_name + " activated");
        });
        if (ok) item->setContentSize(size);
        return engine::createdOrNull(item, ok);
    }
    void selected() override {
        MenuItem::selected();
        _events.push_back(_name + " selected");
    }
    void unselected() override {
        MenuItem::unselected();
        _events.push_back(_name + " unselected");
    }

private:
    RecordingItem(std::string name, Events& events) : _name(std::move(name)), _events(events) {}
    std::string _name;
    Events& _events;
};

/// A listener on `node` that claims every touch the nodes in front let through, counting
/// them in `count` (which must outlive the director's listeners).
inline void countTouchesReaching(engine::Node* node, int& count) {
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&count](engine::Touch*, engine::Event*) {
        ++count;
        return true;
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        listener, node);
}

/// A sprite of `width` x `height` points in one colour.
inline engine::Sprite* solidSprite(float width, float height) {
    const std::vector<uint8_t> white(4 * 4 * 4, 255);
    engine::Texture2D* texture = engine::Texture2D::createWithRgba(white.data(), 4, 4);
    return engine::Sprite::createWithTexture(texture, {0, 0, width, height});
}

}  // namespace menutest
