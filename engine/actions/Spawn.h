#pragma once
// Steps side by side. All start together with the spawn; each ends at its own duration
// (an instant step in the spawn's first step) and the spawn lasts as long as the longest.
// Null and never-ending steps are skipped with a log line, as in a sequence.

#include <concepts>
#include <vector>

#include "engine/actions/CompositeAction.h"

namespace engine {

class Spawn : public CompositeAction {
public:
    /// `Spawn::create(a, b)`. Autoreleased; null only when out of memory.
    template <std::convertible_to<FiniteTimeAction*>... Steps>
    static Spawn* create(Steps... steps) {
        return create(std::vector<FiniteTimeAction*>{static_cast<FiniteTimeAction*>(steps)...});
    }
    static Spawn* create(const std::vector<FiniteTimeAction*>& steps);

    Spawn* clone() const override;
    void startWithTarget(Node* target) override;
    size_t getStepCount() const { return _steps.size(); }

private:
    Spawn() = default;
    bool initWithSteps(std::vector<RefPtr<FiniteTimeAction>> steps);

    void advanceTo(float nowSeconds, bool finished) override;
    void stopRunningChildren() override;

    enum class StepState : unsigned char { Waiting, Running, Ended };

    std::vector<RefPtr<FiniteTimeAction>> _steps;
    std::vector<StepState> _states;
};

}  // namespace engine
