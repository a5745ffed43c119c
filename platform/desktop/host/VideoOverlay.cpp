#include "platform/desktop/host/VideoOverlay.h"

#include <new>
#include <utility>

#include "engine/core/Director.h"

namespace desktop {
namespace {

const VideoOverlay* playingOverlay = nullptr;

}  // namespace

VideoOverlay* VideoOverlay::create(float seconds, std::function<void()> onCompleted) {
    auto* overlay = new (std::nothrow) VideoOverlay();
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    const bool initialised =
        overlay && overlay->initWithColor({0, 0, 0, 200}, window.width, window.height);
    if (initialised) {
        overlay->_seconds = seconds;
        overlay->_onCompleted = std::move(onCompleted);
        overlay->setTouchEnabled(true);
        playingOverlay = overlay;
    }
    return engine::createdOrNull(overlay, initialised);
}

bool VideoOverlay::isPlaying() {
    return playingOverlay != nullptr;
}

VideoOverlay::~VideoOverlay() {
    if (playingOverlay == this) playingOverlay = nullptr;
}

bool VideoOverlay::onTouchBegan(engine::Touch*, engine::Event*) {
    return true;
}

void VideoOverlay::onEnter() {
    engine::LayerColor::onEnter();
    if (_onCompleted) scheduleOnce([this](float) { complete(); }, _seconds, "video");
}

void VideoOverlay::complete() {
    std::function<void()> onCompleted = std::exchange(_onCompleted, {});
    if (playingOverlay == this) playingOverlay = nullptr;
    // The scheduler keeps this node alive until the callback returns.
    removeFromParent();
    if (onCompleted) onCompleted();
}

}  // namespace desktop
