/*
 * Wraps an interval action and feeds it reshaped progress: `update` sends t through the subclass's
 * `ease` curve and hands the result to the inner action. The wrapper takes its duration from the
 * inner action when created. Start and stop are forwarded behind one flag, so the inner action is
 * updated or stopped only while it counts as started.
 */
#include "engine/actions/Ease.h"

#include "engine/actions/ActionArguments.h"
#include "engine/actions/Easing.h"

namespace engine {

bool ActionEase::initWithAction(const char* name, ActionInterval* action) {
    if (!action_arguments::isUsableStep(name, action)) return false;
    _inner = action;
    return initWithDuration(action->getDuration());
}

ActionInterval* ActionEase::cloneInner() const {
    // A null clone stays null through the cast and is then refused by `create`, so the result is
    // null rather than an ease around nothing.
    return dynamic_cast<ActionInterval*>(_inner->clone());
}

void ActionEase::startWithTarget(Node* target) {
    if (_innerStarted) _inner->stop();  // restarted without a stop in between
    ActionInterval::startWithTarget(target);
    _innerStarted = true;
    _inner->startWithTarget(target);
}

void ActionEase::update(float t) {
    if (_innerStarted) _inner->update(ease(t));
}

void ActionEase::stop() {
    if (_innerStarted) {
        // Cleared before the inner stop, so a nested call to `stop` does not stop the inner action
        // twice.
        _innerStarted = false;
        _inner->stop();
    }
    ActionInterval::stop();
}

EaseSineIn* EaseSineIn::create(ActionInterval* action) {
    return make<EaseSineIn>("EaseSineIn", action);
}
EaseSineIn* EaseSineIn::clone() const {
    return create(cloneInner());
}
float EaseSineIn::ease(float t) const {
    return easing::sineIn(t);
}

EaseSineOut* EaseSineOut::create(ActionInterval* action) {
    return make<EaseSineOut>("EaseSineOut", action);
}
EaseSineOut* EaseSineOut::clone() const {
    return create(cloneInner());
}
float EaseSineOut::ease(float t) const {
    return easing::sineOut(t);
}

EaseSineInOut* EaseSineInOut::create(ActionInterval* action) {
    return make<EaseSineInOut>("EaseSineInOut", action);
}
EaseSineInOut* EaseSineInOut::clone() const {
    return create(cloneInner());
}
float EaseSineInOut::ease(float t) const {
    return easing::sineInOut(t);
}

EaseBounceOut* EaseBounceOut::create(ActionInterval* action) {
    return make<EaseBounceOut>("EaseBounceOut", action);
}
EaseBounceOut* EaseBounceOut::clone() const {
    return create(cloneInner());
}
float EaseBounceOut::ease(float t) const {
    return easing::bounceOut(t);
}

}  // namespace engine
