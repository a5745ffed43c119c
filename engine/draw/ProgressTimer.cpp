/*
 * Turns a percentage into triangles for the visible part of a sprite, either a rectangle or a fan
 * around a centre. The setters store their value and call `rebuild`, which empties the vertex and
 * index lists, lets `buildBar` or `buildRadial` fill them and has `recolour` tint the result. Both
 * builders work in quad fractions and leave positions and texture coordinates to `vertexAt`.
 * `draw` rebuilds once more and sends a world-space copy to the renderer; an empty index list
 * means nothing is drawn.
 */
#include "engine/draw/ProgressTimer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <new>

#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"

namespace engine {
namespace {

constexpr const char* kTag = "progresstimer";

// Keeps a finite value inside 0..1 and reports NaN so the caller can ignore it.
bool clampedFraction(float value, float& out) {
    // `std::clamp` would let NaN through, since its comparisons are all false. `out` is left as it
    // was, so a setter keeps the old component.
    if (std::isnan(value)) return false;
    out = std::clamp(value, 0.0f, 1.0f);
    return true;
}

/// One axis of a bar: the span [min, max] of `extent` around `mid`, moved inside 0..1.
void barSpan(float mid, float extent, float& min, float& max) {
    min = mid - extent * 0.5f;
    max = mid + extent * 0.5f;
    // A span that sticks out is moved, not cut, so its length stays `extent`: mid 0 and extent
    // 0.25 give -0.125..0.125, moved to 0..0.25.
    if (min < 0.0f) {
        max -= min;
        min = 0.0f;
    }
    if (max > 1.0f) {
        min -= max - 1.0f;
        max = 1.0f;
    }
    min = std::max(min, 0.0f);
}

uint8_t multiply(uint8_t a, uint8_t b) {
    // Rounds to nearest with 255 standing for 1: 255 * 128 gives 128, 128 * 128 gives 64.
    return static_cast<uint8_t>((a * b + 127u) / 255u);
}

}  // namespace

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    auto* timer = new (std::nothrow) ProgressTimer();
    return createdOrNull(timer, timer && timer->initWithSprite(sprite));
}

bool ProgressTimer::initWithSprite(Sprite* sprite) {
    if (sprite == nullptr) {
        QV_LOGE(kTag, "no sprite to show: not created");
        return false;
    }
    if (!init()) return false;
    setAnchorPoint(Vec2{0.5f, 0.5f});
    setSprite(sprite);
    return true;
}

void ProgressTimer::setSprite(Sprite* sprite) {
    if (sprite == nullptr) {
        QV_LOGW(kTag, "setSprite: null sprite ignored");
        return;
    }
    _sprite = sprite;
    setContentSize(sprite->getContentSize());
    rebuild();
}

void ProgressTimer::setType(Type type) {
    _type = type;
    rebuild();
}

void ProgressTimer::setPercentage(float percentage) {
    if (std::isnan(percentage)) return;
    _percentage = std::clamp(percentage, 0.0f, 100.0f);
    rebuild();
}

void ProgressTimer::setMidpoint(const Vec2& midpoint) {
    clampedFraction(midpoint.x, _midpoint.x);
    clampedFraction(midpoint.y, _midpoint.y);
    rebuild();
}

void ProgressTimer::setBarChangeRate(const Vec2& rate) {
    clampedFraction(rate.x, _barChangeRate.x);
    clampedFraction(rate.y, _barChangeRate.y);
    rebuild();
}

void ProgressTimer::setReverseDirection(bool reverse) {
    _reverseDirection = reverse;
    rebuild();
}

Rect ProgressTimer::getBarFraction() const {
    const float alpha = _percentage / 100.0f;
    const Vec2 mid = _reverseDirection ? Vec2{1.0f - _midpoint.x, 1.0f - _midpoint.y} : _midpoint;
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    // At 25 % with midpoint (0, 0.5) and rate (1, 0) the extents are 0.25 and 1, so the result is
    // (0, 0, 0.25, 1). Reversed, the midpoint is (1, 0.5) and x starts at 0.75.
    barSpan(mid.x, (1.0f - _barChangeRate.x) + _barChangeRate.x * alpha, minX, maxX);
    barSpan(mid.y, (1.0f - _barChangeRate.y) + _barChangeRate.y * alpha, minY, maxY);
    return {minX, minY, maxX - minX, maxY - minY};
}

Vertex ProgressTimer::vertexAt(const Vec2& f) const {
    // Interpolates along the bottom and top edges by `f.x`, then between them by `f.y`. The colour
    // is a placeholder until `recolour` sets it.
    const QuadVertices& quad = _sprite->getQuad();
    const Vec2 bottom = quad.bl.position.lerp(quad.br.position, f.x);
    const Vec2 top = quad.tl.position.lerp(quad.tr.position, f.x);
    const Vec2 bottomUv = quad.bl.texCoord.lerp(quad.br.texCoord, f.x);
    const Vec2 topUv = quad.tl.texCoord.lerp(quad.tr.texCoord, f.x);
    return {bottom.lerp(top, f.y), Color4B{}, bottomUv.lerp(topUv, f.y)};
}

void ProgressTimer::rebuild() {
    _vertices.clear();
    _indices.clear();
    // `vertexAt` and `recolour` dereference the sprite, so nothing below may run without one.
    if (!_sprite) return;
    if (_type == Type::Bar) {
        buildBar();
    } else {
        buildRadial();
    }
    recolour();
}

void ProgressTimer::buildBar() {
    const Rect f = getBarFraction();
    // At 0 % an axis with rate 1 has no length and the lists stay empty; with both rates 0 the
    // whole quad shows at every percentage.
    if (f.size.width <= 0.0f || f.size.height <= 0.0f) return;
    _vertices = {vertexAt({f.getMinX(), f.getMinY()}), vertexAt({f.getMaxX(), f.getMinY()}),
                 vertexAt({f.getMinX(), f.getMaxY()}), vertexAt({f.getMaxX(), f.getMaxY()})};
    _indices = {0, 1, 2, 1, 3, 2};
}

// The fan joins the centre to the edge point straight up, the corners the sweep has passed and the
// edge point where it ends. At 25 % around (0.5, 0.5) the outer points are (0.5, 1), (1, 1) and
// (1, 0.5), which makes two triangles.
void ProgressTimer::buildRadial() {
    if (_percentage <= 0.0f) return;
    constexpr float kFullTurn = 2.0f * kPi;
    const float sweep = _percentage / 100.0f * kFullTurn;
    const float side = _reverseDirection ? -1.0f : 1.0f;  // x of "clockwise" directions
    const Vec2 centre = _midpoint;

    // Where a ray from the centre, `angle` clockwise (or counter-clockwise) from up, leaves
    // the unit square.
    const auto boundaryAt = [&](float angle) {
        const Vec2 d{side * std::sin(angle), std::cos(angle)};
        // The nearest side the ray heads for is where it leaves. Components near zero are skipped,
        // as at 100 %, where the sine of a full turn is a tiny rounding remainder instead of 0.
        float t = std::numeric_limits<float>::max();
        constexpr float kEpsilon = 1e-6f;
        if (d.x > kEpsilon) t = std::min(t, (1.0f - centre.x) / d.x);
        if (d.x < -kEpsilon) t = std::min(t, -centre.x / d.x);
        if (d.y > kEpsilon) t = std::min(t, (1.0f - centre.y) / d.y);
        if (d.y < -kEpsilon) t = std::min(t, -centre.y / d.y);
        return Vec2{std::clamp(centre.x + d.x * t, 0.0f, 1.0f),
                    std::clamp(centre.y + d.y * t, 0.0f, 1.0f)};
    };

    struct Corner {
        float angle;
        Vec2 point;
    };
    std::array<Corner, 4> corners{};
    size_t cornerCount = 0;
    for (const Vec2 corner : {Vec2{0, 0}, Vec2{1, 0}, Vec2{0, 1}, Vec2{1, 1}}) {
        const Vec2 d = corner - centre;
        if (d == Vec2{}) continue;  // the centre sits on this corner
        // With x as the first argument, 0 points up and angles grow clockwise: from the middle,
        // corner (1, 1) is at pi/4 and (0, 1) at -pi/4, which becomes 7pi/4.
        float angle = std::atan2(side * d.x, d.y);
        if (angle < 0.0f) angle += kFullTurn;
        // Strict at both ends, because `boundaryAt` already supplies a corner that lies exactly at
        // the start or end of the sweep.
        if (angle > 0.0f && angle < sweep) corners[cornerCount++] = {angle, corner};
    }
    // At most four entries: an insertion sort (std::sort trips a false array-bounds warning
    // of GCC 12 at -O2 on a partly filled std::array).
    for (size_t i = 1; i < cornerCount; ++i) {
        for (size_t j = i; j > 0 && corners[j].angle < corners[j - 1].angle; --j) {
            std::swap(corners[j], corners[j - 1]);
        }
    }

    _vertices.push_back(vertexAt(centre));
    _vertices.push_back(vertexAt(boundaryAt(0.0f)));
    for (size_t i = 0; i < cornerCount; ++i) _vertices.push_back(vertexAt(corners[i].point));
    _vertices.push_back(vertexAt(boundaryAt(sweep)));
    for (size_t i = 1; i + 1 < _vertices.size(); ++i) {
        _indices.insert(_indices.end(),
                        {0, static_cast<uint16_t>(i), static_cast<uint16_t>(i + 1)});
    }
}

void ProgressTimer::recolour() {
    const Color3B spriteColor = _sprite->getDisplayedColor();
    const Color3B ownColor = getDisplayedColor();
    const uint8_t alpha = multiply(_sprite->getDisplayedOpacity(), getDisplayedOpacity());
    Color4B color{multiply(spriteColor.r, ownColor.r), multiply(spriteColor.g, ownColor.g),
                  multiply(spriteColor.b, ownColor.b), alpha};
    const Texture2D* texture = _sprite->getTexture();
    // With premultiplied texels the tint must carry the alpha too: white at opacity 128 becomes
    // (128, 128, 128, 128).
    if (texture && texture->hasPremultipliedAlpha()) {
        color = {multiply(color.r, alpha), multiply(color.g, alpha), multiply(color.b, alpha),
                 alpha};
    }
    for (Vertex& vertex : _vertices) vertex.color = color;
}

void ProgressTimer::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    // The sprite may have changed its frame or colour since: the geometry is a handful of
    // vertices, so it is simply made again.
    rebuild();
    if (_indices.empty()) return;
    // `_vertices` must stay in node space for `getVertices`, so the transform is applied to a
    // copy.
    _worldVertices = _vertices;
    for (Vertex& vertex : _worldVertices) vertex.position = nodeToWorld.apply(vertex.position);
    renderer.addTriangles(_sprite->getTexture(), _sprite->getBlendFunc(), _worldVertices.data(),
                          _worldVertices.size(), _indices.data(), _indices.size());
}

}  // namespace engine
