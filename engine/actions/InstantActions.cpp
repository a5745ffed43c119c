/*
 * Implements steps whose whole effect happens in `update`, which ignores the progress value it is
 * given. Factories store the arguments before handing the object to `createdOrNull`, and clones go
 * back through the same factories with the stored values. Apart from CallFunc, which needs no
 * node, the updates do nothing without a target.
 */
#include "engine/actions/InstantActions.h"

#include <new>

#include "engine/actions/ActionArguments.h"
#include "engine/core/Node.h"

namespace engine {

CallFunc* CallFunc::create(std::function<void()> function) {
    auto* action = new (std::nothrow) CallFunc();
    // The non-throwing `new` can yield null, so the member is set only behind this check and the
    // failure is passed on below.
    if (action) action->_function = std::move(function);
    return createdOrNull(action, action != nullptr);
}

CallFunc* CallFunc::clone() const {
    // Copying the std::function copies what it captured by value; objects captured by pointer or
    // reference are shared between the original and the clone.
    return CallFunc::create(_function);
}

void CallFunc::update(float) {
    // The function may stop the sequence that owns this step; the action manager keeps
    // both alive until its pass ends, so running it in place is safe.
    if (_function) _function();
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> function) {
    auto* action = new (std::nothrow) CallFuncN();
    if (action) action->_function = std::move(function);
    return createdOrNull(action, action != nullptr);
}

CallFuncN* CallFuncN::clone() const {
    return CallFuncN::create(_function);
}

void CallFuncN::update(float) {
    if (_function && _target) _function(_target);
}

Show* Show::create() {
    auto* action = new (std::nothrow) Show();
    return createdOrNull(action, action != nullptr);
}
Show* Show::clone() const {
    return Show::create();
}
void Show::update(float) {
    if (_target) _target->setVisible(true);
}

Hide* Hide::create() {
    auto* action = new (std::nothrow) Hide();
    return createdOrNull(action, action != nullptr);
}
Hide* Hide::clone() const {
    return Hide::create();
}
void Hide::update(float) {
    if (_target) _target->setVisible(false);
}

ToggleVisibility* ToggleVisibility::create() {
    auto* action = new (std::nothrow) ToggleVisibility();
    return createdOrNull(action, action != nullptr);
}
ToggleVisibility* ToggleVisibility::clone() const {
    return ToggleVisibility::create();
}
void ToggleVisibility::update(float) {
    // Reads the visibility when the step runs, not when the action starts, so changes made by
    // earlier steps count.
    if (_target) _target->setVisible(!_target->isVisible());
}

Place* Place::create(Vec2 position) {
    // Checked before allocation, so the position kept by a Place is finite and passes again when
    // `clone` calls back here.
    if (!action_arguments::isFinite("Place", "position", position)) return nullptr;
    auto* action = new (std::nothrow) Place();
    if (action) action->_position = position;
    return createdOrNull(action, action != nullptr);
}
Place* Place::clone() const {
    return Place::create(_position);
}
void Place::update(float) {
    if (_target) _target->setPosition(_position);
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    auto* action = new (std::nothrow) RemoveSelf();
    if (action) action->_cleanup = cleanup;
    return createdOrNull(action, action != nullptr);
}
RemoveSelf* RemoveSelf::clone() const {
    return RemoveSelf::create(_cleanup);
}
void RemoveSelf::update(float) {
    // With cleanup this stops the action itself (and a sequence holding it), which clears
    // `_target`; nothing may touch it afterwards.
    if (_target) _target->removeFromParentAndCleanup(_cleanup);
}

}  // namespace engine
