/*
 * Runs steps one after another by turning their durations into start times and walking a cursor
 * along them. One call of advanceTo can end several steps and begin the next, so time left over
 * from one step goes to the one after it. Code inside a step may stop or restart the whole
 * sequence, so the run number taken beforehand is compared after a step's start or update, and the
 * walk is left when it differs.
 */
#include "engine/actions/Sequence.h"

#include <new>

#include "engine/actions/ActionArguments.h"
#include "engine/actions/ActionTiming.h"

namespace engine {

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& steps) {
    std::vector<RefPtr<FiniteTimeAction>> kept;
    kept.reserve(steps.size());
    for (FiniteTimeAction* step : steps) {
        if (action_arguments::isUsableStep("Sequence", step)) kept.emplace_back(step);
    }
    auto* sequence = new (std::nothrow) Sequence();
    return createdOrNull(sequence, sequence && sequence->initWithSteps(std::move(kept)));
}

bool Sequence::initWithSteps(std::vector<RefPtr<FiniteTimeAction>> steps) {
    _steps = std::move(steps);
    _startSeconds.clear();
    float total = 0.0f;
    for (const RefPtr<FiniteTimeAction>& step : _steps) {
        // Steps of 0.5, 0 and 1 s begin at 0, 0.5 and 0.5, and the total is 1.5.
        _startSeconds.push_back(total);
        total += step->getDuration();
    }
    return initWithDuration(total);
}

Sequence* Sequence::clone() const {
    std::vector<RefPtr<FiniteTimeAction>> copies;
    if (!cloneAll(_steps, copies)) return nullptr;
    auto* sequence = new (std::nothrow) Sequence();
    return createdOrNull(sequence, sequence && sequence->initWithSteps(std::move(copies)));
}

void Sequence::startWithTarget(Node* target) {
    if (_currentStarted) stopRunningChildren();  // restarted without a stop in between
    CompositeAction::startWithTarget(target);
    _current = 0;
    _currentStarted = false;
    if (!_steps.empty()) startCurrent(currentRun());
}

bool Sequence::startCurrent(unsigned runId) {
    // Set before the call, so that a stop made from inside the step's own start still finds it
    // marked as started and stops it.
    _currentStarted = true;
    _steps[_current]->startWithTarget(_target);
    return isSameRun(runId);
}

void Sequence::advanceTo(float nowSeconds, bool finished) {
    using action_timing::kBoundarySlackSeconds;
    const unsigned run = currentRun();
    // With those steps of 0.5, 0 and 1 s, a jump to 0.7 ends the first, starts and ends the
    // instant one, then updates the third for 0.7 against its start of 0.5.
    while (_current < _steps.size()) {
        if (!_currentStarted && !startCurrent(run)) return;
        FiniteTimeAction* step = _steps[_current].get();
        const float start = _startSeconds[_current];
        const float duration = step->getDuration();
        // The slack lets a step end when float sums leave the time a hair short of its boundary.
        // When finished is set, the times no longer matter and the remaining steps are run to
        // their end.
        if (!finished && nowSeconds + kBoundarySlackSeconds < start + duration) {
            step->update(action_timing::childProgress(nowSeconds, start, duration));
            return;
        }
        step->update(1.0f);
        if (!isSameRun(run)) return;
        _currentStarted = false;
        step->stop();
        ++_current;
        if (!isSameRun(run)) return;
    }
}

void Sequence::stopRunningChildren() {
    if (!_currentStarted || _current >= _steps.size()) return;
    // Cleared before the stop, so a nested call from inside it returns early instead of stopping
    // the step twice.
    _currentStarted = false;
    _steps[_current]->stop();
}

}  // namespace engine
