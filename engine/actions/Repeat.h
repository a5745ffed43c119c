#pragma once
// Repetition. Each round restarts the inner action from wherever the target is then, so a
// repeated move-by keeps travelling and a repeated move-to returns to its start each round.
// A round that ends inside a frame hands the rest of that frame's time to the next round.

#include "engine/actions/CompositeAction.h"

namespace engine {

/// Runs an action a fixed number of times; lasts count x the inner duration. An instant
/// inner action runs all its rounds in the first step.
class Repeat : public CompositeAction {
public:
    /// `times` >= 1. Null (logged) for a null or never-ending action or a bad count.
    /// Autoreleased.
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    Repeat* clone() const override;
    void startWithTarget(Node* target) override;

    FiniteTimeAction* getInnerAction() const { return _inner.get(); }
    unsigned getTimes() const { return _times; }

private:
    Repeat() = default;

    void advanceTo(float nowSeconds, bool finished) override;
    void stopRunningChildren() override;

    RefPtr<FiniteTimeAction> _inner;
    unsigned _times = 1;
    unsigned _completed = 0;
    bool _innerStarted = false;
};

/// Runs an action again and again until it is stopped; it is never done by itself. An
/// inner action shorter than a frame (an instant one included) runs at most
/// `kMaxRoundsPerStep` rounds per step; time beyond that is dropped rather than spun on.
/// Cannot be a step of a sequence, spawn, repeat or easing (it would never let them end).
class RepeatForever : public CompositeAction {
public:
    static constexpr int kMaxRoundsPerStep = 100;

    /// Null (logged) for a null action or one that itself never ends. Autoreleased.
    static RepeatForever* create(FiniteTimeAction* action);
    RepeatForever* clone() const override;
    void startWithTarget(Node* target) override;
    bool isDone() const override { return false; }
    void step(float dt) override;

    FiniteTimeAction* getInnerAction() const { return _inner.get(); }

private:
    RepeatForever() = default;

    // Never driven by a parent, so progress in seconds only comes through `step`.
    void advanceTo(float, bool) override {}
    void stopRunningChildren() override;
    /// Ends the running round; false when that ended this run.
    bool endRound(unsigned runId);

    RefPtr<FiniteTimeAction> _inner;
    float _roundElapsed = 0.0f;
    bool _innerStarted = false;
};

}  // namespace engine
