#pragma once
// The one director: screen geometry, the running scene, the frame loop and the engine's
// scheduler, action manager and event dispatcher.
//
// Geometry. The frame size is the window in pixels. With the fixed-height policy the design
// height is kept, the scale is frame height / design height, and the window (and visible)
// size is (frame width / scale, design height) with the visible origin at (0, 0); fixed
// width is the same with the axes swapped. Until a design resolution is set, the design
// size is the frame size (scale 1). The content scale factor (resource pixels per point)
// is stored for the texture code and changes no geometry here.
//
// Frame order of `mainLoop(dt)`:
//   1. queued touches are delivered (also while paused: a pause menu still works);
//   2. the scheduler runs (action manager, updates, timers) unless the director is paused;
//   3. a pending scene change is applied;
//   4. the running scene is visited and drawn on the renderer;
//   5. the frame counter advances and the autorelease pool is drained.
// While the animation is stopped, `mainLoop` only drains the pool (queued touches wait).
//
// Touches come in frame pixels with y measured down from the top of the frame, as windows
// report them; they are queued and delivered at the start of the next `mainLoop`, one touch
// at a time: while a touch is down, touches with other ids are ignored.
//
// `runWithScene` with no running scene makes the scene run at once (onEnter and
// onEnterTransitionDidFinish before it returns). `replaceScene` takes effect at step 3 of
// the next frame (the last request of a frame wins): the old scene gets
// onExitTransitionDidStart, onExit and cleanup, the new one onEnter and
// onEnterTransitionDidFinish. A TransitionFade runs those calls itself over its duration.
// A request overtaken by a later one in the same frame never runs; it gets `cleanup` so
// that actions run on it do not keep it alive. Touches with a non-finite position are
// dropped with a log line.

#include <memory>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Math.h"
#include "engine/core/Touch.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class NullRenderer;
class Renderer;
class Scene;
class Scheduler;

enum class ResolutionPolicy { FixedHeight, FixedWidth };

class Director {
public:
    /// The director, created on first use.
    static Director* getInstance();
    /// The director if one exists, else null (for destructors that must not create one).
    static Director* peekInstance();
    /// Ends the running scene, drops every scene, action, schedule and listener, drains the
    /// autorelease pool and deletes the director; the next `getInstance` makes a fresh one.
    static void destroyInstance();

    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

    // ---- geometry ---------------------------------------------------------------------
    /// Window size in pixels (default 960 x 640). Re-applies the design resolution policy.
    void setFrameSize(float widthPixels, float heightPixels);
    Size getFrameSize() const { return _frameSize; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    /// The design size as given (before the policy widened one axis).
    Size getDesignResolutionSize() const { return _designSize; }
    ResolutionPolicy getResolutionPolicy() const { return _policy; }
    /// Resource pixels per design point (default 1).
    void setContentScaleFactor(float scale);
    float getContentScaleFactor() const { return _contentScaleFactor; }
    /// Window size in design points.
    Size getWinSize() const { return _winSize; }
    Size getWinSizeInPixels() const { return _winSize * _contentScaleFactor; }
    Size getVisibleSize() const { return _visibleSize; }
    Vec2 getVisibleOrigin() const { return _visibleOrigin; }
    Rect getVisibleRect() const { return {_visibleOrigin, _visibleSize}; }
    /// Frame pixels per design point.
    float getFrameScale() const { return _frameScale; }
    /// Frame pixels (y down from the top) to world points, and back.
    Vec2 convertFramePixelsToWorld(const Vec2& pixel) const;
    Vec2 convertWorldToFramePixels(const Vec2& world) const;

    // ---- scenes -----------------------------------------------------------------------
    /// Runs `scene` as the first scene at once; with a scene already running it acts as
    /// `replaceScene` (logged). Null is refused with a log line.
    void runWithScene(Scene* scene);
    /// Replaces the running scene at the next scene-change step. Null is refused.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return _runningScene; }
    /// True while a scene change is waiting for the next frame.
    bool hasPendingScene() const {
        return _nextScene != nullptr || _finishedTransitionScene != nullptr;
    }

    // ---- loop -------------------------------------------------------------------------
    /// One frame with `dt` seconds (negative or non-finite counts as 0).
    void mainLoop(float dt);
    /// Stops the scheduler (actions, updates, timers); touches are still delivered.
    void pause();
    void resume();
    bool isPaused() const { return _paused; }
    void stopAnimation() { _animating = false; }
    void startAnimation() { _animating = true; }
    bool isAnimating() const { return _animating; }
    /// Seconds per frame the shell aims for (default 1/60).
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return _animationInterval; }
    void setDisplayStats(bool display) { _displayStats = display; }
    bool isDisplayStats() const { return _displayStats; }
    /// The colour every frame starts from (default opaque black).
    void setClearColor(const Color4F& color) { _clearColor = color; }
    Color4F getClearColor() const { return _clearColor; }
    unsigned long long getTotalFrames() const { return _totalFrames; }
    /// The dt of the last `mainLoop`.
    float getDeltaTime() const { return _deltaTime; }

    // ---- input ------------------------------------------------------------------------
    void handleTouchBegan(int id, float pixelX, float pixelY);
    void handleTouchMoved(int id, float pixelX, float pixelY);
    void handleTouchEnded(int id, float pixelX, float pixelY);
    void handleTouchCancelled(int id, float pixelX, float pixelY);
    /// True while a touch is down (between a delivered began and its end).
    bool isTouchActive() const { return _touchActive; }

    // ---- services ---------------------------------------------------------------------
    Scheduler* getScheduler() const { return _scheduler.get(); }
    ActionManager* getActionManager() const { return _actionManager.get(); }
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher.get(); }
    /// Draws on `renderer` (not owned; must outlive its use); null restores the owned null
    /// renderer.
    void setRenderer(Renderer* renderer);
    Renderer& getRenderer() const { return *_renderer; }

private:
    friend class TransitionScene;

    Director();
    ~Director();

    void applyPolicy();
    void applyPendingScene();
    void deliverTouches();
    void endRunningScene();
    /// Used by a transition at its end: `scene` becomes the running scene at the next
    /// scene-change step without a second onEnter.
    void finishTransition(Scene* scene);
    /// Exit calls and release for a scene leaving the director.
    static void exitScene(Scene* scene);

    enum class TouchPhase { Began, Moved, Ended, Cancelled };
    struct QueuedTouch {
        TouchPhase phase;
        int id;
        Vec2 pixel;
    };

    std::unique_ptr<Scheduler> _scheduler;
    std::unique_ptr<ActionManager> _actionManager;
    std::unique_ptr<EventDispatcher> _eventDispatcher;
    std::unique_ptr<NullRenderer> _nullRenderer;
    Renderer* _renderer = nullptr;

    Size _frameSize{960, 640};
    Size _designSize{960, 640};
    bool _designSet = false;
    ResolutionPolicy _policy = ResolutionPolicy::FixedHeight;
    float _frameScale = 1.0f;
    float _contentScaleFactor = 1.0f;
    Size _winSize{960, 640};
    Size _visibleSize{960, 640};
    Vec2 _visibleOrigin;

    Scene* _runningScene = nullptr;  // retained
    Scene* _nextScene = nullptr;     // retained
    // The incoming scene of a transition that ended this frame; already entered, it becomes
    // the running scene at the scene-change step, before any newer `_nextScene` applies.
    Scene* _finishedTransitionScene = nullptr;  // retained

    bool _paused = false;
    bool _animating = true;
    double _animationInterval = 1.0 / 60.0;
    bool _displayStats = false;
    Color4F _clearColor{0, 0, 0, 1};
    unsigned long long _totalFrames = 0;
    float _deltaTime = 0.0f;

    std::vector<QueuedTouch> _touchQueue;
    Touch _touch;
    bool _touchActive = false;
};

}  // namespace engine
