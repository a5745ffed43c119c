#pragma once
// Time bookkeeping shared by the composite actions (sequence, spawn, repeat).

namespace engine::action_timing {

/// A child whose end lies within this many seconds of "now" counts as finished. It equals
/// the slack of the interval base's own done test, so a delay of d inside a sequence ends
/// in the same step as a lone delay of d would (summed float dt drifts a few ulps).
inline constexpr float kBoundarySlackSeconds = 1e-5f;

/// Progress of a child that began at `startSeconds` and lasts `durationSeconds`, at `now`.
inline float childProgress(float now, float startSeconds, float durationSeconds) {
    if (durationSeconds <= 0.0f) return 1.0f;
    const float t = (now - startSeconds) / durationSeconds;
    return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}

}  // namespace engine::action_timing
