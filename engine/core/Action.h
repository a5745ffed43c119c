#pragma once
// Actions change a node over time. The action manager steps every running action once per
// frame with that frame's dt, before the scheduled updates.
//
// Timing: `Node::runAction` starts the action at once (`startWithTarget`), and its first
// `step` comes from the next action-manager pass. An action run during frame k's input or
// update is therefore first stepped in the action pass of frame k + 1 (input is delivered
// before the scheduler, so an action run from a touch handler steps in the same frame k).
// The first step already counts its dt: an interval action of duration d at a fixed dt is
// done in the first step where the summed dt reaches d, i.e. after ceil(d / dt) steps.

#include "engine/base/Ref.h"

namespace engine {

class Node;

class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    /// Binds the action to `target` and resets its progress; called by the action manager.
    virtual void startWithTarget(Node* target);
    /// Called once when the action is removed, finished or not.
    virtual void stop();
    virtual bool isDone() const;
    /// Advances by `dt` seconds.
    virtual void step(float dt);
    /// Applies progress `t` in [0, 1] to the target.
    virtual void update(float t);
    /// A fresh copy with the same parameters, not started.
    virtual Action* clone() const = 0;

    Node* getTarget() const { return _target; }
    /// The node the action was started on; the manager uses it after `stop` clears the target.
    Node* getOriginalTarget() const { return _originalTarget; }
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }

protected:
    Action() = default;

    Node* _target = nullptr;  // not retained: the action manager keeps the target alive
    Node* _originalTarget = nullptr;
    int _tag = kInvalidTag;
};

/// An action with a duration in seconds (zero for instant actions).
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return _duration; }
    void setDuration(float seconds) { _duration = seconds; }

protected:
    float _duration = 0.0f;
};

/// Base of every action that runs over time. Subclasses implement `update(t)`.
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override;
    /// Adds `dt` to the elapsed time and calls `update` with the progress (1 once done).
    void step(float dt) override;
    float getElapsed() const { return _elapsed; }

protected:
    /// Durations below a tiny epsilon are stored as that epsilon so progress never divides by zero.
    bool initWithDuration(float seconds);

    float _elapsed = 0.0f;
    bool _stepped = false;
};

/// Base of actions that take effect in one step.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override { return _done; }
    void step(float dt) override;

protected:
    bool _done = false;
};

}  // namespace engine
