#pragma once
// Opacity over time (0 transparent .. 255 opaque), from the opacity the target has when
// the action starts.

#include <cstdint>

#include "engine/core/Action.h"

namespace engine {

/// Fades the target to an opacity; ends exactly on it.
class FadeTo : public ActionInterval {
public:
    /// `seconds` >= 0; null (logged) for a bad duration. Autoreleased.
    static FadeTo* create(float seconds, uint8_t opacity);
    FadeTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    FadeTo() = default;
    bool initWithOpacity(float seconds, uint8_t opacity);

    uint8_t _endOpacity = 255;
    uint8_t _startOpacity = 255;
};

/// Fades to fully opaque (255).
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float seconds);
    FadeIn* clone() const override;

private:
    FadeIn() = default;
};

/// Fades to fully transparent (0).
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float seconds);
    FadeOut* clone() const override;

private:
    FadeOut() = default;
};

}  // namespace engine
