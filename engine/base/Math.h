#pragma once
// Value math types of the engine. Units are design points; the origin is bottom-left with
// y up. Angles given to nodes are degrees, clockwise positive; the functions here that take
// radians say so.

#include <cmath>

namespace engine {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float degreesToRadians(float degrees) {
    return degrees * (kPi / 180.0f);
}
inline constexpr float radiansToDegrees(float radians) {
    return radians * (180.0f / kPi);
}

/// std::fmin and std::fmax with the same results, NaN rules included (a NaN argument yields
/// the other one; of equal values the second), inline: the library versions are calls,
/// which the boxes of every node test of a frame pay many times over.
inline constexpr float minOf(float a, float b) {
    return (a < b || b != b) ? a : b;
}
inline constexpr float maxOf(float a, float b) {
    return (a > b || b != b) ? a : b;
}

/// std::lround with the same result for every float, inline: the library call costs a few
/// dozen instructions, and a streak rounds three colour channels and an alpha per point.
inline long roundHalfAway(float value) {
    // In double, value + 0.5 is exact for |value| < 2^31 (a float has 24 significant bits,
    // and tinier values cannot round up to the next integer), so truncating it rounds half
    // away from zero as lround does. NaN, infinities and huge values take the library path.
    constexpr float kExactBelow = 2147483648.0f;
    if (value >= 0.0f && value < kExactBelow)
        return static_cast<long>(static_cast<double>(value) + 0.5);
    if (value < 0.0f && value > -kExactBelow)
        return -static_cast<long>(0.5 - static_cast<double>(value));
    return std::lround(value);
}

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float xValue, float yValue) : x(xValue), y(yValue) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr Vec2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    constexpr bool operator==(const Vec2&) const = default;

    constexpr float dot(Vec2 o) const { return x * o.x + y * o.y; }
    /// z of the 3D cross product: positive when `o` is counter-clockwise from this vector.
    constexpr float cross(Vec2 o) const { return x * o.y - y * o.x; }
    constexpr float lengthSquared() const { return x * x + y * y; }
    float length() const { return std::sqrt(lengthSquared()); }
    float distance(Vec2 o) const { return (*this - o).length(); }
    constexpr float distanceSquared(Vec2 o) const { return (*this - o).lengthSquared(); }
    /// Unit vector in the same direction; the zero vector stays zero (never NaN).
    Vec2 getNormalized() const {
        const float len = length();
        return len > 0.0f ? Vec2{x / len, y / len} : Vec2{};
    }
    void normalize() { *this = getNormalized(); }
    /// Angle from the +x axis in radians, counter-clockwise, in (-pi, pi].
    float getAngle() const { return std::atan2(y, x); }
    /// Counter-clockwise rotation by `radians` about the origin.
    Vec2 rotateByRadians(float radians) const {
        const float c = std::cos(radians), s = std::sin(radians);
        return {x * c - y * s, x * s + y * c};
    }
    constexpr Vec2 lerp(Vec2 to, float t) const { return *this + (to - *this) * t; }
    constexpr Vec2 getPerp() const { return {-y, x}; }
    bool fuzzyEquals(Vec2 o, float epsilon) const {
        return std::fabs(x - o.x) <= epsilon && std::fabs(y - o.y) <= epsilon;
    }
    bool isFinite() const { return std::isfinite(x) && std::isfinite(y); }

    static constexpr Vec2 zero() { return {}; }
};

constexpr Vec2 operator*(float s, Vec2 v) {
    return v * s;
}

struct Size {
    float width = 0.0f;
    float height = 0.0f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr Size operator*(float s) const { return {width * s, height * s}; }
    constexpr Size operator/(float s) const { return {width / s, height / s}; }
    constexpr bool operator==(const Size&) const = default;
    constexpr Vec2 toVec2() const { return {width, height}; }
};

struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}
    constexpr bool operator==(const Rect&) const = default;

    constexpr float getMinX() const { return origin.x; }
    constexpr float getMaxX() const { return origin.x + size.width; }
    constexpr float getMidX() const { return origin.x + size.width * 0.5f; }
    constexpr float getMinY() const { return origin.y; }
    constexpr float getMaxY() const { return origin.y + size.height; }
    constexpr float getMidY() const { return origin.y + size.height * 0.5f; }

    /// Edges count as inside.
    constexpr bool containsPoint(Vec2 p) const {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    /// Touching edges count as intersecting.
    constexpr bool intersectsRect(const Rect& o) const {
        return !(getMaxX() < o.getMinX() || o.getMaxX() < getMinX() || getMaxY() < o.getMinY() ||
                 o.getMaxY() < getMinY());
    }
    /// Smallest rectangle holding both.
    Rect unionWithRect(const Rect& o) const {
        const float minX = std::fmin(getMinX(), o.getMinX());
        const float minY = std::fmin(getMinY(), o.getMinY());
        const float maxX = std::fmax(getMaxX(), o.getMaxX());
        const float maxY = std::fmax(getMaxY(), o.getMaxY());
        return {minX, minY, maxX - minX, maxY - minY};
    }
};

/// 2D affine transform mapping (x, y) to (a*x + c*y + tx, b*x + d*y + ty).
struct AffineTransform {
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;

    static constexpr AffineTransform identity() { return {}; }
    static constexpr AffineTransform translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static constexpr AffineTransform scaling(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    /// Counter-clockwise rotation by `radians`.
    static AffineTransform rotation(float radians) {
        const float cs = std::cos(radians), sn = std::sin(radians);
        return {cs, sn, -sn, cs, 0, 0};
    }

    constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    /// Applies only the linear part (for directions).
    constexpr Vec2 applyToVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    /// Axis-aligned box of the transformed rectangle.
    Rect apply(const Rect& r) const;

    /// `then(other)` first applies this transform, then `other`.
    constexpr AffineTransform then(const AffineTransform& o) const {
        return {a * o.a + b * o.c, a * o.b + b * o.d,          c * o.a + d * o.c,
                c * o.b + d * o.d, tx * o.a + ty * o.c + o.tx, tx * o.b + ty * o.d + o.ty};
    }
    /// Inverse; a singular transform (a zero scale) yields the identity instead of infinities.
    AffineTransform inverted() const;
    constexpr bool operator==(const AffineTransform&) const = default;
};

inline Rect AffineTransform::apply(const Rect& r) const {
    const Vec2 p0 = apply(Vec2{r.getMinX(), r.getMinY()});
    const Vec2 p1 = apply(Vec2{r.getMaxX(), r.getMinY()});
    const Vec2 p2 = apply(Vec2{r.getMinX(), r.getMaxY()});
    const Vec2 p3 = apply(Vec2{r.getMaxX(), r.getMaxY()});
    const float minX = minOf(minOf(p0.x, p1.x), minOf(p2.x, p3.x));
    const float maxX = maxOf(maxOf(p0.x, p1.x), maxOf(p2.x, p3.x));
    const float minY = minOf(minOf(p0.y, p1.y), minOf(p2.y, p3.y));
    const float maxY = maxOf(maxOf(p0.y, p1.y), maxOf(p2.y, p3.y));
    return {minX, minY, maxX - minX, maxY - minY};
}

inline AffineTransform AffineTransform::inverted() const {
    const float det = a * d - b * c;
    if (det == 0.0f || !std::isfinite(det)) return identity();
    const float inv = 1.0f / det;
    return {d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
}

inline float clampf(float value, float low, float high) {
    return value < low ? low : (value > high ? high : value);
}

}  // namespace engine
