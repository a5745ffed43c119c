#pragma once
// Rotation over time, in degrees, clockwise positive (the node's convention).

#include "engine/core/Action.h"

namespace engine {

/// Turns the target to an angle the short way round (at most 180 degrees either way) and
/// ends on exactly that angle.
class RotateTo : public ActionInterval {
public:
    /// `seconds` >= 0; null (logged) for bad input. Autoreleased.
    static RotateTo* create(float seconds, float degrees);
    RotateTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    RotateTo() = default;

    float _endDegrees = 0.0f;
    float _startDegrees = 0.0f;
    float _turnDegrees = 0.0f;
};

/// Turns the target by an angle (any size: 360 is one full clockwise turn). The start angle
/// is taken modulo 360, so a node at 720 turned by 90 ends at 90 (the same look).
class RotateBy : public ActionInterval {
public:
    /// `seconds` >= 0; null (logged) for bad input. Autoreleased.
    static RotateBy* create(float seconds, float degrees);
    RotateBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    RotateBy() = default;

    float _turnDegrees = 0.0f;
    float _startDegrees = 0.0f;
};

}  // namespace engine
