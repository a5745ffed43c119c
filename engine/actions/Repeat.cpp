/*
 * Runs an inner action in rounds, each one a start, some updates, a final update at 1 and a stop.
 * Repeat is driven by absolute time through `advanceTo` and counts completed rounds; RepeatForever
 * adds up frame time in `step` and subtracts each finished round. Inner calls can stop or restart
 * the repeat itself, so both loops compare the run number after such calls and leave when it has
 * changed. `_innerStarted` pairs each inner start with one stop.
 */
#include "engine/actions/Repeat.h"

#include <cmath>
#include <new>

#include "engine/actions/ActionArguments.h"
#include "engine/actions/ActionTiming.h"
#include "engine/base/Log.h"

namespace engine {

using action_timing::kBoundarySlackSeconds;

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    if (!action_arguments::isUsableStep("Repeat", action)) return nullptr;
    if (times < 1) {
        QV_LOGW(action_arguments::kTag, "Repeat: count must be >= 1, got %u", times);
        return nullptr;
    }
    const float total = action->getDuration() * static_cast<float>(times);
    // Two finite inputs can still multiply to infinity, which is no usable duration.
    if (!std::isfinite(total)) {
        QV_LOGW(action_arguments::kTag, "Repeat: %u rounds of %g s overflow the duration", times,
                static_cast<double>(action->getDuration()));
        return nullptr;
    }
    auto* repeat = new (std::nothrow) Repeat();
    if (repeat) {
        repeat->_inner = action;
        repeat->_times = times;
    }
    return createdOrNull(repeat, repeat && repeat->initWithDuration(total));
}

Repeat* Repeat::clone() const {
    auto* copy = dynamic_cast<FiniteTimeAction*>(_inner->clone());
    return copy ? Repeat::create(copy, _times) : nullptr;
}

void Repeat::startWithTarget(Node* target) {
    stopRunningChildren();  // restarted without a stop in between
    CompositeAction::startWithTarget(target);
    _completed = 0;
    _innerStarted = true;
    _inner->startWithTarget(target);
}

void Repeat::advanceTo(float nowSeconds, bool finished) {
    // Taken before any inner call, so the checks below can tell this run from one begun by a
    // restart inside the inner action.
    const unsigned run = currentRun();
    const float duration = _inner->getDuration();
    while (_completed < _times) {
        if (!_innerStarted) {
            _innerStarted = true;
            _inner->startWithTarget(_target);
            if (!isSameRun(run)) return;
        }
        const float start = duration * static_cast<float>(_completed);
        // With 0.5 s rounds and the time at 1.2 s, rounds 0 and 1 are completed and round 2,
        // starting at 1.0 s, gets the remaining 0.2 s. When `finished` is set, the remaining
        // rounds complete whatever the time says, so rounding cannot leave one open.
        if (!finished && nowSeconds + kBoundarySlackSeconds < start + duration) {
            _inner->update(action_timing::childProgress(nowSeconds, start, duration));
            return;
        }
        _inner->update(1.0f);
        if (!isSameRun(run)) return;
        // Cleared before the inner stop, so a nested `stopRunningChildren` finds nothing left to
        // stop.
        _innerStarted = false;
        _inner->stop();
        ++_completed;
        if (!isSameRun(run)) return;
    }
}

void Repeat::stopRunningChildren() {
    if (!_innerStarted) return;
    _innerStarted = false;
    _inner->stop();
}

RepeatForever* RepeatForever::create(FiniteTimeAction* action) {
    if (!action_arguments::isUsableStep("RepeatForever", action)) return nullptr;
    auto* repeat = new (std::nothrow) RepeatForever();
    if (repeat) repeat->_inner = action;
    // The duration given is that of a single round; `isDone` stays false however many rounds have
    // passed.
    return createdOrNull(repeat, repeat && repeat->initWithDuration(action->getDuration()));
}

RepeatForever* RepeatForever::clone() const {
    auto* copy = dynamic_cast<FiniteTimeAction*>(_inner->clone());
    return copy ? RepeatForever::create(copy) : nullptr;
}

void RepeatForever::startWithTarget(Node* target) {
    stopRunningChildren();  // restarted without a stop in between
    CompositeAction::startWithTarget(target);
    _roundElapsed = 0.0f;
    _innerStarted = true;
    _inner->startWithTarget(target);
}

bool RepeatForever::endRound(unsigned runId) {
    // Progress 1 is sent even when the frame jumped past the end, so the next round starts from
    // the finished state.
    _inner->update(1.0f);
    if (!isSameRun(runId)) return false;
    _innerStarted = false;
    _inner->stop();
    return isSameRun(runId);
}

void RepeatForever::step(float dt) {
    _stepped = true;
    const unsigned run = currentRun();
    const float duration = _inner->getDuration();
    // A negative, NaN or infinite dt adds no time, which keeps `_roundElapsed` finite for the
    // comparisons below.
    if (std::isfinite(dt) && dt > 0.0f) _roundElapsed += dt;
    for (int round = 0; round < kMaxRoundsPerStep; ++round) {
        if (!_innerStarted) {
            _innerStarted = true;
            _inner->startWithTarget(_target);
            if (!isSameRun(run)) return;
        }
        if (_roundElapsed + kBoundarySlackSeconds < duration) {
            _inner->update(action_timing::childProgress(_roundElapsed, 0.0f, duration));
            return;
        }
        if (!endRound(run)) return;
        // Rounds below the slack (instants) would never use up the frame's time: one per step.
        if (duration <= kBoundarySlackSeconds) {
            _roundElapsed = 0.0f;
            return;
        }
        // With 0.3 s rounds and 0.7 s elapsed, two rounds end and about 0.1 s carries into the
        // third. A round may end up to the slack early, so the remainder can be slightly negative
        // and is clamped to 0.
        _roundElapsed = std::fmax(_roundElapsed - duration, 0.0f);
    }
    _roundElapsed = 0.0f;  // a frame far longer than the round: the rest is dropped
}

void RepeatForever::stopRunningChildren() {
    if (!_innerStarted) return;
    _innerStarted = false;
    _inner->stop();
}

}  // namespace engine
