#pragma once
// Listener of the custom events of one name.

#include <functional>
#include <string>

#include "engine/core/EventListener.h"

namespace engine {

class EventCustom;

class EventListenerCustom : public EventListener {
public:
    using Callback = std::function<void(EventCustom*)>;

    /// Null (logged) for an empty name or callback.
    static EventListenerCustom* create(const std::string& eventName, Callback callback);

    const std::string& getEventName() const { return _eventName; }
    bool checkAvailable() const override {
        return static_cast<bool>(_callback) && !_eventName.empty();
    }
    void invoke(EventCustom* event) const {
        if (_callback) _callback(event);
    }

protected:
    EventListenerCustom() : EventListener(Type::Custom) {}

private:
    std::string _eventName;
    Callback _callback;
};

}  // namespace engine
