/*
 * Blocks touches with a listener that exists only between onEnter and onExit: each entry into the
 * scene creates a new one, and each exit removes it.
 */
#include "Utils/ModalLayer.h"

#include <new>

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerTouch.h"

ModalLayer* ModalLayer::create() {
    auto* layer = new (std::nothrow) ModalLayer();
    return engine::createdOrNull(layer, layer && layer->init());
}

bool ModalLayer::init() {
    return engine::Layer::init();
}

void ModalLayer::onEnter() {
    engine::Layer::onEnter();
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Returning true claims the touch, and swallowing applies only to claimed touches, so the
    // blocking needs both settings.
    listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        listener, this);
}

void ModalLayer::onExit() {
    // Pairs with the registration in onEnter; listeners left behind would pile up over repeated
    // entries.
    engine::Director::getInstance()->getEventDispatcher()->removeEventListenersForTarget(this);
    engine::Layer::onExit();
}

void ModalLayer::menuCloseCallBack(engine::Ref*) {
    removeFromParentAndCleanup(true);
}
