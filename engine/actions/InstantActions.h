#pragma once
// Actions that take effect in one step: the step that reaches them (inside a sequence, the
// step in which the time before them has passed). Each does its work once per start.

#include <functional>

#include "engine/base/Math.h"
#include "engine/core/Action.h"

namespace engine {

/// Calls a function. An empty function makes a step that does nothing.
class CallFunc : public ActionInstant {
public:
    /// Autoreleased; never null unless out of memory.
    static CallFunc* create(std::function<void()> function);
    CallFunc* clone() const override;
    void update(float t) override;

private:
    CallFunc() = default;
    std::function<void()> _function;
};

/// Calls a function with the target node.
class CallFuncN : public ActionInstant {
public:
    /// Autoreleased; never null unless out of memory.
    static CallFuncN* create(std::function<void(Node*)> function);
    CallFuncN* clone() const override;
    void update(float t) override;

private:
    CallFuncN() = default;
    std::function<void(Node*)> _function;
};

/// Makes the target visible.
class Show : public ActionInstant {
public:
    static Show* create();
    Show* clone() const override;
    void update(float t) override;

private:
    Show() = default;
};

/// Hides the target.
class Hide : public ActionInstant {
public:
    static Hide* create();
    Hide* clone() const override;
    void update(float t) override;

private:
    Hide() = default;
};

/// Flips the target's visibility.
class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    ToggleVisibility* clone() const override;
    void update(float t) override;

private:
    ToggleVisibility() = default;
};

/// Puts the target at a position at once.
class Place : public ActionInstant {
public:
    /// Null (logged) for a non-finite position. Autoreleased.
    static Place* create(Vec2 position);
    Place* clone() const override;
    void update(float t) override;

private:
    Place() = default;
    Vec2 _position;
};

/// Removes the target from its parent, by default with cleanup (its actions, schedules and
/// listeners stop, including the sequence this step sits in). Safe inside a running
/// sequence: the action manager keeps the removed node and the actions alive until the end
/// of its pass, and the composites stop at once when their target goes.
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    RemoveSelf* clone() const override;
    void update(float t) override;

private:
    RemoveSelf() = default;
    bool _cleanup = true;
};

}  // namespace engine
