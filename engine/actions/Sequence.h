#pragma once
// Steps one after another. The sequence lasts the sum of its steps; a step starts in the
// frame the one before it ends and is given the time left over in that frame, so a chain
// of moves keeps its pace. Instant steps (calls, show, hide, place, remove) take effect in
// the frame their turn comes: a call after a delay of 0.5 s runs in the same frame in
// which a lone delay of 0.5 s would end, and a call at the front runs in the sequence's
// first step.
//
// The first step is started together with the sequence; later steps when their turn comes
// (so a move picks up where the steps before it left the target). Null steps and steps
// that never end (repeat-forever) are skipped with a log line; a sequence of no steps is
// valid and ends in its first step. A step object belongs to one running sequence at a time.

#include <concepts>
#include <vector>

#include "engine/actions/CompositeAction.h"

namespace engine {

class Sequence : public CompositeAction {
public:
    /// `Sequence::create(a, b, c)`: the steps in order. Autoreleased; null only when out
    /// of memory.
    template <std::convertible_to<FiniteTimeAction*>... Steps>
    static Sequence* create(Steps... steps) {
        return create(std::vector<FiniteTimeAction*>{static_cast<FiniteTimeAction*>(steps)...});
    }
    static Sequence* create(const std::vector<FiniteTimeAction*>& steps);

    Sequence* clone() const override;
    void startWithTarget(Node* target) override;
    size_t getStepCount() const { return _steps.size(); }

private:
    Sequence() = default;
    bool initWithSteps(std::vector<RefPtr<FiniteTimeAction>> steps);

    void advanceTo(float nowSeconds, bool finished) override;
    void stopRunningChildren() override;
    /// Starts the step at `_current`; false when that start ended this run.
    bool startCurrent(unsigned runId);

    std::vector<RefPtr<FiniteTimeAction>> _steps;
    std::vector<float> _startSeconds;  // when each step begins, from the sequence's start
    size_t _current = 0;               // the first step that has not ended
    bool _currentStarted = false;
};

}  // namespace engine
