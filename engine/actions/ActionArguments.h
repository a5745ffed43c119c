#pragma once
// Argument checks shared by the action factories. Each logs one line naming the action and
// the bad value, so a factory can simply return null when a check fails.

#include "engine/base/Color.h"
#include "engine/base/Math.h"

namespace engine {
class FiniteTimeAction;
}

namespace engine::action_arguments {

/// Log tag of every action line.
inline constexpr const char* kTag = "action";

/// A duration must be finite and not negative (zero is fine: it completes in one step).
bool isValidDuration(const char* action, float seconds);
/// Every value must be finite; `what` names the argument in the log line.
bool isFinite(const char* action, const char* what, float value);
bool isFinite(const char* action, const char* what, Vec2 value);
/// True when `pointer` is set; otherwise logs that `what` is missing.
bool isPresent(const char* action, const char* what, const void* pointer);
/// A step of a composite must exist and must end by itself (a repeat-forever never does).
/// Logs why a step is refused.
bool isUsableStep(const char* action, const FiniteTimeAction* step);

}  // namespace engine::action_arguments
