/*
 * Computes the centred rectangle that a frame fills on a surface and maps surface points back
 * through it. fit() does the sizing and identity() reuses it; contains() and toFrame() only read
 * the stored result. Since fit() keeps every size at one or more, toFrame() can divide by width
 * and height unchecked.
 */
#include "platform/desktop/shell/FrameFit.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace desktop {

bool turnToLandscape(int& width, int& height) {
    if (width >= height) return false;
    std::swap(width, height);
    return true;
}

FrameFit FrameFit::fit(float frameWidth, float frameHeight, int surfaceWidth, int surfaceHeight) {
    FrameFit fit;
    // Written so that a non-finite size also falls back to one pixel.
    fit.frameWidth = frameWidth >= 1.0f ? frameWidth : 1.0f;
    fit.frameHeight = frameHeight >= 1.0f ? frameHeight : 1.0f;
    fit.surfaceWidth = std::max(surfaceWidth, 1);
    fit.surfaceHeight = std::max(surfaceHeight, 1);
    // The tighter axis sets the scale. A 1136 x 640 frame on 1920 x 1080 gets min(1.690, 1.6875),
    // so it is drawn 1917 x 1080 at x = 1, the odd spare pixel going to the right bar.
    const float scale = std::min(static_cast<float>(fit.surfaceWidth) / fit.frameWidth,
                                 static_cast<float>(fit.surfaceHeight) / fit.frameHeight);
    fit.width =
        std::clamp(static_cast<int>(std::lround(fit.frameWidth * scale)), 1, fit.surfaceWidth);
    fit.height =
        std::clamp(static_cast<int>(std::lround(fit.frameHeight * scale)), 1, fit.surfaceHeight);
    fit.x = (fit.surfaceWidth - fit.width) / 2;
    fit.y = (fit.surfaceHeight - fit.height) / 2;
    return fit;
}

FrameFit FrameFit::identity(float frameWidth, float frameHeight) {
    // This first pass on a 1 x 1 surface only borrows fit()'s lower limit on the frame size,
    // before the sizes are rounded into a surface.
    const FrameFit sized = fit(frameWidth, frameHeight, 1, 1);
    return fit(sized.frameWidth, sized.frameHeight, static_cast<int>(std::lround(sized.frameWidth)),
               static_cast<int>(std::lround(sized.frameHeight)));
}

bool FrameFit::contains(float surfaceX, float surfaceY) const {
    // Half-open ranges: the pixel at x + width already belongs to the bar.
    return surfaceX >= static_cast<float>(x) && surfaceX < static_cast<float>(x + width) &&
           surfaceY >= static_cast<float>(y) && surfaceY < static_cast<float>(y + height);
}

FramePoint FrameFit::toFrame(float surfaceX, float surfaceY) const {
    const float fx = (surfaceX - static_cast<float>(x)) * frameWidth / static_cast<float>(width);
    const float fy = (surfaceY - static_cast<float>(y)) * frameHeight / static_cast<float>(height);
    return {std::clamp(fx, 0.0f, frameWidth), std::clamp(fy, 0.0f, frameHeight)};
}

}  // namespace desktop
