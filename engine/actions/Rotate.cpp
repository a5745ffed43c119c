#include "engine/actions/Rotate.h"

#include <cmath>
#include <new>

#include "engine/actions/ActionArguments.h"
#include "engine/core/Node.h"

namespace engine {

namespace args = action_arguments;

RotateTo* RotateTo::create(float seconds, float degrees) {
    if (!args::isValidDuration("RotateTo", seconds) ||
        !args::isFinite("RotateTo", "angle", degrees)) {
        return nullptr;
    }
    auto* action = new (std::nothrow) RotateTo();
    if (action) action->_endDegrees = degrees;
    return createdOrNull(action, action && action->initWithDuration(seconds));
}

RotateTo* RotateTo::clone() const {
    return RotateTo::create(_duration, _endDegrees);
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startDegrees = target ? target->getRotation() : 0.0f;
    float turn = std::fmod(_endDegrees - _startDegrees, 360.0f);
    if (turn > 180.0f) turn -= 360.0f;
    if (turn < -180.0f) turn += 360.0f;
    _turnDegrees = turn;
}

void RotateTo::update(float t) {
    if (!_target) return;
    // The end angle itself, not start + turn, which may differ from it by whole turns.
    _target->setRotation(t >= 1.0f ? _endDegrees : _startDegrees + _turnDegrees * t);
}

RotateBy* RotateBy::create(float seconds, float degrees) {
    if (!args::isValidDuration("RotateBy", seconds) ||
        !args::isFinite("RotateBy", "angle", degrees)) {
        return nullptr;
    }
    auto* action = new (std::nothrow) RotateBy();
    if (action) action->_turnDegrees = degrees;
    return createdOrNull(action, action && action->initWithDuration(seconds));
}

RotateBy* RotateBy::clone() const {
    return RotateBy::create(_duration, _turnDegrees);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Whole turns are dropped from the start so a spin repeated for hours keeps its
    // precision (the angle stays below one turn plus this action's own).
    _startDegrees = target ? std::fmod(target->getRotation(), 360.0f) : 0.0f;
}

void RotateBy::update(float t) {
    if (_target) _target->setRotation(_startDegrees + _turnDegrees * t);
}

}  // namespace engine
