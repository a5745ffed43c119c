#pragma once
// Shows part of a sprite: a bar that grows along one or both axes, or a radial sweep like
// a clock hand. The sprite is retained (not a child): the timer draws the part of the
// sprite's quad that the percentage selects, with the sprite's texture, texture rect and
// blend function. Its content size is the sprite's; its anchor defaults to the middle.
//
// Coordinates of the midpoint and the rates are fractions (0..1) of the sprite's quad,
// (0, 0) its bottom-left corner. Colour: the sprite's displayed colour and opacity times
// the timer's own, so fading or tinting the timer shows on the drawn part.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Node.h"
#include "engine/render/Renderer.h"
#include "engine/sprite/Sprite.h"

namespace engine {

class ProgressTimer : public Node {
public:
    enum class Type {
        /// A sweep around the midpoint, clockwise from straight up (12 o'clock).
        Radial,
        /// A rectangle that grows from the midpoint along the axes of the change rate.
        Bar,
    };

    /// A radial timer at 0 % over `sprite`; null (logged) for a null sprite. Autoreleased.
    static ProgressTimer* create(Sprite* sprite);

    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return _sprite.get(); }

    void setType(Type type);
    Type getType() const { return _type; }

    /// 0..100; out-of-range values are clamped and NaN is ignored.
    void setPercentage(float percentage);
    float getPercentage() const { return _percentage; }

    /// Where a bar grows from, or the centre of a sweep; each component clamped to 0..1
    /// (NaN ignored). Default (0.5, 0.5).
    void setMidpoint(const Vec2& midpoint);
    const Vec2& getMidpoint() const { return _midpoint; }

    /// Bar only: how much each axis follows the percentage, clamped to 0..1 (NaN
    /// ignored). (1, 0) grows horizontally at full height; an axis with rate 0 is always
    /// fully shown. Default (1, 1).
    void setBarChangeRate(const Vec2& rate);
    const Vec2& getBarChangeRate() const { return _barChangeRate; }

    /// Bar: grows from the mirrored midpoint (the other end). Radial: sweeps
    /// counter-clockwise.
    void setReverseDirection(bool reverse);
    bool isReverseDirection() const { return _reverseDirection; }

    /// For a bar, the shown rectangle in quad fractions: (min x, min y, width, height).
    /// Along an axis with rate r it spans (1 - r) + r * percentage / 100 around the
    /// midpoint, shifted to stay inside 0..1.
    Rect getBarFraction() const;

    /// The shown part in the node's own space, as triangles (colours as of the last draw).
    const std::vector<Vertex>& getVertices() const { return _vertices; }
    const std::vector<uint16_t>& getIndices() const { return _indices; }
    size_t getTriangleCount() const { return _indices.size() / 3; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    ProgressTimer() = default;
    bool initWithSprite(Sprite* sprite);

private:
    void rebuild();
    void buildBar();
    void buildRadial();
    /// A vertex at quad fraction `f`: position and texture coordinate interpolated between
    /// the sprite quad's corners (which also handles frames stored rotated).
    Vertex vertexAt(const Vec2& f) const;
    void recolour();

    RefPtr<Sprite> _sprite;
    Type _type = Type::Radial;
    float _percentage = 0.0f;
    Vec2 _midpoint{0.5f, 0.5f};
    Vec2 _barChangeRate{1.0f, 1.0f};
    bool _reverseDirection = false;
    std::vector<Vertex> _vertices;
    std::vector<uint16_t> _indices;
    std::vector<Vertex> _worldVertices;  // reused every frame
};

}  // namespace engine
