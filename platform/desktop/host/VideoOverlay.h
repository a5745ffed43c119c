#pragma once
// The desktop's stand-in for a rewarded video: a dimmed full-window layer that swallows
// every touch for the video's length, then removes itself and reports completion. It
// lives in the running scene, so leaving that scene ends the video without completion,
// as closing a real video would.

#include <functional>

#include "engine/core/Layer.h"

namespace desktop {

class VideoOverlay final : public engine::LayerColor {
public:
    /// Autoreleased; `onCompleted` runs once, `seconds` after the overlay enters a scene.
    static VideoOverlay* create(float seconds, std::function<void()> onCompleted);
    /// True while an overlay exists that has not completed.
    static bool isPlaying();

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onEnter() override;
    ~VideoOverlay() override;

private:
    VideoOverlay() = default;
    void complete();

    float _seconds = 0.0f;
    std::function<void()> _onCompleted;
};

}  // namespace desktop
