#pragma once
// One finger (or the mouse) on the screen. Locations are world points (design points,
// y up), converted by the director from the frame pixels the platform reports.

#include "engine/base/Math.h"

namespace engine {

class Touch {
public:
    Touch() = default;
    /// Starts a touch: location, previous and start location are all `location`.
    void begin(int id, const Vec2& location) {
        _id = id;
        _location = _previous = _start = location;
    }
    /// Moves the touch: the old location becomes the previous one.
    void moveTo(const Vec2& location) {
        _previous = _location;
        _location = location;
    }

    int getId() const { return _id; }
    Vec2 getLocation() const { return _location; }
    /// Location before the last move (the start location before any move).
    Vec2 getPreviousLocation() const { return _previous; }
    Vec2 getStartLocation() const { return _start; }
    /// Location minus previous location.
    Vec2 getDelta() const { return _location - _previous; }

private:
    int _id = 0;
    Vec2 _location;
    Vec2 _previous;
    Vec2 _start;
};

}  // namespace engine
