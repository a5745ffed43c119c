/*
 * Checks the geometry of one picture in a texture and stores it in both pixels and points. The
 * factories pass through `init`, which tests its input before it stores anything. The point values
 * are worked out once from the scale at that moment, so a later change of scale leaves an existing
 * frame as it was.
 */
#include "engine/sprite/SpriteFrame.h"

#include <cmath>
#include <new>

#include "engine/base/Log.h"
#include "engine/sprite/ContentScale.h"

namespace {
constexpr const char* kTag = "sprite";
}  // namespace

namespace engine {
namespace {

bool finiteRect(const Rect& r) {
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
           std::isfinite(r.size.height);
}

}  // namespace

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rectInPixels,
                                            bool rotated, const Vec2& offsetInPixels,
                                            const Size& originalSizeInPixels) {
    auto* frame = new (std::nothrow) SpriteFrame();
    return createdOrNull(frame, frame && frame->init(texture, rectInPixels, rotated, offsetInPixels,
                                                     originalSizeInPixels));
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rectInPixels) {
    // Zero offset and an original size equal to the rect's size mean that nothing was trimmed.
    return createWithTexture(texture, rectInPixels, false, Vec2{}, rectInPixels.size);
}

bool SpriteFrame::init(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                       const Vec2& offsetInPixels, const Size& originalSizeInPixels) {
    if (!texture) {
        QV_LOGE(kTag, "SpriteFrame: no texture");
        return false;
    }
    // Zero sizes pass, and so does a negative offset, which just means the trimmed rect lies left
    // of or below the centre. The finite checks are needed besides the sign checks because NaN is
    // never less than 0.
    if (!finiteRect(rectInPixels) || rectInPixels.size.width < 0 || rectInPixels.size.height < 0 ||
        !offsetInPixels.isFinite() || !std::isfinite(originalSizeInPixels.width) ||
        !std::isfinite(originalSizeInPixels.height) || originalSizeInPixels.width < 0 ||
        originalSizeInPixels.height < 0) {
        QV_LOGE(kTag, "SpriteFrame: bad geometry for texture %s", texture->getPath().c_str());
        return false;
    }
    _texture = texture;
    _rotated = rotated;
    _rectInPixels = rectInPixels;
    _offsetInPixels = offsetInPixels;
    _originalSizeInPixels = originalSizeInPixels;

    // One reading serves all the conversions, so rect, offset and original size agree. At scale 2,
    // a rect at (20, 40) of 60 x 80 pixels becomes (10, 20) and 30 x 40 points.
    const float scale = currentContentScaleFactor();
    _rect = Rect(rectInPixels.origin / scale, rectInPixels.size / scale);
    _offset = offsetInPixels / scale;
    _originalSize = originalSizeInPixels / scale;
    return true;
}

}  // namespace engine
