/*
 * Moves a node along a straight line with parabolic hops added on the y axis. Starting records the
 * path's two ends; each update works out the action's own position from t, then adds the movement
 * that others caused since the start. JumpTo reuses all of this and only replaces the offset and
 * end point once the start position is known.
 */
#include "engine/actions/Jump.h"

#include <cmath>
#include <new>

#include "engine/actions/ActionArguments.h"
#include "engine/base/Log.h"
#include "engine/core/Node.h"

namespace engine {

namespace args = action_arguments;

bool JumpBy::validate(const char* action, float seconds, Vec2 point, float height, int jumps) {
    if (!args::isValidDuration(action, seconds) || !args::isFinite(action, "offset", point) ||
        !args::isFinite(action, "height", height)) {
        return false;
    }
    if (jumps < 0) {
        QV_LOGW(args::kTag, "%s: jump count must be >= 0, got %d", action, jumps);
        return false;
    }
    return true;
}

JumpBy* JumpBy::create(float seconds, Vec2 delta, float height, int jumps) {
    if (!validate("JumpBy", seconds, delta, height, jumps)) return nullptr;
    auto* action = new (std::nothrow) JumpBy();
    return createdOrNull(action, action && action->initWithJump(seconds, delta, height, jumps));
}

bool JumpBy::initWithJump(float seconds, Vec2 delta, float height, int jumps) {
    _delta = delta;
    _height = height;
    _jumps = jumps;
    return initWithDuration(seconds);
}

JumpBy* JumpBy::clone() const {
    return JumpBy::create(_duration, _delta, _height, _jumps);
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startPosition = target ? target->getPosition() : Vec2{};
    _endPosition = _startPosition + _delta;
    _previousPosition = _startPosition;
    _outsideOffset = Vec2{};
}

void JumpBy::update(float t) {
    if (!_target) return;
    const Vec2 current = _target->getPosition();
    // If the last update left the node at x = 10 and it now stands at 13, the extra 3 is added
    // here and kept for the rest of the run.
    _outsideOffset += current - _previousPosition;
    Vec2 own = _endPosition;
    if (t < 1.0f) {
        // Fraction of the current arc: 0 at its take-off, 1 at its landing.
        const float arc = std::fmod(t * static_cast<float>(_jumps), 1.0f);
        // The product 4 * arc * (1 - arc) is 0 at both ends and 1 in the middle. With 2 jumps, t =
        // 0.25 gives arc 0.5 and the full height, while t = 0.5 gives arc 0, back on the line.
        // With 0 jumps arc stays 0, so there is no lift.
        const float lift = _height * 4.0f * arc * (1.0f - arc);
        own = _startPosition + Vec2{_delta.x * t, _delta.y * t + lift};
    }
    const Vec2 next = own + _outsideOffset;
    _target->setPosition(next);
    _previousPosition = next;
}

JumpTo* JumpTo::create(float seconds, Vec2 position, float height, int jumps) {
    if (!validate("JumpTo", seconds, position, height, jumps)) return nullptr;
    auto* action = new (std::nothrow) JumpTo();
    if (action) action->_targetPosition = position;
    // The offset depends on where the target stands, so zero is passed here and `startWithTarget`
    // computes the real one.
    return createdOrNull(action, action && action->initWithJump(seconds, Vec2{}, height, jumps));
}

JumpTo* JumpTo::clone() const {
    return JumpTo::create(_duration, _targetPosition, _height, _jumps);
}

void JumpTo::startWithTarget(Node* target) {
    // Must run first: it sets `_startPosition`, which the offset below is measured from.
    JumpBy::startWithTarget(target);
    _delta = _targetPosition - _startPosition;
    _endPosition = _targetPosition;
}

}  // namespace engine
