#pragma once
// Moves over time, in the target's parent space (design points).
//
// Moves stack: each update applies only this action's own progress on top of wherever the
// node is now, so two moves (or a move and a jump) running at once on one node add up
// instead of overwriting each other. A move left alone lands exactly on its end point.

#include "engine/base/Math.h"
#include "engine/core/Action.h"

namespace engine {

/// Moves the target by a fixed offset.
class MoveBy : public ActionInterval {
public:
    /// `seconds` >= 0. Null (logged) for a negative or non-finite argument. Autoreleased.
    static MoveBy* create(float seconds, Vec2 delta);
    /// A new, unstarted copy (autoreleased).
    MoveBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    MoveBy() = default;
    bool initWithDelta(float seconds, Vec2 delta);

    Vec2 _delta;
    Vec2 _startPosition;
    Vec2 _endPosition;       // start + delta (a MoveTo keeps its exact end here)
    Vec2 _previousPosition;  // what this action set last, to spot moves made by others
    Vec2 _outsideOffset;     // sum of those moves since the start
};

/// Moves the target to a position; the offset is taken from where it is when started.
class MoveTo : public MoveBy {
public:
    /// `seconds` >= 0. Null (logged) for a negative or non-finite argument. Autoreleased.
    static MoveTo* create(float seconds, Vec2 position);
    MoveTo* clone() const override;
    void startWithTarget(Node* target) override;

private:
    MoveTo() = default;
    Vec2 _targetPosition;
};

}  // namespace engine
