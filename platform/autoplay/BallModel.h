#pragma once
// What the bot knows of how the ball moves, so that it can try a stroke before drawing it:
// the ball's motion step (nine sub-steps a frame, gravity per frame, a stored bounce force
// added over the next frame) and the jump stroke (sampled every 2 % of its length, caught
// within 0.45 of the ball's box width, bouncing the ball along its approach mirrored at
// the stroke). It is the bot's own reading of those rules, not the game's code: the game
// decides, this only predicts. Buffer lines are not modelled; the bot keeps clear of them.

#include <array>
#include <optional>
#include <vector>

#include "engine/base/Math.h"

namespace autoplay {

struct BallRules {
    float gravity = -3.5f;   ///< change of the vertical speed per frame, points/s
    float halfSize = 14.0f;  ///< half the side of the ball's unrotated box
    float frameSeconds = 1.0f / 60.0f;
    static constexpr int kSubSteps = 9;
    static constexpr float kRollDegreesPerPoint = 2.5f;

    /// Half the side of the ball's box (the bounding box grows as the ball rolls).
    float boxHalf(float rotationDegrees) const;
};

struct BallState {
    engine::Vec2 position;
    engine::Vec2 speed;  ///< points per second
    float rotation = 0.0f;
    bool forcePending = false;  ///< a bounce force waits for the next frame
    engine::Vec2 force;
};

/// A jump stroke as the play field keeps it.
struct Stroke {
    engine::Vec2 start, end;
    std::vector<engine::Vec2> samples;

    /// The stroke from `start` to `end` with its samples taken as the field takes them.
    static Stroke between(const engine::Vec2& start, const engine::Vec2& end);
    /// Pushed by a ball coming from `approach` that touches it at `contact`: the approach
    /// mirrored at the stroke, per unit of vertical share, side capped, always upward, times
    /// the stroke's force. Empty for a stroke of no length (caught but no bounce).
    std::optional<engine::Vec2> bounce(const engine::Vec2& approach,
                                       const engine::Vec2& contact) const;
};

/// The field's first position history as far as a stroke bounce reads it: the oldest of the
/// last positions, trimmed by ten once above 99 (kept in a ring, so appending costs nothing).
class ApproachHistory {
public:
    ApproachHistory() = default;
    explicit ApproachHistory(const std::vector<engine::Vec2>& positions) {
        for (const engine::Vec2& p : positions) append(p);
    }
    void append(const engine::Vec2& position);
    void clear() { _size = 0; }
    /// The approach point of a bounce now; `fallback` (the ball's position) when empty.
    engine::Vec2 oldestOr(const engine::Vec2& fallback) const {
        return _size == 0 ? fallback : _ring[_head];
    }

private:
    static constexpr size_t kRing = 128;  // more than the 100 positions it ever holds
    std::array<engine::Vec2, kRing> _ring{};
    size_t _head = 0;
    size_t _size = 0;
};

/// One frame of the ball's motion step. With a `stroke` that still has samples (and not in
/// the frame that applies a force), tests it after each sub-step and, on a catch, stores
/// the bounce as the field would and empties the stroke; `history` is kept only while a
/// stroke is given. True when the stroke caught the ball this frame.
bool stepFrame(const BallRules& rules, BallState& ball, Stroke* stroke, ApproachHistory* history);

}  // namespace autoplay
