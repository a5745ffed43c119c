#pragma once
// Screen-geometry queries the layouts use to adapt to the device. The window size is the
// design-resolution window in points, the frame size the view in pixels.

#include "engine/base/Math.h"

class GameViewHelper {
public:
    /// The layouts' reference window, in points.
    static constexpr float kReferenceWidth = 568.0f;
    static constexpr float kReferenceHeight = 320.0f;
    /// Shorter over longer side above which a screen counts as closer to square than 2 : 3.
    static constexpr float kWidePortraitRatio = 0.6666667f;

    GameViewHelper() = delete;

    /// Points reserved for the advertisement banner.
    static float getAdHeight() { return 50.0f; }

    /// (window width / 568, window height / 320), each replaced by its reciprocal when above
    /// 1: both at most 1, and exactly 1 on a 568 x 320 window.
    static engine::Vec2 scaleRatio();
    static engine::Vec2 scaleRatio(const engine::Size& window);

    /// True when the frame's shorter side over its longer side exceeds 0.6666667 (a 3 : 4
    /// tablet, not a 2 : 3 or longer phone). False for an empty frame.
    static bool isAspectRatioWidePortrait();
    static bool isAspectRatioWidePortrait(const engine::Size& frame);

    /// Points a card or popup laid out across the screen keeps clear of each side.
    static constexpr float kPopupEdgeGap = 2.0f;
    /// The scale of such a card or popup, `contentWidth` points wide at scale 1 on a window
    /// `windowWidth` points wide: 0.9 on wide-portrait frames and 1 otherwise, smaller still
    /// where that would leave less than kPopupEdgeGap at the sides (nearly square screens).
    static float popupScale(float contentWidth, float windowWidth);
};
