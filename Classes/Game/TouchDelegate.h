#pragma once
// Receives the touch layer's events during a run. Every operation does nothing unless
// overridden, so a receiver picks only the events it needs. Positions are world points
// (y up) as the engine reports them; the receiver converts them into its own space.

#include <vector>

#include "Game/InputLayer.h"
#include "engine/base/Math.h"

namespace engine {
class Event;
class Touch;
}  // namespace engine

class TouchDelegate {
public:
    /// Every press, move and release in play, with the status just computed.
    virtual void setTouchStatus(InputLayer::TouchStatus) {}
    /// Only when the status differs from the one reported before.
    virtual void changeTouchStatus(InputLayer::TouchStatus) {}
    /// Every move in play: the movement since the previous move event.
    virtual void changeTouchMoved(const engine::Vec2&) {}
    virtual void touchBegan(const engine::Vec2&) {}
    virtual void touchMoved(const engine::Vec2&) {}
    virtual void touchEnded(const engine::Vec2&) {}
    // For a sender of simultaneous touches; the touch layer never sends these.
    virtual void touchesBegan(const std::vector<engine::Touch*>&, engine::Event*) {}
    virtual void touchesMoved(const std::vector<engine::Touch*>&, engine::Event*) {}
    virtual void touchesEnded(const std::vector<engine::Touch*>&, engine::Event*) {}
    virtual void touchesCancelled(const std::vector<engine::Touch*>&, engine::Event*) {}

protected:
    // The touch layer never owns its receiver, so nothing deletes one through this type.
    ~TouchDelegate() = default;
};
