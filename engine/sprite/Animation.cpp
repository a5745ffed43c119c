/*
 * Builds and copies a timed list of sprite frames. Each append also adds to a running total of
 * delay units, so the length of a loop is one multiplication and needs no walk over the list. The
 * setters and appends replace unusable numbers, which lets the players of an animation do without
 * checks of their own.
 */
#include "engine/sprite/Animation.h"

#include <cmath>
#include <new>

namespace engine {

Animation* Animation::create() {
    auto* animation = new (std::nothrow) Animation();
    return createdOrNull(animation, animation != nullptr);
}

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames,
                                             float delayPerUnitSeconds, unsigned loops) {
    Animation* animation = create();
    if (!animation) return nullptr;
    for (SpriteFrame* frame : frames) animation->addSpriteFrame(frame);
    animation->setDelayPerUnit(delayPerUnitSeconds);
    animation->setLoops(loops);
    return animation;
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    addSpriteFrame(frame, 1.0f);
}

void Animation::addSpriteFrame(SpriteFrame* frame, float delayUnits) {
    if (!frame) return;
    // Units above zero keep the frame starts in ascending order, which the binary search in
    // `Animate::update` relies on.
    if (!std::isfinite(delayUnits) || delayUnits <= 0.0f) delayUnits = 1.0f;
    _frames.push_back({RefPtr<SpriteFrame>(frame), delayUnits});
    _totalDelayUnits += delayUnits;
}

void Animation::setDelayPerUnit(float seconds) {
    _delayPerUnit = (std::isfinite(seconds) && seconds > 0.0f) ? seconds : 0.0f;
}

Animation* Animation::clone() const {
    Animation* copy = create();
    if (!copy) return nullptr;
    // Copying the vector retains each sprite frame once more: the two lists are independent, but
    // the frames themselves are shared.
    copy->_frames = _frames;
    copy->_delayPerUnit = _delayPerUnit;
    copy->_totalDelayUnits = _totalDelayUnits;
    copy->_loops = _loops;
    copy->_restoreOriginalFrame = _restoreOriginalFrame;
    return copy;
}

}  // namespace engine
