#pragma once
// A node that draws one textured quad: a whole image, a rectangle of it, or a sprite frame
// (trimmed and rotated frames included).
//
// Geometry. The content size is the frame's original (untrimmed) size in points; the quad
// covers the trimmed rectangle, placed inside the content box by the frame's offset, so a
// trimmed frame lines up with its untrimmed picture. Flipping mirrors the picture (and the
// trim offset) inside the content box; the node's transform is unchanged.
//
// Drawing. The quad in world points is kept from one frame to the next and made again only
// when the node-to-world transform or the quad itself changed.
//
// Colour. The vertex colour is the displayed colour and opacity; with a premultiplied
// texture (every loaded one) the colour is premultiplied by the opacity too.
//
// Ownership. A sprite retains its texture and its frame, so removing them from the caches
// never breaks a living sprite. Factories that cannot find their image or frame log one
// line and return null.

#include <string>

#include "engine/base/RefPtr.h"
#include "engine/core/Node.h"
#include "engine/render/Renderer.h"
#include "engine/sprite/SpriteFrame.h"

namespace engine {

class Texture2D;

class Sprite : public Node {
public:
    /// A sprite with no texture and an empty rect (draws nothing until given one).
    static Sprite* create();
    /// The whole image `fileName`, through the texture cache.
    static Sprite* create(const std::string& fileName);
    /// `rectInPoints` of the image `fileName`.
    static Sprite* create(const std::string& fileName, const Rect& rectInPoints);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rectInPoints,
                                     bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    /// The frame `name` of the sprite-frame cache.
    static Sprite* createWithSpriteFrameName(const std::string& name);

    bool init() override;
    bool initWithFile(const std::string& fileName);
    bool initWithTexture(Texture2D* texture, const Rect& rectInPoints, bool rotated);
    bool initWithSpriteFrame(SpriteFrame* frame);
    bool initWithSpriteFrameName(const std::string& name);

    // ---- frame and texture ------------------------------------------------------------
    /// Shows `frame`: its texture, rect, rotation and trim; the content size becomes its
    /// original size. Null is ignored with a log line.
    void setSpriteFrame(SpriteFrame* frame);
    /// Shows the cached frame `name`; a missing name logs one line and changes nothing.
    void setSpriteFrame(const std::string& name);
    /// Same as setSpriteFrame.
    void setDisplayFrame(SpriteFrame* frame) { setSpriteFrame(frame); }
    /// The frame shown (made from the texture and rect when the sprite was not given one).
    SpriteFrame* getSpriteFrame() const;
    bool isFrameDisplayed(const SpriteFrame* frame) const;

    /// Replaces the texture, keeping the rect. A sprite made with no texture takes the whole
    /// new texture as its rect.
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return _texture.get(); }
    /// Shows `rectInPoints` of the texture, untrimmed; the content size becomes its size.
    void setTextureRect(const Rect& rectInPoints);
    /// As above, for a rect stored rotated and an untrimmed size of its own.
    void setTextureRect(const Rect& rectInPoints, bool rotated, const Size& untrimmedSize);
    /// The rect in points inside the texture.
    const Rect& getTextureRect() const { return _rect; }
    bool isTextureRectRotated() const { return _rectRotated; }
    /// Trim offset in points (centre of the drawn rect minus centre of the content box).
    const Vec2& getOffsetPosition() const { return _unflippedOffset; }

    // ---- appearance -------------------------------------------------------------------
    void setFlippedX(bool flipped);
    void setFlippedY(bool flipped);
    bool isFlippedX() const { return _flippedX; }
    bool isFlippedY() const { return _flippedY; }
    void setBlendFunc(const BlendFunc& blend) { _blend = blend; }
    const BlendFunc& getBlendFunc() const { return _blend; }

    /// The quad in the node's own space (points): positions, colours, texture coordinates.
    const QuadVertices& getQuad() const { return _quad; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    Sprite() = default;
    ~Sprite() override;

    void updateColor() override;

private:
    void applyRect(const Rect& rectInPoints, bool rotated, const Size& untrimmedSize,
                   const Vec2& offset);
    void updatePositions();
    void updateTexCoords();
    void pickBlendFunc();
    /// Moves the kept world quad's corners to `nodeToWorld`.
    void placeWorldCorners(const AffineTransform& nodeToWorld);

    // What a draw reads comes first, so that a moving sprite touches few cache lines.
    RefPtr<Texture2D> _texture;
    BlendFunc _blend = BlendFunc::alphaPremultiplied();
    // The quad is a rectangle: one corner and its two edges (in the node's space) give
    // all four corners in the world.
    Vec2 _cornerBL;
    Vec2 _edgeAcross;
    Vec2 _edgeUp;
    // The quad in world points as last drawn, reused while neither the quad nor the
    // transform changes (most sprites of a screen stand still). Only the corners move
    // when just the transform changed.
    QuadVertices _worldQuad;
    AffineTransform _worldQuadTransform;
    bool _worldQuadValid = false;  // colours and texture coordinates match _quad
    bool _hasArea = false;         // the rect is not empty (an empty one draws nothing)

    mutable RefPtr<SpriteFrame> _spriteFrame;  // the frame shown (made on demand for bare rects)
    Rect _rect;
    Rect _rectInPixels;
    bool _rectRotated = false;
    Vec2 _unflippedOffset;
    bool _flippedX = false;
    bool _flippedY = false;
    QuadVertices _quad;
};

}  // namespace engine
