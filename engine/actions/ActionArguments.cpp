/*
 * Tests single arguments for the action factories and reports the outcome as a bool, logging a
 * warning under the shared tag on each refusal. The functions keep no state and change nothing, so
 * a factory may call them in any order before it allocates.
 */
#include "engine/actions/ActionArguments.h"

#include <cmath>

#include "engine/actions/Repeat.h"
#include "engine/base/Log.h"

namespace engine::action_arguments {

// Zero passes; -1, infinity and NaN are refused.
bool isValidDuration(const char* action, float seconds) {
    if (std::isfinite(seconds) && seconds >= 0.0f) return true;
    QV_LOGW(kTag, "%s: duration must be finite and >= 0, got %g s", action,
            static_cast<double>(seconds));
    return false;
}

bool isFinite(const char* action, const char* what, float value) {
    if (std::isfinite(value)) return true;
    QV_LOGW(kTag, "%s: %s must be finite, got %g", action, what, static_cast<double>(value));
    return false;
}

bool isFinite(const char* action, const char* what, Vec2 value) {
    if (value.isFinite()) return true;
    QV_LOGW(kTag, "%s: %s must be finite, got (%g, %g)", action, what, static_cast<double>(value.x),
            static_cast<double>(value.y));
    return false;
}

bool isPresent(const char* action, const char* what, const void* pointer) {
    if (pointer) return true;
    QV_LOGW(kTag, "%s: no %s given", action, what);
    return false;
}

bool isUsableStep(const char* action, const FiniteTimeAction* step) {
    if (!step) {
        QV_LOGW(kTag, "%s: null step skipped", action);
        return false;
    }
    // A dynamic_cast of null gives null, so without the earlier test a missing step would get
    // through here as usable.
    if (dynamic_cast<const RepeatForever*>(step)) {
        QV_LOGW(kTag, "%s: a repeat-forever never ends and cannot be a step; skipped", action);
        return false;
    }
    return true;
}

}  // namespace engine::action_arguments
