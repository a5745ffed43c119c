/*
 * Factories for the two listener kinds: each allocates with non-throwing `new` and hands the
 * pointer, with a success flag, to `createdOrNull`; registering the listener is left to the
 * caller.
 */
#include "engine/base/Log.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/core/EventListenerTouch.h"

namespace engine {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* listener = new (std::nothrow) EventListenerTouchOneByOne();
    return createdOrNull(listener, listener != nullptr);
}

EventListenerCustom* EventListenerCustom::create(const std::string& eventName, Callback callback) {
    // Checked before allocating, so a refused call has nothing to free.
    if (!QV_ASSERT(!eventName.empty() && callback,
                   "custom listener refused: it needs a name and a callback")) {
        return nullptr;
    }
    auto* listener = new (std::nothrow) EventListenerCustom();
    if (listener) {
        listener->_eventName = eventName;
        listener->_callback = std::move(callback);
    }
    return createdOrNull(listener, listener != nullptr);
}

}  // namespace engine
