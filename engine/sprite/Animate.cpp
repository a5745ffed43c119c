/*
 * Turns the elapsed fraction of an action into the sprite frame to show. Creation fixes the
 * action's length and a table of frame starts taken from the animation. Starting binds the sprite
 * and may save its current frame, each update looks the fraction up in the table, and stopping
 * gives a saved frame back and lets go of the sprite.
 */
#include "engine/sprite/Animate.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/base/Log.h"
#include "engine/sprite/Sprite.h"

namespace {
constexpr const char* kTag = "sprite";
}  // namespace

namespace engine {

Animate* Animate::create(Animation* animation) {
    if (!animation) {
        QV_LOGE(kTag, "Animate: null animation");
        return nullptr;
    }
    auto* action = new (std::nothrow) Animate();
    return createdOrNull(action, action && action->initWithAnimation(animation));
}

bool Animate::initWithAnimation(Animation* animation) {
    _animation = animation;
    const float loopSeconds = animation->getDuration();
    if (!initWithDuration(loopSeconds * static_cast<float>(animation->getLoops()))) return false;

    _frameStarts.clear();
    const float total = animation->getTotalDelayUnits();
    float elapsedUnits = 0.0f;
    for (const Animation::Frame& frame : animation->getFrames()) {
        // Units 1, 2, 1 give the starts 0, 0.25 and 0.75. The table is built once, so frames added
        // to the animation later are not in it.
        _frameStarts.push_back(total > 0.0f ? elapsedUnits / total : 0.0f);
        elapsedUnits += frame.delayUnits;
    }
    return true;
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _sprite = dynamic_cast<Sprite*>(target);
    // No real index is -1, so the first update after a start sets its frame even when the action
    // is run again.
    _shownIndex = -1;
    _originalFrame.reset();
    if (_sprite && _animation->getRestoreOriginalFrame())
        _originalFrame = _sprite->getSpriteFrame();
}

void Animate::update(float t) {
    const auto& frames = _animation->getFrames();
    if (!_sprite || frames.empty()) return;
    int index = static_cast<int>(frames.size()) - 1;
    if (t < 1.0f) {
        // Position inside the current loop; each loop starts again at the first frame.
        const float loops = static_cast<float>(_animation->getLoops());
        const float inLoop = std::fmod(std::max(t, 0.0f) * loops, 1.0f);
        // The frame shown is the last one starting at or before `inLoop`. With starts 0, 0.25,
        // 0.75 and two loops, t = 0.4 gives 0.8 and index 2, while t = 0.5 wraps to 0 and index 0.
        const auto after = std::upper_bound(_frameStarts.begin(), _frameStarts.end(), inLoop);
        index = std::max(0, static_cast<int>(after - _frameStarts.begin()) - 1);
    }
    if (index == _shownIndex) return;
    _shownIndex = index;
    _sprite->setSpriteFrame(frames[static_cast<size_t>(index)].spriteFrame.get());
}

void Animate::stop() {
    // Restoring needs the sprite pointer, so it comes before the members are cleared.
    if (_sprite && _originalFrame) _sprite->setSpriteFrame(_originalFrame.get());
    _originalFrame.reset();
    _sprite = nullptr;
    ActionInterval::stop();
}

Animate* Animate::clone() const {
    Animation* copy = _animation->clone();
    return copy ? Animate::create(copy) : nullptr;
}

}  // namespace engine
