#pragma once
// Jumps: the target travels along a straight offset while hopping `jumps` parabolic arcs of
// `height` points above that line (each arc peaks halfway through its share of the time).
// Like moves, jumps stack with other position changes made while they run.

#include "engine/base/Math.h"
#include "engine/core/Action.h"

namespace engine {

/// Jumps by an offset; a zero offset jumps in place.
class JumpBy : public ActionInterval {
public:
    /// `seconds` >= 0, `height` in points (negative dips below), `jumps` >= 0 (0: no arc).
    /// Null (logged) for bad input. Autoreleased.
    static JumpBy* create(float seconds, Vec2 delta, float height, int jumps);
    JumpBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    JumpBy() = default;
    bool initWithJump(float seconds, Vec2 delta, float height, int jumps);
    static bool validate(const char* action, float seconds, Vec2 point, float height, int jumps);

    Vec2 _delta;
    float _height = 0.0f;
    int _jumps = 1;
    Vec2 _startPosition;
    Vec2 _endPosition;
    Vec2 _previousPosition;
    Vec2 _outsideOffset;
};

/// Jumps to a position; the offset is taken from where the target is when started.
class JumpTo : public JumpBy {
public:
    /// Same arguments as JumpBy with an end position instead of an offset.
    static JumpTo* create(float seconds, Vec2 position, float height, int jumps);
    JumpTo* clone() const override;
    void startWithTarget(Node* target) override;

private:
    JumpTo() = default;
    Vec2 _targetPosition;
};

}  // namespace engine
