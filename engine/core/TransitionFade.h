#pragma once
// A scene that replaces the running scene through a colour: the outgoing scene fades to
// the colour over the first half of the duration, the scenes swap, and the incoming scene
// fades in from the colour over the second half. Touches are ignored while it runs.
//
// Lifecycle: the outgoing scene gets onExitTransitionDidStart when the transition starts
// and onExit + cleanup at the swap; the incoming scene gets onEnter at the swap and
// onEnterTransitionDidFinish at the end, when it becomes the director's running scene.
// The fade is driven by the transition's own per-frame update, so it advances only while
// the director is not paused. A transition replaced before its end exits whichever scene
// it had entered.

#include "engine/base/Color.h"
#include "engine/core/Scene.h"

namespace engine {

class LayerColor;

/// Base of scenes that take over from the running scene; the director hands it the
/// outgoing scene and leaves the lifecycle calls to it.
class TransitionScene : public Scene {
public:
    Scene* getInScene() const { return _inScene; }
    /// Public so that a factory can delete an object whose init failed; everything else ends
    /// its life through `release`.
    ~TransitionScene() override;
    Scene* getOutScene() const { return _outScene; }
    float getDurationSeconds() const { return _duration; }
    /// True once the outgoing scene has left and the incoming one entered.
    bool hasSwapped() const { return _swapped; }
    /// True once the incoming scene was handed to the director.
    bool hasFinished() const { return _finished; }

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void visit(Renderer& renderer, const AffineTransform& parentToWorld, bool parentDirty) override;
    void forEachInDrawOrder(const std::function<void(Node*)>& visitor) override;

protected:
    TransitionScene() = default;
    bool initWithDuration(float durationSeconds, Scene* inScene);
    /// Exits the outgoing scene and enters the incoming one (once).
    void swapScenes();
    /// Hands the incoming scene to the director as the running scene.
    void finish();

private:
    friend class Director;
    void setOutScene(Scene* outScene);

    Scene* _inScene = nullptr;   // retained
    Scene* _outScene = nullptr;  // retained
    float _duration = 0.0f;
    bool _swapped = false;
    bool _finished = false;
    bool _outExited = false;
    bool _inExited = false;
};

class TransitionFade : public TransitionScene {
public:
    /// Null (logged) for a null scene. A duration that is not positive swaps and ends in
    /// the first update.
    static TransitionFade* create(float durationSeconds, Scene* scene,
                                  const Color3B& color = Color3B::black());

    void onEnter() override;
    void update(float dt) override;

    /// Opacity of the colour layer now (0..255), for tests.
    uint8_t getFadeOpacity() const;

protected:
    TransitionFade() = default;
    bool initWithDuration(float durationSeconds, Scene* scene, const Color3B& color);

private:
    LayerColor* _layer = nullptr;  // child
    float _elapsed = 0.0f;
};

}  // namespace engine
