#pragma once
// A player that needs no person. Before each frame it looks at the screen the director
// shows and answers with touches in frame pixels, which its driver hands to the director
// like a window's touches: on the title it presses start, on the loading screen OK once it
// is enabled, in the play scene it taps the start card away and then draws the strokes the
// planner chooses, on the continue offer it presses no, on the result screen replay (and
// on the title, wherever a run ends, start again). It reads the game through const getters
// and never changes it any other way.

#include <cstdint>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Random.h"
#include "platform/autoplay/StrokePlanner.h"
#include "platform/autoplay/TouchRecording.h"

namespace engine {
class Node;
class Scene;
}  // namespace engine

class GameScene;
class TitleLayer;

namespace autoplay {

struct BotTouch {
    TouchVerb verb;
    engine::Vec2 pixel;  ///< frame pixels, y down
};

/// Hands a touch to the director, as a window hands it one (delivered in the next frame).
void sendToDirector(TouchVerb verb, int id, float x, float y);

class AutoplayBot {
public:
    /// `seed` varies the bot's choices between near-equal strokes, so that its runs differ.
    /// Below a `skill` of 1 it misses a share 1 - skill of the strokes it means to draw in
    /// flight, and looks away for a moment each time, as a weaker player would.
    explicit AutoplayBot(uint64_t seed, float skill = 1.0f)
        : _planner(seed), _skill(skill), _slips(seed, kSlipStream) {}

    /// Frames a screen is left alone after it appears, and between two presses of a button.
    static constexpr int kSettleFrames = 20;
    /// Frames a missed stroke keeps the bot from looking at the ball again.
    static constexpr int kLookAwayFrames = 12;
    /// Points the ball may stray from its planned path before the plan is made again.
    static constexpr float kPathTolerance = 0.5f;

    /// The touches for frame `frame`, to be delivered in it.
    std::vector<BotTouch> touchesFor(long long frame);

private:
    void onTitle(const TitleLayer& title);
    void onPlay(const GameScene& play);
    void onResult(const engine::Scene& scene);
    /// Down and up on the middle of `node` (a button), at most every kSettleFrames frames.
    void press(const engine::Node* node);
    void drawStroke(const engine::Node& field, const engine::Vec2& start, const engine::Vec2& end);

    static constexpr uint64_t kSlipStream = 0xbb67ae8584caa73bULL;
    StrokePlanner _planner;
    float _skill = 1.0f;
    engine::Pcg32 _slips;
    std::vector<BotTouch> _touches;
    long long _frame = 0;
    const void* _scene = nullptr;  // identity of the screen seen last, never followed
    long long _sceneSince = 0;
    long long _lastPress = -kSettleFrames;
    // The last plan: made before frame _planFrame, the ball's path after it, when to look again.
    long long _planFrame = 0;
    std::vector<engine::Vec2> _path;
    int _lookAgainAfter = 0;
    long long _lookAwayUntil = 0;
};

}  // namespace autoplay
