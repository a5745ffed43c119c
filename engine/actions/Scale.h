#pragma once
// Scale changes over time. Both end exactly on their end scale.

#include "engine/core/Action.h"

namespace engine {

/// Scales the target to the given x and y scales.
class ScaleTo : public ActionInterval {
public:
    /// Uniform end scale. `seconds` >= 0; null (logged) for bad input. Autoreleased.
    static ScaleTo* create(float seconds, float scale);
    static ScaleTo* create(float seconds, float scaleX, float scaleY);
    ScaleTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ScaleTo() = default;
    bool initWithScale(float seconds, float scaleX, float scaleY);

    float _argumentX = 1.0f, _argumentY = 1.0f;  // as given to create
    float _startX = 1.0f, _startY = 1.0f;
    float _endX = 1.0f, _endY = 1.0f;
};

/// Multiplies the target's scale by the given factors (taken when started).
class ScaleBy : public ScaleTo {
public:
    /// Uniform factor. `seconds` >= 0; null (logged) for bad input. Autoreleased.
    static ScaleBy* create(float seconds, float factor);
    static ScaleBy* create(float seconds, float factorX, float factorY);
    ScaleBy* clone() const override;
    void startWithTarget(Node* target) override;

private:
    ScaleBy() = default;
};

}  // namespace engine
