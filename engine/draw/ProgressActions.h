#pragma once
// Actions that move a progress timer's percentage over time. On a target that is not a
// `ProgressTimer` they do nothing (one log line when started).

#include "engine/core/Action.h"

namespace engine {

class ProgressTimer;

/// From the percentage the timer has when the action starts to `percent`.
class ProgressTo : public ActionInterval {
public:
    /// `seconds` finite and >= 0, `percent` finite (clamped to 0..100 by the timer); null
    /// and one log line otherwise. Autoreleased.
    static ProgressTo* create(float seconds, float percent);
    ProgressTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

    float getToPercentage() const { return _to; }

protected:
    ProgressTo() = default;
    bool initWithPercentages(float seconds, float from, float to);

    ProgressTimer* _timer = nullptr;  // the target, when it is a timer
    float _from = 0.0f;
    float _to = 0.0f;
};

/// From `fromPercent` to `toPercent`, whatever the timer showed before.
class ProgressFromTo : public ProgressTo {
public:
    static ProgressFromTo* create(float seconds, float fromPercent, float toPercent);
    ProgressFromTo* clone() const override;
    void startWithTarget(Node* target) override;

    float getFromPercentage() const { return _fixedFrom; }

private:
    ProgressFromTo() = default;
    float _fixedFrom = 0.0f;
};

}  // namespace engine
