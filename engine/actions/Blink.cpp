/*
 * Hides and shows a node by the fraction of the duration that has passed. The visibility found at
 * the start is remembered, then put back both by the final update and by `stop`, so a blink cut
 * short does not leave the node hidden.
 */
#include "engine/actions/Blink.h"

#include <cmath>
#include <new>

#include "engine/actions/ActionArguments.h"
#include "engine/base/Log.h"
#include "engine/core/Node.h"

namespace engine {

Blink* Blink::create(float seconds, int blinks) {
    if (!action_arguments::isValidDuration("Blink", seconds)) return nullptr;
    if (blinks < 1) {
        QV_LOGW(action_arguments::kTag, "Blink: blink count must be >= 1, got %d", blinks);
        return nullptr;
    }
    auto* action = new (std::nothrow) Blink();
    if (action) action->_blinks = blinks;
    return createdOrNull(action, action && action->initWithDuration(seconds));
}

// The remembered visibility is not copied; the clone records its own when it starts.
Blink* Blink::clone() const {
    return Blink::create(_duration, _blinks);
}

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _originalVisible = target ? target->isVisible() : true;
}

void Blink::update(float t) {
    if (!_target) return;
    // Needed as a case of its own: at t = 1 the remainder below would be 0 and hide the node.
    if (t >= 1.0f) {
        _target->setVisible(_originalVisible);
        return;
    }
    // With 3 blinks, t = 0.4 gives 1.2, remainder 0.2, hidden; t = 0.5 gives 1.5, remainder 0.5,
    // shown.
    const float slice = std::fmod(t * static_cast<float>(_blinks), 1.0f);
    _target->setVisible(slice >= 0.5f);
}

void Blink::stop() {
    if (_target) _target->setVisible(_originalVisible);
    ActionInterval::stop();
}

}  // namespace engine
