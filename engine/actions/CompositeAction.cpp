/*
 * Turns both ways of driving a composite, seconds through `step` and a fraction through `update`,
 * into one `advanceTo` call that subclasses implement. Starting and stopping change the run
 * number, by which a subclass loop can tell that its run has ended.
 */
#include "engine/actions/CompositeAction.h"

#include <cmath>

#include "engine/actions/ActionArguments.h"
#include "engine/actions/ActionTiming.h"
#include "engine/base/Log.h"

namespace engine {

void CompositeAction::startWithTarget(Node* target) {
    ++_runId;
    ActionInterval::startWithTarget(target);
}

void CompositeAction::stop() {
    // A new run first: a loop that is inside a child right now sees it and returns.
    ++_runId;
    stopRunningChildren();
    ActionInterval::stop();
}

// A negative or non-finite dt adds no time, yet the children are still advanced. Within the slack
// the exact duration is passed on: 0.999995 s of 1 s counts as finished at 1.
void CompositeAction::step(float dt) {
    _stepped = true;
    if (std::isfinite(dt) && dt > 0.0f) _elapsed += dt;
    const bool finished = _elapsed + action_timing::kBoundarySlackSeconds >= _duration;
    advanceTo(finished ? _duration : _elapsed, finished);
}

void CompositeAction::update(float t) {
    const bool finished = t >= 1.0f;
    // Progress 0.25 of a 4 s composite is 1 s. Values below 0, and NaN, are taken as 0.
    advanceTo(finished ? _duration : std::fmax(t, 0.0f) * _duration, finished);
}

// On failure `clones` keeps the copies made so far, so callers must go by the result.
bool CompositeAction::cloneAll(const std::vector<RefPtr<FiniteTimeAction>>& actions,
                               std::vector<RefPtr<FiniteTimeAction>>& clones) {
    clones.clear();
    clones.reserve(actions.size());
    for (const RefPtr<FiniteTimeAction>& action : actions) {
        auto* copy = dynamic_cast<FiniteTimeAction*>(action->clone());
        if (!copy) {
            QV_LOGW(action_arguments::kTag, "clone: a child action could not be copied");
            return false;
        }
        clones.emplace_back(copy);
    }
    return true;
}

}  // namespace engine
