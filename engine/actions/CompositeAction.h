#pragma once
// Shared machinery of the actions that drive other actions (sequence, spawn, repeat).
//
// A composite drives its children through one protocol: `startWithTarget` when a child's
// turn comes, `update(p)` with the child's own progress while it runs, and, once its time
// is over, a last `update(1)` followed by `stop()`. Every started child is stopped exactly
// once, by its end or by the composite's own `stop`.
//
// A child may end the composite from inside its update: a callback that removes the target
// with cleanup makes the action manager stop the composite there and then. Each start and
// stop therefore opens a new run, and the composite leaves its loop as soon as the run it
// began with is over, touching neither the target nor the children again.

#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/core/Action.h"

namespace engine {

class CompositeAction : public ActionInterval {
public:
    void startWithTarget(Node* target) override;
    void stop() override;
    /// Works in seconds (no round trip through a fraction) so that a top-level composite
    /// sees children end in exactly the step a lone action of that length would end.
    void step(float dt) override;
    /// Used when the composite itself is a child (of another composite or an easing).
    void update(float t) override;

protected:
    CompositeAction() = default;

    /// Brings the children to `nowSeconds` since the composite's start; `finished` says the
    /// composite's own time is over, so every child still running must end now.
    virtual void advanceTo(float nowSeconds, bool finished) = 0;
    /// Stops whatever children are running; called once from `stop`.
    virtual void stopRunningChildren() = 0;

    /// True while the run that `runId` named is still going (see the header comment).
    bool isSameRun(unsigned runId) const { return _runId == runId; }
    unsigned currentRun() const { return _runId; }

    /// Clones every action of `actions`; false (logged) if one cannot be cloned.
    static bool cloneAll(const std::vector<RefPtr<FiniteTimeAction>>& actions,
                         std::vector<RefPtr<FiniteTimeAction>>& clones);

private:
    unsigned _runId = 0;
};

}  // namespace engine
