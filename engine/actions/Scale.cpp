/*
 * Moves a node's scale from the value read at start to an end value, in a straight line over the
 * duration. The arguments are kept apart from the end values of a run, so a clone or a second
 * start works from what was asked for, not from an earlier run's result. The multiplying variant
 * changes only how the end is worked out and shares the same update.
 */
#include "engine/actions/Scale.h"

#include <new>

#include "engine/actions/ActionArguments.h"
#include "engine/core/Node.h"

namespace engine {

namespace args = action_arguments;

namespace {
bool validScaleArguments(const char* action, float seconds, float x, float y) {
    return args::isValidDuration(action, seconds) && args::isFinite(action, "x scale", x) &&
           args::isFinite(action, "y scale", y);
}
}  // namespace

ScaleTo* ScaleTo::create(float seconds, float scale) {
    return create(seconds, scale, scale);
}

ScaleTo* ScaleTo::create(float seconds, float scaleX, float scaleY) {
    if (!validScaleArguments("ScaleTo", seconds, scaleX, scaleY)) return nullptr;
    auto* action = new (std::nothrow) ScaleTo();
    // The allocation gives null instead of throwing, so init is reached only through a non-null
    // pointer.
    return createdOrNull(action, action && action->initWithScale(seconds, scaleX, scaleY));
}

bool ScaleTo::initWithScale(float seconds, float scaleX, float scaleY) {
    _argumentX = scaleX;
    _argumentY = scaleY;
    return initWithDuration(seconds);
}

ScaleTo* ScaleTo::clone() const {
    return ScaleTo::create(_duration, _argumentX, _argumentY);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startX = target ? target->getScaleX() : 1.0f;
    _startY = target ? target->getScaleY() : 1.0f;
    _endX = _argumentX;
    _endY = _argumentY;
}

void ScaleTo::update(float t) {
    if (!_target) return;
    // The end values are set directly because start plus difference can miss them by a rounding
    // error.
    if (t >= 1.0f) {
        _target->setScale(_endX, _endY);
        return;
    }
    // Going from 1 to 3, t = 0.25 gives 1 + 2 * 0.25 = 1.5.
    _target->setScale(_startX + (_endX - _startX) * t, _startY + (_endY - _startY) * t);
}

ScaleBy* ScaleBy::create(float seconds, float factor) {
    return create(seconds, factor, factor);
}

ScaleBy* ScaleBy::create(float seconds, float factorX, float factorY) {
    if (!validScaleArguments("ScaleBy", seconds, factorX, factorY)) return nullptr;
    auto* action = new (std::nothrow) ScaleBy();
    return createdOrNull(action, action && action->initWithScale(seconds, factorX, factorY));
}

ScaleBy* ScaleBy::clone() const {
    return ScaleBy::create(_duration, _argumentX, _argumentY);
}

void ScaleBy::startWithTarget(Node* target) {
    // Must come first: it reads the start scale used below and sets the end to the bare factor,
    // which is then replaced. A node at 2 with factor 1.5 ends at 3; run again from there, it ends
    // at 4.5.
    ScaleTo::startWithTarget(target);
    _endX = _startX * _argumentX;
    _endY = _startY * _argumentY;
}

}  // namespace engine
