#pragma once
// Colour over time, from the colour the target has when the action starts.

#include "engine/base/Color.h"
#include "engine/core/Action.h"

namespace engine {

/// Tints the target to a colour; ends exactly on it.
class TintTo : public ActionInterval {
public:
    /// `seconds` >= 0; null (logged) for a bad duration. Autoreleased.
    static TintTo* create(float seconds, Color3B color);
    static TintTo* create(float seconds, uint8_t red, uint8_t green, uint8_t blue) {
        return create(seconds, Color3B{red, green, blue});
    }
    TintTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    TintTo() = default;

    Color3B _endColor;
    Color3B _startColor;
};

}  // namespace engine
