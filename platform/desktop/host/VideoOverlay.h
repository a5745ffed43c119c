#pragma once
// The desktop's stand-in for a rewarded video: a dimmed full-window layer with a caption
// that says what it stands for and the seconds left, that swallows every touch for the
// video's length, then removes itself and reports completion. It lives in the running
// scene, so leaving that scene ends the video without completion, as closing a real video
// would.

#include <functional>

#include "engine/core/Layer.h"

namespace engine {
class Label;
}  // namespace engine

namespace desktop {

class VideoOverlay final : public engine::LayerColor {
public:
    static constexpr const char* kCaption = "Video ad (stand-in)";
    static constexpr const char* kFont = "DozerTwo.ttf";

    /// Autoreleased; `onCompleted` runs once, `seconds` after the overlay enters a scene.
    /// Without the font the overlay shows no text and works all the same.
    static VideoOverlay* create(float seconds, std::function<void()> onCompleted);
    /// True while an overlay exists that has not completed.
    static bool isPlaying();

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onEnter() override;
    /// Counts the seconds left down.
    void update(float dt) override;
    ~VideoOverlay() override;

    engine::Label* getCaption() const { return _caption; }
    /// The whole seconds left, rounded up.
    engine::Label* getCountdown() const { return _countdown; }

private:
    VideoOverlay() = default;
    bool initWithSeconds(float seconds, std::function<void()> onCompleted);
    void showSecondsLeft();
    void complete();

    float _seconds = 0.0f;
    float _elapsed = 0.0f;
    std::function<void()> _onCompleted;
    engine::Label* _caption = nullptr;    // child
    engine::Label* _countdown = nullptr;  // child
};

}  // namespace desktop
