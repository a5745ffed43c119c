/*
 * Moves a node along a straight line while letting other position changes add up with it. Each
 * update measures how far the node has shifted since this action last set it, collects that in a
 * running sum, and sets its own path position plus the sum. MoveTo shares the update and only
 * derives its offset at start.
 */
#include "engine/actions/Move.h"

#include <new>

#include "engine/actions/ActionArguments.h"
#include "engine/core/Node.h"

namespace engine {

namespace args = action_arguments;

MoveBy* MoveBy::create(float seconds, Vec2 delta) {
    if (!args::isValidDuration("MoveBy", seconds) || !args::isFinite("MoveBy", "delta", delta)) {
        return nullptr;
    }
    auto* action = new (std::nothrow) MoveBy();
    return createdOrNull(action, action && action->initWithDelta(seconds, delta));
}

bool MoveBy::initWithDelta(float seconds, Vec2 delta) {
    _delta = delta;
    return initWithDuration(seconds);
}

MoveBy* MoveBy::clone() const {
    return MoveBy::create(_duration, _delta);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startPosition = target ? target->getPosition() : Vec2{};
    _endPosition = _startPosition + _delta;
    // Equal to the node's position at start, so the first update counts only movement made after
    // it.
    _previousPosition = _startPosition;
    _outsideOffset = Vec2{};
}

void MoveBy::update(float t) {
    if (!_target) return;
    const Vec2 current = _target->getPosition();
    // Take two moves from x = 0 that are halfway through 10 and 20. The first sets 5; the second
    // finds 5 where it expected 0, keeps 5 as outside movement and sets 10 + 5 = 15.
    _outsideOffset += current - _previousPosition;
    const Vec2 own = (t >= 1.0f) ? _endPosition : _startPosition + _delta * t;
    // Adding a zero offset is exact, so a lone move ends bit for bit on its end point.
    const Vec2 next = own + _outsideOffset;
    _target->setPosition(next);
    _previousPosition = next;
}

MoveTo* MoveTo::create(float seconds, Vec2 position) {
    if (!args::isValidDuration("MoveTo", seconds) ||
        !args::isFinite("MoveTo", "position", position)) {
        return nullptr;
    }
    auto* action = new (std::nothrow) MoveTo();
    if (action) action->_targetPosition = position;
    return createdOrNull(action, action && action->initWithDelta(seconds, Vec2{}));
}

MoveTo* MoveTo::clone() const {
    return MoveTo::create(_duration, _targetPosition);
}

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    _delta = _targetPosition - _startPosition;
    // Stored directly, because start + (target - start) can round to a slightly different point.
    _endPosition = _targetPosition;
}

}  // namespace engine
