/*
 * Picks a design by orientation, a square frame counting as landscape; both give a scale of 2: 960
 * / 480 and 640 / 320.
 */
#include "App/ScreenGeometry.h"

ScreenGeometry ScreenGeometry::forFrame(const engine::Size& framePixels) {
    ScreenGeometry geometry;
    const bool portrait = framePixels.width < framePixels.height;
    geometry.designSize = portrait ? engine::Size(320, 480) : engine::Size(568, 320);
    geometry.resourceHeight = portrait ? 960.0f : 640.0f;
    geometry.contentScaleFactor = geometry.resourceHeight / geometry.designSize.height;
    return geometry;
}
