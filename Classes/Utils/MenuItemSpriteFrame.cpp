/*
 * Builds a button from frame names and animates it through the press. selected() records the
 * resting scale and colour and starts the press look, unselected() animates back to that record,
 * and activate() jumps back to it before passing the activation on. All three share one action
 * tag, so a new step replaces the running animation. A press has to come first: until selected()
 * has run, the recorded rest is scale 1 and white.
 */
#include "Utils/MenuItemSpriteFrame.h"

#include <new>
#include <utility>

#include "engine/actions/Scale.h"
#include "engine/base/Log.h"
#include "engine/sprite/Sprite.h"

namespace {
constexpr const char* kTag = "MenuItemSpriteFrame";
}  // namespace

namespace {

/// The sprite for a frame name; null for "" (no image) or a missing frame (logged).
engine::Sprite* imageFor(const std::string& frameName) {
    return frameName.empty() ? nullptr : engine::Sprite::createWithSpriteFrameName(frameName);
}

}  // namespace

MenuItemSpriteFrame* MenuItemSpriteFrame::create(const std::string& normal,
                                                 const std::string& selected,
                                                 engine::MenuCallback callback) {
    return create(normal, selected, std::string(), std::move(callback));
}

MenuItemSpriteFrame* MenuItemSpriteFrame::create(const std::string& normal,
                                                 const std::string& selected,
                                                 const std::string& disabled,
                                                 engine::MenuCallback callback) {
    // A failed allocation gives null here instead of an exception, and the test on item keeps init
    // from being called on it.
    auto* item = new (std::nothrow) MenuItemSpriteFrame();
    const bool initialised =
        item && item->initWithFrameNames(normal, selected, disabled, std::move(callback));
    return engine::createdOrNull(item, initialised);
}

MenuItemSpriteFrame* MenuItemSpriteFrame::create(const std::string& normal,
                                                 const std::string& selected,
                                                 const std::string& disabled) {
    return create(normal, selected, disabled, engine::MenuCallback());
}

bool MenuItemSpriteFrame::initWithFrameNames(const std::string& normal, const std::string& selected,
                                             const std::string& disabled,
                                             engine::MenuCallback callback) {
    // Without its normal image there is no button; the frame cache has named the frame,
    // and the other states are not looked up, so a missing frame costs one line.
    engine::Sprite* normalImage = imageFor(normal);
    if (!normalImage) {
        if (normal.empty()) QV_LOGE(kTag, "a button needs a normal frame");
        return false;
    }
    engine::Sprite* selectedImage = imageFor(selected);
    if (selectedImage) selectedImage->setColor(kSelectedImageColor);
    // Only the normal image is required: a selected or disabled image that is empty or missing is
    // passed on as null and does not fail the creation.
    return initWithNormalSprite(normalImage, selectedImage, imageFor(disabled),
                                std::move(callback));
}

void MenuItemSpriteFrame::runScaleTo(float scaleX, float scaleY) {
    if (engine::Action* scale = engine::ScaleTo::create(kPressSeconds, scaleX, scaleY)) {
        // Press and release carry the same tag, which is how selected() notices that either one is
        // still running.
        scale->setTag(kPressActionTag);
        runAction(scale);
    }
}

void MenuItemSpriteFrame::selected() {
    engine::MenuItemSprite::selected();
    if (!isEnabled()) return;
    if (getActionByTag(kPressActionTag)) {
        // Still animating from a press moments ago: its remembered state is the real rest.
        stopActionByTag(kPressActionTag);
    } else {
        // Read only when no press or release is running. With a rest of 1 and a ratio of 0.9,
        // reading the scale at 0.95 during a release would make 0.95 the new rest and 0.855 the
        // pressed size.
        _restScale = {getScaleX(), getScaleY()};
        _restColor = getColor();
    }
    // The target is computed from the rest scale, not the current one, so an interrupted animation
    // still ends at the same size.
    runScaleTo(_restScale.x * _selectedScaleRatio, _restScale.y * _selectedScaleRatio);
    setColor(_selectedColor);
}

void MenuItemSpriteFrame::unselected() {
    engine::MenuItemSprite::unselected();
    if (!isEnabled()) return;
    // Stopped first, or the press and release actions would both drive the scale.
    stopActionByTag(kPressActionTag);
    runScaleTo(_restScale.x, _restScale.y);
    setColor(_restColor);
}

void MenuItemSpriteFrame::activate() {
    if (!isEnabled()) return;
    stopActionByTag(kPressActionTag);
    // Set at once, not animated, and before the base class activates, so whatever runs from there
    // finds the button at its resting scale and colour.
    setScale(_restScale.x, _restScale.y);
    setColor(_restColor);
    engine::MenuItemSprite::activate();
}
