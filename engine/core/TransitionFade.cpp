/*
 * Hands over from one scene to another: the transition retains both scenes, draws the current one
 * beneath its own children, and sends each its exit or enter calls in order. The director supplies
 * the outgoing scene; onEnter then turns input off, and the fade's per-frame update raises the
 * colour's opacity, swaps the scenes halfway, lowers the opacity and finishes. The flags _swapped,
 * _finished, _outExited and _inExited record which lifecycle calls have gone out, so that a
 * repeated swap or an early onExit does not send them twice.
 */
#include "engine/core/TransitionFade.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Layer.h"

namespace {
constexpr const char* kTag = "transition";
}  // namespace

namespace engine {
namespace {

void setInputEnabled(bool enabled) {
    // With no director instance there is no dispatcher to switch, so the call does nothing.
    if (Director* director = Director::peekInstance())
        director->getEventDispatcher()->setEnabled(enabled);
}

}  // namespace

// ---- TransitionScene ----------------------------------------------------------------------

TransitionScene::~TransitionScene() {
    // Balances the retains in initWithDuration and setOutScene; either pointer is null if its
    // retain was not reached.
    if (_inScene) _inScene->release();
    if (_outScene) _outScene->release();
}

bool TransitionScene::initWithDuration(float durationSeconds, Scene* inScene) {
    if (!inScene) {
        QV_LOGW(kTag, "a transition needs an incoming scene");
        return false;
    }
    if (!Scene::init()) return false;
    // NaN, infinite and negative durations all become 0, which the fade treats as due in its first
    // update.
    _duration = std::isfinite(durationSeconds) ? std::max(durationSeconds, 0.0f) : 0.0f;
    inScene->retain();
    _inScene = inScene;
    return true;
}

void TransitionScene::setOutScene(Scene* outScene) {
    // Retaining before releasing keeps the scene alive when the same one is set again.
    if (outScene) outScene->retain();
    if (_outScene) _outScene->release();
    _outScene = outScene;
    // Having no outgoing scene counts as already exited, so the later steps skip its lifecycle
    // calls.
    _outExited = outScene == nullptr;
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    // Input would reach a scene that is leaving or not yet settled; it resumes at the end.
    setInputEnabled(false);
    if (_outScene && !_outExited) _outScene->onExitTransitionDidStart();
}

void TransitionScene::swapScenes() {
    if (_swapped) return;
    // Set before the callbacks below, so a nested call from a scene's onExit or onEnter returns at
    // once.
    _swapped = true;
    if (_outScene && !_outExited) {
        _outExited = true;
        _outScene->onExit();
        _outScene->cleanup();
    }
    _inScene->onEnter();
}

void TransitionScene::finish() {
    if (_finished) return;
    // Does nothing after a normal midpoint swap; if none has happened, the incoming scene is still
    // entered before it is handed over.
    swapScenes();
    // Must precede the handover: onExit and cleanup read this flag to leave the incoming scene
    // alone.
    _finished = true;
    unscheduleUpdate();
    if (Director* director = Director::peekInstance()) director->finishTransition(_inScene);
}

void TransitionScene::onExit() {
    Scene::onExit();
    setInputEnabled(true);
    if (_finished) return;  // the incoming scene belongs to the director now
    // Replaced before the end: leave no scene half entered.
    if (_swapped) {
        // The incoming scene has had only onEnter, so it gets both exit calls here; its cleanup
        // waits for the transition's own.
        if (!_inExited) {
            _inExited = true;
            _inScene->onExitTransitionDidStart();
            _inScene->onExit();
        }
    } else if (_outScene && !_outExited) {
        _outExited = true;
        _outScene->onExit();
        _outScene->cleanup();
    }
}

void TransitionScene::cleanup() {
    Scene::cleanup();
    // Completes the teardown begun in onExit. After a finished handover this must not run, as the
    // director still uses the scene.
    if (!_finished && _inExited) _inScene->cleanup();
}

void TransitionScene::visit(Renderer& renderer, const AffineTransform& parentToWorld,
                            bool parentDirty) {
    // The scene being shown first, then the transition's own children (the colour) on top.
    Scene* shown = _swapped ? _inScene : (_outExited ? nullptr : _outScene);
    if (shown) shown->visit(renderer, parentToWorld, parentDirty);
    Scene::visit(renderer, parentToWorld, parentDirty);
}

void TransitionScene::forEachInDrawOrder(const std::function<void(Node*)>& visitor) {
    // The same choice as in visit, so this order matches what is drawn.
    Scene* shown = _swapped ? _inScene : (_outExited ? nullptr : _outScene);
    if (shown) shown->forEachInDrawOrder(visitor);
    Scene::forEachInDrawOrder(visitor);
}

// ---- TransitionFade -----------------------------------------------------------------------

TransitionFade* TransitionFade::create(float durationSeconds, Scene* scene, const Color3B& color) {
    if (!scene) {
        QV_LOGW(kTag, "TransitionFade::create: null scene refused");
        return nullptr;
    }
    auto* transition = new (std::nothrow) TransitionFade();
    return createdOrNull(transition,
                         transition && transition->initWithDuration(durationSeconds, scene, color));
}

bool TransitionFade::initWithDuration(float durationSeconds, Scene* scene, const Color3B& color) {
    if (!TransitionScene::initWithDuration(durationSeconds, scene)) return false;
    // Alpha 0 leaves the outgoing scene unobscured at the start.
    _layer = LayerColor::create(Color4B{color, 0});
    if (!_layer) return false;
    addChild(_layer);
    return true;
}

void TransitionFade::onEnter() {
    TransitionScene::onEnter();
    _elapsed = 0.0f;
    _layer->setOpacity(0);
    scheduleUpdate();
}

void TransitionFade::update(float dt) {
    if (hasFinished()) return;
    _elapsed += dt;
    const float duration = getDurationSeconds();
    const float half = duration * 0.5f;
    // The slack absorbs float drift of a summed fixed dt (0.8 s is 48 frames, not 49).
    if (duration <= 0.0f || _elapsed + 1e-5f >= duration) {
        // One long dt can pass both the midpoint and the end, so the swap is requested here too.
        swapScenes();
        _layer->setOpacity(0);
        finish();
        return;
    }
    float opacity = 0.0f;
    if (_elapsed < half) {
        // With a duration of 0.8 s, half is 0.4: at 0.1 s this gives 63.75, stored as 64, and at
        // 0.7 s the falling branch gives the same.
        opacity = 255.0f * (_elapsed / half);
    } else {
        // Called on each update of the second half; only the first call has an effect.
        swapScenes();
        opacity = 255.0f * (1.0f - (_elapsed - half) / half);
    }
    _layer->setOpacity(static_cast<uint8_t>(std::lround(std::clamp(opacity, 0.0f, 255.0f))));
}

uint8_t TransitionFade::getFadeOpacity() const {
    return _layer ? _layer->getOpacity() : 0;
}

}  // namespace engine
