#pragma once
// A shake: for its duration the target jitters around its resting position, each frame
// taking back the previous offset and applying a fresh random one of at most the strength
// on each axis. When the action stops (finished or removed) the target is back at rest.
//
// Moves made by others while the shake runs are kept: only the shake's own offset is taken
// back, so the target ends where those moves put it.

#include "engine/base/Math.h"
#include "engine/core/Action.h"

/// A uniform random number in [min, max) from the game's random source; `min` when the
/// range is empty.
float fgRangeRand(float min, float max);

class FShake : public engine::ActionInterval {
public:
    /// The same strength (units) on both axes. Autoreleased; null (one log line) for a
    /// negative or non-finite duration or strength.
    static FShake* actionWithDuration(float durationSeconds, float strength);
    static FShake* actionWithDuration(float durationSeconds, float strengthX, float strengthY);

    /// Stores the duration and the strengths; false (logged) for a negative or non-finite
    /// argument, which would put NaN into the target's position.
    bool initWithDuration(float durationSeconds, float strengthX, float strengthY);

    void startWithTarget(engine::Node* target) override;
    /// Moves the target by a new offset; the progress is not used.
    void update(float t) override;
    /// Puts the target back at rest, then the ordinary stop.
    void stop() override;
    /// A new, unstarted shake with the same duration and strengths (autoreleased).
    FShake* clone() const override;
    /// A shake of no duration and no strength (autoreleased).
    FShake* reverse() const;

    float getStrengthX() const { return _strengthX; }
    float getStrengthY() const { return _strengthY; }
    /// The offset applied by the last update (zero once stopped).
    engine::Vec2 getDisplaced() const { return {_displacedX, _displacedY}; }

protected:
    FShake() = default;

private:
    float _displacedX = 0.0f;
    float _displacedY = 0.0f;
    float _strengthX = 0.0f;
    float _strengthY = 0.0f;
    // The resting position is kept rather than recovered as "position - offset", which
    // would let rounding walk the target away over many frames. Where the shake last put
    // the target tells moves made by others apart; those shift the rest.
    engine::Vec2 _restPosition;
    engine::Vec2 _lastSetPosition;
};
