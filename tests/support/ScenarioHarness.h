#pragma once
// Drives the real director headless for scenario tests: a fresh director with a given frame
// size and the null renderer, fixed 1/60 s frames, taps and drags fed in frame pixels
// through the director's own touch input (so they take the real conversion and dispatch
// path), and nodes found by tag paths.
//
// Input timing: a touch fed now is delivered at the start of the next frame, as from a
// window. `tap` therefore runs two frames (down, up) and `drag` one frame per point.

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/base/Math.h"

namespace engine {
class Director;
class Node;
class NullRenderer;
class Scene;
}  // namespace engine

namespace qvtest {

class ScenarioHarness {
public:
    static constexpr float kFrameSeconds = 1.0f / 60.0f;

    /// Replaces any director with a fresh one of `frameSize` pixels (design size = frame size
    /// until `setDesignHeight` is called).
    explicit ScenarioHarness(engine::Size frameSize = {960, 640});
    /// Ends the scene and destroys the director, so nothing leaks into the next test.
    ~ScenarioHarness();
    ScenarioHarness(const ScenarioHarness&) = delete;
    ScenarioHarness& operator=(const ScenarioHarness&) = delete;

    /// Fixed-height design resolution with the given design size.
    void setDesignResolution(float width, float height);

    engine::Director& director() const;
    const engine::NullRenderer& renderer() const { return *_renderer; }

    /// Runs `scene` (first scene: at once; otherwise replaced at the next frame).
    void runScene(engine::Scene* scene);
    /// The director's running scene, or the incoming scene of a running transition.
    engine::Scene* scene() const;

    void advanceFrames(int frames);
    /// As many whole frames as it takes to cover `seconds` (rounded to the nearest frame).
    void advanceSeconds(float seconds);
    /// Runs frames one at a time, at most `maxFrames`, until `done` holds after one: the
    /// frames it took, or -1 when it never held.
    int advanceUntil(const std::function<bool()>& done, int maxFrames);

    /// Touch phases at world points, delivered in the next frame (no frame is run here).
    void touchDown(engine::Vec2 world, int id = 1);
    void touchMove(engine::Vec2 world, int id = 1);
    void touchUp(engine::Vec2 world, int id = 1);
    void touchCancel(engine::Vec2 world, int id = 1);
    /// Down, one frame, up, one frame.
    void tap(engine::Vec2 world, int id = 1);
    /// Down at `from`, `steps` moves ending at `to`, up at `to`; one frame after each phase.
    void drag(engine::Vec2 from, engine::Vec2 to, int steps = 4, int id = 1);

    /// Follows `tags` from the shown scene: {10, 3} is child 3 of child 10. Null when a step
    /// finds nothing.
    engine::Node* find(std::initializer_list<int> tags) const;

private:
    /// One of the director's touch handlers, given the frame pixels of `world`.
    using TouchPhase = void (engine::Director::*)(int id, float pixelX, float pixelY);
    void feedTouch(TouchPhase phase, engine::Vec2 world, int id) const;
    engine::NullRenderer* _renderer;
};

}  // namespace qvtest
