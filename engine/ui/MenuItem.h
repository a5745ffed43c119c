#pragma once
// Base of the things a Menu can press. An item has an enabled flag, a selected (pressed)
// flag and a callback that receives the item itself as the sender. The menu calls
// `selected` when a finger comes onto the item, `unselected` when it leaves or lifts, and
// `activate` when the finger lifts over it. Subclasses that override these call the base.
//
// Items are anchored in their middle; their hit area is their content rectangle in their
// own space, so scale and rotation apply to it.

#include <functional>

#include "engine/core/Node.h"

namespace engine {

class Ref;

using MenuCallback = std::function<void(Ref* sender)>;

class MenuItem : public Node {
public:
    /// An item without an image; `callback` may be empty.
    static MenuItem* create(MenuCallback callback = {});

    bool init() override;
    bool initWithCallback(MenuCallback callback);

    /// Calls the callback with this item as the sender, if enabled. The item stays alive
    /// during the call even if the callback removes it.
    virtual void activate();
    virtual void selected();
    virtual void unselected();
    /// A disabled item is neither selected nor activated by a menu.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }
    bool isSelected() const { return _selected; }

    void setCallback(MenuCallback callback) { _callback = std::move(callback); }

    /// The content rectangle in the parent's space (the box the item covers).
    Rect rect() const { return getBoundingBox(); }
    /// Whether `worldPoint` lies on the item's content rectangle.
    bool containsWorldPoint(const Vec2& worldPoint) const;

protected:
    MenuItem() = default;
    ~MenuItem() override;

private:
    MenuCallback _callback;
    bool _enabled = true;
    bool _selected = false;
};

}  // namespace engine
