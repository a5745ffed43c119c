#pragma once
// One-touch-at-a-time listener. `onTouchBegan` returning true claims the touch: only
// claimers get its moved, ended and cancelled events, and a claimer that swallows (off by
// default) stops the touch from reaching any later listener.

#include <functional>

#include "engine/core/EventListener.h"

namespace engine {

class Event;
class Touch;

class EventListenerTouchOneByOne : public EventListener {
public:
    using BeganCallback = std::function<bool(Touch*, Event*)>;
    using TouchCallback = std::function<void(Touch*, Event*)>;

    static EventListenerTouchOneByOne* create();

    void setSwallowTouches(bool swallow) { _swallow = swallow; }
    bool isSwallowTouches() const { return _swallow; }
    /// Needs `onTouchBegan`.
    bool checkAvailable() const override { return static_cast<bool>(onTouchBegan); }

    BeganCallback onTouchBegan;
    TouchCallback onTouchMoved;
    TouchCallback onTouchEnded;
    TouchCallback onTouchCancelled;

protected:
    EventListenerTouchOneByOne() : EventListener(Type::TouchOneByOne) {}

private:
    bool _swallow = false;
};

}  // namespace engine
