/*
 * Builds and copies a timed action that holds nothing but its duration; a clone passes that
 * duration through the same check as a new one.
 */
#include "engine/actions/DelayTime.h"

#include <new>

#include "engine/actions/ActionArguments.h"

namespace engine {

DelayTime* DelayTime::create(float seconds) {
    if (!action_arguments::isValidDuration("DelayTime", seconds)) return nullptr;
    auto* action = new (std::nothrow) DelayTime();
    return createdOrNull(action, action && action->initWithDuration(seconds));
}

DelayTime* DelayTime::clone() const {
    return DelayTime::create(_duration);
}

}  // namespace engine
