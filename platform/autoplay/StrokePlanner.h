#pragma once
// Where the bot draws its strokes. A stroke drawn across the ball's path catches it at once
// and sends it off along its approach mirrored at the stroke, with a force set by the
// stroke's length; so each stroke chooses a new velocity. The planner lets the ball fly
// while its predicted path stays clear, and draws a stroke when the ball sinks into the
// lower part of the corridor or is about to meet a wall, an enemy or a buffer line. It then
// tries a fan of strokes (directions from back to forward, up or nearly level, forces from
// none to the strongest), follows each predicted flight until the next such moment, looks
// one stroke further for the most promising ones, and keeps the one that goes forward
// fastest with room to spare and coins on the way. Flights that score about the same are
// told apart by a draw of the planner's own generator, so that runs differ from one another
// (its seed fixes them; the game's random draws are not touched).

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Random.h"

namespace autoplay {

class FieldModel;

/// A stroke in play-field points: the finger goes down at `start` and up at `end`.
struct PlannedStroke {
    engine::Vec2 start, end;
};

struct Plan {
    std::optional<PlannedStroke> stroke;  ///< to draw in the coming frame; none: let it fly
    /// Where the ball should be after each coming frame (1 first), as far as the plan sees.
    std::vector<engine::Vec2> path;
    /// Frames to let pass before looking again, unless the ball leaves `path`.
    int lookAgainAfter = 1;
};

class StrokePlanner {
public:
    explicit StrokePlanner(uint64_t seed) : _random(seed, kStream) {}

    /// For a ball in flight.
    Plan inFlight(const FieldModel& field);
    /// For a ball waiting (at the start of a run or after a revive): a stroke just under
    /// it, onto which it falls.
    Plan launch(const FieldModel& field);

private:
    static constexpr uint64_t kStream = 0x6a09e667f3bcc909ULL;  // apart from the game's
    engine::Pcg32 _random;
};

}  // namespace autoplay
