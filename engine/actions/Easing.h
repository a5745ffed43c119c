#pragma once
// Easing curves: progress in [0, 1] to eased progress. Each returns exactly 0 at t <= 0 and
// exactly 1 at t >= 1 (and 0 for NaN), so an eased action starts and ends on the same values as a
// plain one.

namespace engine::easing {

/// Starts slowly: 1 - cos(t * pi / 2).
float sineIn(float t);
/// Ends slowly: sin(t * pi / 2).
float sineOut(float t);
/// Slow at both ends: (1 - cos(t * pi)) / 2.
float sineInOut(float t);
/// Falls onto the end value and bounces three times with shrinking height (the curve
/// reaches 1 at t = 1/2.75 and dips to 0.75, 0.9375 and 0.984375 between bounces).
float bounceOut(float t);

}  // namespace engine::easing
