/*
 * Runs steps side by side, all measured from the same zero, with one state per step deciding which
 * may still be updated or stopped. Starting marks steps as running in list order, and advanceTo
 * ends each one as its own duration is reached. A step's code may stop or restart the spawn, so
 * the loops compare the run number after calling into a step and leave when it has changed.
 */
#include "engine/actions/Spawn.h"

#include <algorithm>
#include <new>

#include "engine/actions/ActionArguments.h"
#include "engine/actions/ActionTiming.h"

namespace engine {

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& steps) {
    std::vector<RefPtr<FiniteTimeAction>> kept;
    kept.reserve(steps.size());
    for (FiniteTimeAction* step : steps) {
        if (action_arguments::isUsableStep("Spawn", step)) kept.emplace_back(step);
    }
    auto* spawn = new (std::nothrow) Spawn();
    return createdOrNull(spawn, spawn && spawn->initWithSteps(std::move(kept)));
}

bool Spawn::initWithSteps(std::vector<RefPtr<FiniteTimeAction>> steps) {
    _steps = std::move(steps);
    _states.assign(_steps.size(), StepState::Waiting);
    // Durations of 0.5, 2 and 1 s give 2; with no steps it stays 0.
    float longest = 0.0f;
    for (const RefPtr<FiniteTimeAction>& step : _steps)
        longest = std::max(longest, step->getDuration());
    return initWithDuration(longest);
}

Spawn* Spawn::clone() const {
    std::vector<RefPtr<FiniteTimeAction>> copies;
    if (!cloneAll(_steps, copies)) return nullptr;
    auto* spawn = new (std::nothrow) Spawn();
    return createdOrNull(spawn, spawn && spawn->initWithSteps(std::move(copies)));
}

void Spawn::startWithTarget(Node* target) {
    // Has to precede the reset of the states below, which would wipe the marks that tell which
    // steps still need a stop.
    stopRunningChildren();  // restarted without a stop in between
    CompositeAction::startWithTarget(target);
    std::fill(_states.begin(), _states.end(), StepState::Waiting);
    const unsigned run = currentRun();
    for (size_t i = 0; i < _steps.size(); ++i) {
        // Marked before its start, so a stop from inside that start reaches this step, while later
        // ones are still waiting and are left alone.
        _states[i] = StepState::Running;
        _steps[i]->startWithTarget(target);
        if (!isSameRun(run)) return;
    }
}

void Spawn::advanceTo(float nowSeconds, bool finished) {
    const unsigned run = currentRun();
    for (size_t i = 0; i < _steps.size(); ++i) {
        // Skipping ended steps keeps a short one from getting its final update again while longer
        // ones go on.
        if (_states[i] != StepState::Running) continue;
        FiniteTimeAction* step = _steps[i].get();
        const float duration = step->getDuration();
        // At 0.6 s a step of 0.5 s is ended, while one of 2 s gets the progress for 0.6 out of 2.
        if (!finished && nowSeconds + action_timing::kBoundarySlackSeconds < duration) {
            step->update(action_timing::childProgress(nowSeconds, 0.0f, duration));
            if (!isSameRun(run)) return;
            continue;
        }
        step->update(1.0f);
        if (!isSameRun(run)) return;
        // Changed before the stop, so stopRunningChildren called from within it does not stop this
        // step a second time.
        _states[i] = StepState::Ended;
        step->stop();
        if (!isSameRun(run)) return;
    }
}

void Spawn::stopRunningChildren() {
    for (size_t i = 0; i < _steps.size(); ++i) {
        if (_states[i] != StepState::Running) continue;
        _states[i] = StepState::Ended;
        _steps[i]->stop();
    }
}

}  // namespace engine
