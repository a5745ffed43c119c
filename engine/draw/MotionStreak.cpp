/*
 * Lays a trail of ageing points behind a moving node and draws it as a textured strip. Each update
 * shortens the points' lives, drops the spent ones, decides whether the head has moved far enough
 * for a new point and, outside fast mode, recomputes the strip's edges; draw then makes two
 * vertices from each point. The list runs from oldest to newest, which both the dropping and the
 * texture coordinate rely on. The last position laid is kept outside the list, so it outlives the
 * point itself.
 */
#include "engine/draw/MotionStreak.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/base/Log.h"
#include "engine/base/Math.h"
#include "engine/render/TextureCache.h"

namespace engine {
namespace {

constexpr const char* kTag = "motionstreak";
// A sharp bend would push a mitred edge far out; beyond twice the half width it is cut.
constexpr float kMinMiterCosine = 0.5f;

// Callers pass a factor between 0 and 1, so the result stays within a byte.
uint8_t scaled(uint8_t value, float factor) {
    return static_cast<uint8_t>(roundHalfAway(static_cast<float>(value) * factor));
}

}  // namespace

MotionStreak* MotionStreak::create(float fadeSeconds, float minSegment, float strokeWidth,
                                   const Color3B& color, const std::string& textureFile) {
    Texture2D* texture = TextureCache::getInstance()->addImage(textureFile);
    if (texture == nullptr) return nullptr;  // the cache has named the file
    return create(fadeSeconds, minSegment, strokeWidth, color, texture);
}

MotionStreak* MotionStreak::create(float fadeSeconds, float minSegment, float strokeWidth,
                                   const Color3B& color, Texture2D* texture) {
    auto* streak = new (std::nothrow) MotionStreak();
    return createdOrNull(streak, streak && streak->initWithFade(fadeSeconds, minSegment,
                                                                strokeWidth, color, texture));
}

bool MotionStreak::initWithFade(float fadeSeconds, float minSegment, float strokeWidth,
                                const Color3B& color, Texture2D* texture) {
    // The fade time must be above zero because update divides by it.
    const bool valid = std::isfinite(fadeSeconds) && fadeSeconds > 0.0f &&
                       std::isfinite(minSegment) && minSegment >= 0.0f &&
                       std::isfinite(strokeWidth) && strokeWidth > 0.0f;
    if (!valid) {
        QV_LOGE(kTag, "refused: fade %g s, minimum segment %g, stroke width %g", fadeSeconds,
                minSegment, strokeWidth);
        return false;
    }
    if (!init()) return false;
    _fadeSeconds = fadeSeconds;
    _minSegment = minSegment;
    _strokeWidth = strokeWidth;
    setColor(color);
    setTexture(texture);
    // Remembers where the streak was created, so that its first move away starts the trail.
    _waitingFrom = getPosition();
    scheduleUpdate();
    return true;
}

void MotionStreak::setStartingPositionInitialized(bool initialized) {
    _startingPositionInitialized = initialized;
    // Makes the current position the one to leave. Points already laid stay; reset removes those.
    if (!initialized) _waitingFrom = getPosition();
}

void MotionStreak::reset() {
    _points.clear();
    // Makes the next append independent of distance. The starting-position flag is untouched, so a
    // trail still waiting for its first move goes on waiting.
    _hasLastAppended = false;
}

void MotionStreak::setTexture(Texture2D* texture) {
    _texture = texture;
    // Replaces any blend function set earlier, so a custom one has to be set after the texture.
    // Draw reads this blend to decide whether to premultiply the colours.
    _blend = !texture || texture->hasPremultipliedAlpha() ? BlendFunc::alphaPremultiplied()
                                                          : BlendFunc::alphaNonPremultiplied();
}

void MotionStreak::update(float dt) {
    // A NaN, infinite or negative dt counts as no time, so lives cannot grow or turn into NaN, and
    // the head is still examined.
    const float step = std::isfinite(dt) && dt > 0.0f ? dt : 0.0f;
    // With a fade of 0.5 s, a step of 0.1 s takes 0.2 from each life.
    const float spent = step / _fadeSeconds;
    for (Point& point : _points) point.life -= spent;
    // Older points always have less life left, so the spent ones are at the front.
    const auto firstAlive =
        std::find_if(_points.begin(), _points.end(), [](const Point& p) { return p.life > 0.0f; });
    // Removes the run before the first live point, or the whole list when none is alive.
    _points.erase(_points.begin(), firstAlive);

    const Vec2 head = getPosition();
    // Ageing is already done, so an unusable position stops new points but not the fade.
    if (!head.isFinite()) return;
    if (!_startingPositionInitialized) {
        if (head == _waitingFrom) return;
        _startingPositionInitialized = true;
    }
    // Measured from the last point laid, even once it has faded: a head that stands
    // still lets its trail fade away instead of laying a new point there.
    if (!_hasLastAppended) {
        appendPoint(head);
    } else {
        const float distance = head.distance(_lastAppended);
        // The test against zero matters when the minimum segment is 0: a still head would
        // otherwise add a point without direction on every update.
        if (distance > 0.0f && distance >= _minSegment) appendPoint(head);
    }
    // Done for the whole trail because a new point changes the bend at the one before it.
    if (!_fastMode) recomputeEdges();
}

void MotionStreak::edgesSquareTo(Point& point, const Vec2& direction) const {
    const Vec2 side = direction.getPerp() * (_strokeWidth * 0.5f);
    point.left = point.position + side;
    point.right = point.position - side;
}

void MotionStreak::appendPoint(const Vec2& position) {
    // Dropping the oldest at 4096 points caps the strip at 8192 vertices, well within 16-bit
    // indices.
    if (_points.size() == kMaxPoints) _points.erase(_points.begin());
    _lastAppended = position;
    _hasLastAppended = true;
    Point point;
    point.position = position;
    // A lone point has no direction, so both edges sit on it until a second point arrives.
    point.left = point.right = position;
    if (!_points.empty()) {
        const Vec2 direction = (position - _points.back().position).getNormalized();
        edgesSquareTo(point, direction);
        // The first point has no direction of its own until the second arrives.
        if (_points.size() == 1) edgesSquareTo(_points.back(), direction);
    }
    _points.push_back(point);
}

void MotionStreak::recomputeEdges() {
    const size_t count = _points.size();
    if (count < 2) return;
    for (size_t i = 0; i < count; ++i) {
        // The first point has no incoming direction and the last no outgoing one. A zero vector
        // stands in, so the sum below is just the other direction.
        const Vec2 in =
            i > 0 ? (_points[i].position - _points[i - 1].position).getNormalized() : Vec2{};
        const Vec2 out = i + 1 < count
                             ? (_points[i + 1].position - _points[i].position).getNormalized()
                             : Vec2{};
        Vec2 tangent = (in + out).getNormalized();
        const Vec2 reference = i > 0 ? in : out;
        if (tangent == Vec2{}) tangent = reference;  // the trail doubles back on itself
        // The cosine of half the turn. At a right angle it is about 0.707, so a stroke 10 wide
        // gets edges 5 / 0.707 = 7.07 from the point, keeping the strip's width along both
        // segments. Turns beyond 120 degrees are held at 0.5, an offset of 10.
        const float cosine = std::max(tangent.getPerp().dot(reference.getPerp()), kMinMiterCosine);
        const Vec2 side = tangent.getPerp() * (_strokeWidth * 0.5f / cosine);
        _points[i].left = _points[i].position + side;
        _points[i].right = _points[i].position - side;
    }
}

void MotionStreak::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    const size_t count = _points.size();
    // Two points are the least that form a strip, and this also keeps count - 1 above zero in the
    // division for v.
    if (count < 2) return;
    // The points are in the parent's space: undo this node's own transform.
    const AffineTransform parentToWorld = getParentToNodeTransform().then(nodeToWorld);
    const Color3B color = getDisplayedColor();
    const float opacity = static_cast<float>(getDisplayedOpacity()) / 255.0f;
    // Taken from the blend function in force, not from the texture, so the colours suit a blend
    // set by the caller.
    const bool premultiply = _blend.src == BlendFunc::kOne;

    _vertices.resize(count * 2);
    for (size_t i = 0; i < count; ++i) {
        const Point& point = _points[i];
        const float alpha = std::clamp(point.life, 0.0f, 1.0f) * opacity;
        // At alpha 0.5 a red of 200 is written as 100 when premultiplied and stays 200 otherwise.
        const float tint = premultiply ? alpha : 1.0f;
        const Color4B vertexColor{scaled(color.r, tint), scaled(color.g, tint),
                                  scaled(color.b, tint),
                                  static_cast<uint8_t>(roundHalfAway(alpha * 255.0f))};
        const float v = static_cast<float>(i) / static_cast<float>(count - 1);
        _vertices[i * 2] = {parentToWorld.apply(point.left), vertexColor, Vec2{0.0f, v}};
        _vertices[i * 2 + 1] = {parentToWorld.apply(point.right), vertexColor, Vec2{1.0f, v}};
    }
    _indices.clear();
    for (size_t i = 0; i + 1 < count; ++i) {
        // Point i owns vertices 2i (left) and 2i + 1 (right). The first pair of points gives
        // triangles (0,1,2) and (1,3,2), which share the diagonal from 1 to 2.
        const auto left = static_cast<uint16_t>(i * 2);
        const uint16_t indices[] = {left,
                                    static_cast<uint16_t>(left + 1),
                                    static_cast<uint16_t>(left + 2),
                                    static_cast<uint16_t>(left + 1),
                                    static_cast<uint16_t>(left + 3),
                                    static_cast<uint16_t>(left + 2)};
        _indices.insert(_indices.end(), std::begin(indices), std::end(indices));
    }
    renderer.addTriangles(_texture.get(), _blend, _vertices.data(), _vertices.size(),
                          _indices.data(), _indices.size());
}

}  // namespace engine
