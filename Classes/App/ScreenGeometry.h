#pragma once
// The screen geometry fixed at launch from the device's frame: a portrait frame (strictly
// narrower than tall) gets the 320 x 480 design, any other the 568 x 320 one. The content
// scale factor is the art's resource height over the design height.

#include "engine/base/Math.h"

struct ScreenGeometry {
    engine::Size designSize;
    /// Pixel height the art is drawn for.
    float resourceHeight = 0.0f;
    float contentScaleFactor = 1.0f;

    static ScreenGeometry forFrame(const engine::Size& framePixels);
};
