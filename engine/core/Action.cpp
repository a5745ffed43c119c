/*
 * Turns frame times into progress. `step` sums dt into elapsed seconds, divides by the duration
 * and hands the result to `update`, while an instant action jumps straight to 1. Starting an
 * interval or instant action resets that progress, so the same object can be run again after it
 * ends.
 */
#include "engine/core/Action.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

void Action::startWithTarget(Node* target) {
    _target = target;
    _originalTarget = target;
}

void Action::stop() {
    _target = nullptr;
}
bool Action::isDone() const {
    return true;
}
void Action::step(float) {}
void Action::update(float) {}

bool ActionInterval::initWithDuration(float seconds) {
    _duration = (std::isfinite(seconds) && seconds > std::numeric_limits<float>::epsilon())
                    ? seconds
                    : std::numeric_limits<float>::epsilon();
    _elapsed = 0.0f;
    _stepped = false;
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _elapsed = 0.0f;
    _stepped = false;
}

namespace {
// Summing a fixed float dt drifts a few ulps; without this slack a 1 s action at 1/60 s
// could take 61 steps instead of 60.
constexpr float kElapsedSlackSeconds = 1e-5f;
}  // namespace

bool ActionInterval::isDone() const {
    return _stepped && _elapsed + kElapsedSlackSeconds >= _duration;
}

void ActionInterval::step(float dt) {
    // Set even when dt is zero or refused, so an action of epsilon duration, which the slack
    // already covers, still gets one `update(1)` before `isDone` can report true.
    _stepped = true;
    if (std::isfinite(dt) && dt > 0.0f) _elapsed += dt;
    const float t = (_elapsed + kElapsedSlackSeconds >= _duration) ? 1.0f : _elapsed / _duration;
    update(std::clamp(t, 0.0f, 1.0f));
}

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _done = false;
}

void ActionInstant::step(float) {
    _done = true;
    update(1.0f);
}

}  // namespace engine
