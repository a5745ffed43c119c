/*
 * Animates a progress timer's percentage. Creation checks the numbers, starting finds the timer
 * and settles the first percentage, and update interpolates from there to the end value. Both
 * actions share that update and differ in their start: ProgressTo reads it from the timer,
 * ProgressFromTo uses the one given at creation.
 */
#include "engine/draw/ProgressActions.h"

#include <cmath>
#include <new>

#include "engine/base/Log.h"
#include "engine/draw/ProgressTimer.h"

namespace engine {
namespace {

constexpr const char* kTag = "action";

bool validArguments(const char* action, float seconds, float from, float to) {
    // A zero duration is accepted. Percentages need only be finite; their range is not checked
    // here.
    if (std::isfinite(seconds) && seconds >= 0.0f && std::isfinite(from) && std::isfinite(to))
        return true;
    QV_LOGE(kTag, "%s: refused duration %g s, percentages %g -> %g", action, seconds, from, to);
    return false;
}

// A null target passes the assertion and yields null, which makes update do nothing.
ProgressTimer* asTimer(Node* target) {
    auto* timer = dynamic_cast<ProgressTimer*>(target);
    // Which node an action runs on is the caller's choice, not the data's.
    QV_ASSERT(target == nullptr || timer != nullptr,
              "progress action: target is not a progress timer; nothing will change");
    return timer;
}

}  // namespace

ProgressTo* ProgressTo::create(float seconds, float percent) {
    if (!validArguments("ProgressTo", seconds, 0.0f, percent)) return nullptr;
    auto* action = new (std::nothrow) ProgressTo();
    // The 0 is provisional: startWithTarget replaces it with the timer's percentage.
    return createdOrNull(action, action && action->initWithPercentages(seconds, 0.0f, percent));
}

bool ProgressTo::initWithPercentages(float seconds, float from, float to) {
    _from = from;
    _to = to;
    return initWithDuration(seconds);
}

ProgressTo* ProgressTo::clone() const {
    // The start is not copied, so the clone reads it from its own target.
    return ProgressTo::create(_duration, _to);
}

void ProgressTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _timer = asTimer(target);
    if (_timer) _from = _timer->getPercentage();
}

void ProgressTo::update(float t) {
    if (!_timer || !_target) return;
    // The end value is set directly so that rounding cannot miss it. From 20 to 80, t = 0.25 gives
    // 35.
    _timer->setPercentage(t >= 1.0f ? _to : _from + (_to - _from) * t);
}

ProgressFromTo* ProgressFromTo::create(float seconds, float fromPercent, float toPercent) {
    if (!validArguments("ProgressFromTo", seconds, fromPercent, toPercent)) return nullptr;
    auto* action = new (std::nothrow) ProgressFromTo();
    if (action) action->_fixedFrom = fromPercent;
    return createdOrNull(action,
                         action && action->initWithPercentages(seconds, fromPercent, toPercent));
}

ProgressFromTo* ProgressFromTo::clone() const {
    return ProgressFromTo::create(_duration, _fixedFrom, _to);
}

void ProgressFromTo::startWithTarget(Node* target) {
    // Calls the grandparent's version directly, because ProgressTo's would read the start from the
    // timer; _timer must therefore be set here too.
    ActionInterval::startWithTarget(target);
    _timer = asTimer(target);
    _from = _fixedFrom;
}

}  // namespace engine
