#pragma once
// One picture inside a texture: where it sits (texture pixels), whether it is stored turned
// 90 degrees clockwise, and how it was trimmed. A frame retains its texture, so a frame
// that outlives the texture cache's entry still draws.
//
// Pixels and points. The geometry is given in texture pixels; the point values divide it by
// the director's content scale factor at the moment the frame is made (the game fixes that
// factor at start-up, before any sheet is loaded).

#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Texture2D.h"

namespace engine {

class SpriteFrame : public Ref {
public:
    /// A frame of `texture` at `rectInPixels` (the frame's own, unrotated size), with trim
    /// `offsetInPixels` (centre of the trimmed rect minus centre of the original, y up) and
    /// the untrimmed `originalSizeInPixels`. Null and one log line for a null texture or a
    /// negative or non-finite geometry.
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rectInPixels,
                                          bool rotated, const Vec2& offsetInPixels,
                                          const Size& originalSizeInPixels);
    /// An untrimmed, unrotated frame.
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rectInPixels);

    Texture2D* getTexture() const { return _texture.get(); }
    bool isRotated() const { return _rotated; }

    const Rect& getRectInPixels() const { return _rectInPixels; }
    const Vec2& getOffsetInPixels() const { return _offsetInPixels; }
    const Size& getOriginalSizeInPixels() const { return _originalSizeInPixels; }

    /// The same geometry in design points.
    const Rect& getRect() const { return _rect; }
    const Vec2& getOffset() const { return _offset; }
    const Size& getOriginalSize() const { return _originalSize; }

private:
    SpriteFrame() = default;
    bool init(Texture2D* texture, const Rect& rectInPixels, bool rotated,
              const Vec2& offsetInPixels, const Size& originalSizeInPixels);

    RefPtr<Texture2D> _texture;
    bool _rotated = false;
    Rect _rectInPixels;
    Vec2 _offsetInPixels;
    Size _originalSizeInPixels;
    Rect _rect;
    Vec2 _offset;
    Size _originalSize;
};

}  // namespace engine
