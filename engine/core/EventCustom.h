#pragma once
// A named event with optional data (a Null value when the sender gives none).

#include <string>

#include "engine/base/Value.h"
#include "engine/core/Event.h"

namespace engine {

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
