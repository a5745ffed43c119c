/*
 * Runs a timed layer that takes the touches and reports once when its time is up. create builds
 * the layer and marks it as playing; onEnter then starts a one-shot timer that ends in complete,
 * and a per-frame update that only refreshes the number shown. The mark is cleared by complete or
 * by the destructor, whichever comes first, so leaving the scene early also frees the way for
 * another video.
 */
#include "platform/desktop/host/VideoOverlay.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <utility>

#include "engine/core/Director.h"
#include "engine/ui/Label.h"

namespace desktop {
namespace {

// Only compared, never dereferenced, and holds no reference to the overlay.
const VideoOverlay* playingOverlay = nullptr;

constexpr float kCaptionFontSize = 16.0f;
constexpr float kCountdownFontSize = 32.0f;

}  // namespace

VideoOverlay* VideoOverlay::create(float seconds, std::function<void()> onCompleted) {
    auto* overlay = new (std::nothrow) VideoOverlay();
    const bool initialised = overlay && overlay->initWithSeconds(seconds, std::move(onCompleted));
    // Set after a successful init only, so a failed overlay does not block the next video.
    if (initialised) playingOverlay = overlay;
    return engine::createdOrNull(overlay, initialised);
}

bool VideoOverlay::initWithSeconds(float seconds, std::function<void()> onCompleted) {
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    if (!initWithColor({0, 0, 0, 200}, window.width, window.height)) return false;
    _seconds = seconds;
    _onCompleted = std::move(onCompleted);
    setTouchEnabled(true);

    const engine::Vec2 middle{window.width / 2, window.height / 2};
    _caption = engine::Label::createWithTTF(kCaption, kFont, kCaptionFontSize);
    if (_caption) {
        _caption->setPosition(middle.x, middle.y + kCaptionFontSize);
        addChild(_caption);
    }
    _countdown = engine::Label::createWithTTF("", kFont, kCountdownFontSize);
    if (_countdown) {
        _countdown->setPosition(middle.x, middle.y - kCountdownFontSize / 2);
        addChild(_countdown);
    }
    // Fills the countdown before the first update, which would otherwise find it blank.
    showSecondsLeft();
    return true;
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
    // complete empties the callback, so entering again afterwards starts no timers.
    if (!_onCompleted) return;
    scheduleOnce([this](float) { complete(); }, _seconds, "video");
    scheduleUpdate();
}

void VideoOverlay::update(float dt) {
    // A single NaN would stay in the sum for good.
    if (std::isfinite(dt) && dt > 0.0f) _elapsed += dt;
    showSecondsLeft();
}

void VideoOverlay::showSecondsLeft() {
    if (!_countdown) return;
    // Bounded, so that the whole seconds always fit an int.
    const float left = std::clamp(_seconds - _elapsed, 0.0f, 1e6f);
    // With 3 seconds in total, 0.4 elapsed leaves 2.6 and shows "3"; "0" appears only when no time
    // is left.
    _countdown->setString(std::to_string(static_cast<int>(std::ceil(left))));
}

void VideoOverlay::complete() {
    // Moved to a local first, so a second call finds nothing to report.
    std::function<void()> onCompleted = std::exchange(_onCompleted, {});
    if (playingOverlay == this) playingOverlay = nullptr;
    // The scheduler keeps this node alive until the callback returns.
    removeFromParent();
    // Runs last, when isPlaying is already false and the callback could start another video.
    if (onCompleted) onCompleted();
}

}  // namespace desktop
