/*
 * Drives the program frame by frame: `mainLoop` delivers queued touches, runs the scheduler (which
 * steps the actions), switches scenes, draws the running scene and drains the autorelease pool.
 * `replaceScene` and `finishTransition` just store a retained scene; `applyPendingScene` makes the
 * switch after the updates, so a scene is not torn down from inside its own touch handler or
 * update. `applyPolicy` derives the scale between frame pixels and world units from the frame and
 * design sizes, and touches are converted with it before they are dispatched.
 */
#include "engine/core/Director.h"

#include <cmath>
#include <utility>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/core/ActionManager.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "engine/core/TransitionFade.h"
#include "engine/render/NullRenderer.h"

namespace engine {
namespace {

constexpr const char* kTag = "director";

Director* g_director = nullptr;

bool isPositiveFinite(float value) {
    return std::isfinite(value) && value > 0.0f;
}

}  // namespace

Director* Director::getInstance() {
    if (!g_director) g_director = new Director();
    return g_director;
}

Director* Director::peekInstance() {
    return g_director;
}

void Director::destroyInstance() {
    Director* director = g_director;
    if (!director) return;
    // Scenes exit first, while the action manager, scheduler and dispatcher are still there for
    // their exit and cleanup code. Removing the actions then drops the targets that the manager
    // retains.
    director->endRunningScene();
    director->_actionManager->removeAllActions();
    director->_scheduler->unscheduleAll();
    director->_eventDispatcher->removeAllEventListeners();
    // Drained while the services still exist: destructors of pooled nodes reach them.
    AutoreleasePool::getInstance().clear();
    // Cleared before the delete, so code run by the destructor gets null from `peekInstance`
    // instead of a half-destroyed object.
    g_director = nullptr;
    delete director;
}

Director::Director()
    : _scheduler(std::make_unique<Scheduler>()),
      _actionManager(std::make_unique<ActionManager>()),
      _eventDispatcher(std::make_unique<EventDispatcher>()),
      _nullRenderer(std::make_unique<NullRenderer>()) {
    _renderer = _nullRenderer.get();
    ActionManager* actions = _actionManager.get();
    // With the actions hooked in here, one scheduler call in `mainLoop` covers both, and a paused
    // director, which skips that call, freezes the actions too.
    _scheduler->setSystemUpdate([actions](float dt) { actions->update(dt); });
}

Director::~Director() = default;

// ---- geometry -----------------------------------------------------------------------------

void Director::setFrameSize(float widthPixels, float heightPixels) {
    if (!isPositiveFinite(widthPixels) || !isPositiveFinite(heightPixels)) {
        QV_LOGW(kTag, "setFrameSize: %g x %g refused (sizes must be positive)", widthPixels,
                heightPixels);
        return;
    }
    _frameSize = {widthPixels, heightPixels};
    applyPolicy();
}

void Director::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (!isPositiveFinite(width) || !isPositiveFinite(height)) {
        QV_LOGW(kTag, "setDesignResolutionSize: %g x %g refused (sizes must be positive)", width,
                height);
        return;
    }
    _designSize = {width, height};
    _designSet = true;
    _policy = policy;
    applyPolicy();
}

void Director::setContentScaleFactor(float scale) {
    if (!isPositiveFinite(scale)) {
        QV_LOGW(kTag, "setContentScaleFactor: %g refused (must be positive)", scale);
        return;
    }
    _contentScaleFactor = scale;
}

void Director::applyPolicy() {
    if (!_designSet) {
        // Until a design size is set, the design follows the frame, at one world unit per pixel.
        _designSize = _frameSize;
        _frameScale = 1.0f;
        _winSize = _frameSize;
    } else if (_policy == ResolutionPolicy::FixedHeight) {
        // Keeps the design height and lets the width follow the frame: a 2400 x 1080 frame with a
        // 1280 x 720 design gives scale 1.5 and a 1600 x 720 window.
        _frameScale = _frameSize.height / _designSize.height;
        _winSize = {_frameSize.width / _frameScale, _designSize.height};
    } else {
        // Keeps the design width instead: the same sizes give scale 1.875 and a 1280 x 576 window.
        _frameScale = _frameSize.width / _designSize.width;
        _winSize = {_designSize.width, _frameSize.height / _frameScale};
    }
    _visibleSize = _winSize;
    _visibleOrigin = {};
}

Vec2 Director::convertFramePixelsToWorld(const Vec2& pixel) const {
    // Pixel y counts down from the top and world y up from the bottom, hence the flip. With a
    // frame height of 1080, scale 1.5 and a zero origin, pixel (300, 180) becomes world (200,
    // 600).
    return {pixel.x / _frameScale + _visibleOrigin.x,
            (_frameSize.height - pixel.y) / _frameScale + _visibleOrigin.y};
}

Vec2 Director::convertWorldToFramePixels(const Vec2& world) const {
    return {(world.x - _visibleOrigin.x) * _frameScale,
            _frameSize.height - (world.y - _visibleOrigin.y) * _frameScale};
}

// ---- scenes -------------------------------------------------------------------------------

void Director::runWithScene(Scene* scene) {
    if (!scene) {
        QV_LOGW(kTag, "runWithScene: null scene refused");
        return;
    }
    if (_runningScene) {
        QV_LOGW(kTag, "runWithScene: a scene is already running; replacing it instead");
        replaceScene(scene);
        return;
    }
    scene->retain();
    _runningScene = scene;
    // No scene was running, so a transition started here has nothing to fade out from.
    if (auto* transition = dynamic_cast<TransitionScene*>(scene)) transition->setOutScene(nullptr);
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        QV_LOGW(kTag, "replaceScene: null scene refused");
        return;
    }
    // Without this check, asking twice for the same scene would get it back from the exchange
    // below as the dropped one, and clean up the scene that is about to be shown.
    if (scene == _nextScene) return;
    scene->retain();
    if (Scene* dropped = std::exchange(_nextScene, scene)) {
        // It never ran; cleanup drops actions that would otherwise keep it alive.
        dropped->cleanup();
        dropped->release();
    }
}

// Expects a scene already taken out of its member, and gives up the reference that member held;
// the scene may be destroyed here.
void Director::exitScene(Scene* scene) {
    scene->onExitTransitionDidStart();
    scene->onExit();
    scene->cleanup();
    scene->release();
}

void Director::finishTransition(Scene* scene) {
    if (!scene) return;
    // Retained before the previous one is released, so reporting the same scene twice cannot free
    // it. The running transition stays in place until `applyPendingScene`.
    scene->retain();
    if (Scene* previous = std::exchange(_finishedTransitionScene, scene)) previous->release();
}

void Director::applyPendingScene() {
    // Settled before `_nextScene`: if both are set in one frame, the entered scene first becomes
    // the running one and is then the outgoing scene for the next switch.
    if (Scene* entered = std::exchange(_finishedTransitionScene, nullptr)) {
        // The ending transition exits itself; the scene it entered takes over as it is.
        Scene* transition = std::exchange(_runningScene, entered);
        if (transition) {
            transition->onExit();
            transition->cleanup();
            transition->release();
        }
        entered->onEnterTransitionDidFinish();
    }
    // Read after the callbacks above, so a `replaceScene` made in them is carried out in this same
    // call; one made in `onEnter` below waits for the next frame.
    Scene* next = std::exchange(_nextScene, nullptr);
    if (!next) return;
    Scene* old = std::exchange(_runningScene, next);
    if (auto* transition = dynamic_cast<TransitionScene*>(next)) {
        // The transition runs the outgoing scene's exit calls itself, over its duration.
        transition->setOutScene(old);
        // Returns the reference `_runningScene` held, after `setOutScene` so that the scene is
        // still alive when it is handed over.
        if (old) old->release();
        next->onEnter();
        return;
    }
    // The old scene leaves completely before the new one enters, though `_runningScene` already
    // points to the new one during the exit calls.
    if (old) exitScene(old);
    next->onEnter();
    next->onEnterTransitionDidFinish();
}

void Director::endRunningScene() {
    if (Scene* entered = std::exchange(_finishedTransitionScene, nullptr)) {
        // Entered by a transition that is still the running scene: exit both.
        exitScene(entered);
    }
    if (Scene* next = std::exchange(_nextScene, nullptr)) {
        // This scene was not entered, so it gets cleanup but no exit calls.
        next->cleanup();
        next->release();
    }
    if (Scene* running = std::exchange(_runningScene, nullptr)) exitScene(running);
}

// ---- loop ---------------------------------------------------------------------------------

void Director::pause() {
    _paused = true;
}
void Director::resume() {
    _paused = false;
}

void Director::setAnimationInterval(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0.0) {
        QV_LOGW(kTag, "setAnimationInterval: %g refused (must be positive)", seconds);
        return;
    }
    _animationInterval = seconds;
}

void Director::setRenderer(Renderer* renderer) {
    // Falling back to the null renderer lets `mainLoop` use `_renderer` without a check.
    _renderer = renderer ? renderer : _nullRenderer.get();
}

void Director::mainLoop(float dt) {
    // A bad dt counts as zero, so the frame still runs but time stands still.
    if (!std::isfinite(dt) || dt < 0.0f) dt = 0.0f;
    if (!_animating) {
        // The pool is drained even while stopped, so autoreleased objects do not pile up; queued
        // touches wait until animation resumes.
        AutoreleasePool::getInstance().clear();
        return;
    }
    _deltaTime = dt;
    deliverTouches();
    // Pausing stops updates and actions, while touches, scene switches and drawing go on.
    if (!_paused) _scheduler->update(dt);
    applyPendingScene();

    FrameInfo frame;
    frame.visibleRect = getVisibleRect();
    frame.framebufferWidth = static_cast<int>(std::lround(_frameSize.width));
    frame.framebufferHeight = static_cast<int>(std::lround(_frameSize.height));
    frame.clearColor = _clearColor;
    _renderer->setStatsOverlayEnabled(_displayStats);
    _renderer->beginFrame(frame);
    if (_runningScene) {
        // Held for the visit: nothing in a visit should drop the scene, but nothing may crash if it
        // does.
        Scene* scene = _runningScene;
        scene->retain();
        scene->visit(*_renderer, AffineTransform::identity(), false);
        scene->release();
    }
    _renderer->endFrame();

    ++_totalFrames;
    // Drained last, so objects autoreleased during the frame outlive its drawing.
    AutoreleasePool::getInstance().clear();
}

// ---- input --------------------------------------------------------------------------------

void Director::handleTouchBegan(int id, float pixelX, float pixelY) {
    // Stored in raw pixels; the conversion uses the scale in force at delivery.
    _touchQueue.push_back({TouchPhase::Began, id, {pixelX, pixelY}});
}
void Director::handleTouchMoved(int id, float pixelX, float pixelY) {
    _touchQueue.push_back({TouchPhase::Moved, id, {pixelX, pixelY}});
}
void Director::handleTouchEnded(int id, float pixelX, float pixelY) {
    _touchQueue.push_back({TouchPhase::Ended, id, {pixelX, pixelY}});
}
void Director::handleTouchCancelled(int id, float pixelX, float pixelY) {
    _touchQueue.push_back({TouchPhase::Cancelled, id, {pixelX, pixelY}});
}

void Director::deliverTouches() {
    if (_touchQueue.empty()) return;
    // Taken over first: a handler may feed new touches, which wait for the next frame.
    std::vector<QueuedTouch> queue;
    queue.swap(_touchQueue);
    for (const QueuedTouch& queued : queue) {
        // Platforms can report garbage; a non-finite position is dropped, never dispatched.
        if (!queued.pixel.isFinite()) {
            QV_LOGW(kTag, "touch %d with a non-finite position dropped", queued.id);
            continue;
        }
        const Vec2 world = convertFramePixelsToWorld(queued.pixel);
        if (queued.phase == TouchPhase::Began) {
            // A second finger is ignored while the first is down, but a repeated began with the
            // same id restarts the touch.
            if (_touchActive && queued.id != _touch.getId()) continue;  // one touch at a time
            _touch.begin(queued.id, world);
            _touchActive = true;
            _eventDispatcher->dispatchTouchBegan(_touch);
            continue;
        }
        // Drops the later events of ignored fingers, and those that arrive after the touch has
        // ended.
        if (!_touchActive || queued.id != _touch.getId()) continue;
        // Done before the switch, so end and cancel handlers also see the last position.
        _touch.moveTo(world);
        switch (queued.phase) {
            case TouchPhase::Moved:
                _eventDispatcher->dispatchTouchMoved(_touch);
                break;
            case TouchPhase::Ended:
                _touchActive = false;
                _eventDispatcher->dispatchTouchEnded(_touch);
                break;
            case TouchPhase::Cancelled:
                _touchActive = false;
                _eventDispatcher->dispatchTouchCancelled(_touch);
                break;
            case TouchPhase::Began:
                break;
        }
    }
}

}  // namespace engine
