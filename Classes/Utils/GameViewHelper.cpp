/*
 * Turns window and frame sizes into layout factors. The overloads without a size ask the Director
 * for the current one and pass it to the overload that computes, so the arithmetic depends on its
 * arguments alone.
 */
#include "Utils/GameViewHelper.h"

#include <algorithm>

#include "engine/core/Director.h"

namespace {

/// At most 1: ratios above 1 are turned over.
float atMostOne(float ratio) {
    // A window twice the reference gives 2, turned into 0.5, the same result as a window half its
    // size.
    return ratio > 1.0f ? 1.0f / ratio : ratio;
}

}  // namespace

engine::Vec2 GameViewHelper::scaleRatio() {
    return scaleRatio(engine::Director::getInstance()->getWinSize());
}

engine::Vec2 GameViewHelper::scaleRatio(const engine::Size& window) {
    return {atMostOne(window.width / kReferenceWidth), atMostOne(window.height / kReferenceHeight)};
}

bool GameViewHelper::isAspectRatioWidePortrait() {
    return isAspectRatioWidePortrait(engine::Director::getInstance()->getFrameSize());
}

bool GameViewHelper::isAspectRatioWidePortrait(const engine::Size& frame) {
    const float shorter = std::min(frame.width, frame.height);
    const float longer = std::max(frame.width, frame.height);
    if (!(longer > 0.0f)) return false;
    return shorter / longer > kWidePortraitRatio;
}

float GameViewHelper::popupScale(float contentWidth, float windowWidth) {
    const float scale = isAspectRatioWidePortrait() ? 0.9f : 1.0f;
    const float room = windowWidth - 2 * kPopupEdgeGap;
    // For content 320 wide on a window 320 wide at scale 1, room is 316, so the result is 316 /
    // 320 = 0.9875.
    return contentWidth * scale > room ? room / contentWidth : scale;
}
