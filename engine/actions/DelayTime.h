#pragma once
// Waiting: the step of a sequence that lets time pass and changes nothing.

#include "engine/core/Action.h"

namespace engine {

/// Does nothing for a duration.
class DelayTime : public ActionInterval {
public:
    /// `seconds` >= 0; null (logged) for a bad duration. Autoreleased.
    static DelayTime* create(float seconds);
    DelayTime* clone() const override;
    void update(float) override {}

private:
    DelayTime() = default;
};

}  // namespace engine
