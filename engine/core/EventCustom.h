#pragma once
// A named event with optional data (a Null value when the sender gives none).

#include <string>

#include "engine/base/Value.h"
#include "engine/core/Event.h"

namespace engine {

/// Posted by the platform when the player presses the device's back key (no data). A
/// listener that handles it calls `stopPropagation`; when none does, the host does what its
/// system does by default (on a phone: leave the application).
inline constexpr const char* kEventBackKey = "engine_back_key";

class EventCustom : public Event {
public:
    explicit EventCustom(std::string name, Value userData = {})
        : Event(Type::Custom), _name(std::move(name)), _userData(std::move(userData)) {}

    const std::string& getEventName() const { return _name; }
    /// The sender's data; Null when it sent none.
    const Value& getUserData() const { return _userData; }

private:
    std::string _name;
    Value _userData;
};

}  // namespace engine
