/*
 * Turns segments, dots and polygons into coloured triangles that are stored once and sent to the
 * renderer on each draw. A shape method checks its input, reserves room with beginShape, then
 * appends vertices and indices; discs and end caps go through addFan. Storage is split into chunks
 * because indices are 16-bit, and each index counts from the start of its chunk. Drawing writes
 * transformed copies into a scratch buffer, leaving the stored shapes untouched, and makes one
 * renderer call per chunk.
 */
#include "engine/draw/DrawNode.h"

#include <cmath>
#include <new>

#include "engine/base/Log.h"

namespace engine {
namespace {

constexpr const char* kTag = "drawnode";

uint8_t toByte(float component) {
    // NaN fails both tests and lands on 0.
    if (!(component > 0.0f)) return 0;
    if (component >= 1.0f) return 255;
    // Rounds to nearest: 0.5 becomes 127.5 and is stored as 128.
    return static_cast<uint8_t>(std::lround(component * 255.0f));
}

Color4B toBytes(const Color4F& color) {
    return {toByte(color.r), toByte(color.g), toByte(color.b), toByte(color.a)};
}

bool isFinite(float value) {
    return std::isfinite(value);
}

}  // namespace

DrawNode* DrawNode::create() {
    auto* node = new (std::nothrow) DrawNode();
    return createdOrNull(node, node && node->init());
}

// Must come before addVertex and addTriangle for a shape, because both write to the last chunk.
bool DrawNode::beginShape(size_t vertexCount, uint16_t& base) {
    if (vertexCount > Renderer::kMaxBatchVertices) {
        QV_LOGW(kTag, "shape of %zu vertices refused (at most %zu)", vertexCount,
                Renderer::kMaxBatchVertices);
        return false;
    }
    // A shape is kept whole within one chunk. With a limit of 65,536 and 65,530 vertices in use, a
    // dot's 18 vertices would not fit, so a new chunk starts at the current ends of both arrays.
    if (_chunks.empty() || _chunks.back().vertexCount + vertexCount > Renderer::kMaxBatchVertices) {
        _chunks.push_back({_vertices.size(), 0, _indices.size(), 0});
    }
    // Fits in 16 bits because the shape's own vertices still have to fit after it.
    base = static_cast<uint16_t>(_chunks.back().vertexCount);
    return true;
}

void DrawNode::addVertex(const Vec2& position, const Color4B& color) {
    _vertices.push_back({position, color, Vec2{}});
    ++_chunks.back().vertexCount;
}

// The corners a, b and c count from the shape's first vertex; base shifts them to the chunk's
// numbering.
void DrawNode::addTriangle(uint16_t base, uint16_t a, uint16_t b, uint16_t c) {
    _indices.push_back(static_cast<uint16_t>(base + a));
    _indices.push_back(static_cast<uint16_t>(base + b));
    _indices.push_back(static_cast<uint16_t>(base + c));
    _chunks.back().indexCount += 3;
}

void DrawNode::addFan(const Vec2& center, float radius, float startRadians, float sweepRadians,
                      int segments, const Color4B& color) {
    uint16_t base = 0;
    // One centre plus segments + 1 rim points: a dot of 16 segments takes 18 vertices, the last
    // rim point closing the circle on the first.
    if (!beginShape(static_cast<size_t>(segments) + 2, base)) return;
    addVertex(center, color);
    for (int i = 0; i <= segments; ++i) {
        const float angle =
            startRadians + sweepRadians * static_cast<float>(i) / static_cast<float>(segments);
        addVertex(center + Vec2{std::cos(angle), std::sin(angle)} * radius, color);
    }
    for (int i = 0; i < segments; ++i) {
        addTriangle(base, 0, static_cast<uint16_t>(i + 1), static_cast<uint16_t>(i + 2));
    }
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
    if (!from.isFinite() || !to.isFinite() || !isFinite(radius) || radius <= 0.0f) return;
    const Vec2 delta = to - from;
    const float length = delta.length();
    if (!isFinite(length)) return;  // finite ends can still be too far apart for a float
    // A zero length has no direction, and the division below would produce NaN.
    if (length == 0.0f) {
        drawDot(from, radius, color);
        return;
    }
    const Color4B bytes = toBytes(color);
    // From (0,0) to (10,0) with radius 2 the side is (0,2), so the body's corners are (0,2),
    // (0,-2), (10,-2) and (10,2).
    const Vec2 side = (delta / length).getPerp() * radius;
    uint16_t base = 0;
    if (!beginShape(4, base)) return;
    addVertex(from + side, bytes);
    addVertex(from - side, bytes);
    addVertex(to - side, bytes);
    addVertex(to + side, bytes);
    addTriangle(base, 0, 1, 2);
    addTriangle(base, 0, 2, 3);
    // Half-discs from the left side round each end: backwards at `from`, forwards at `to`.
    const float sideAngle = side.getAngle();
    // Each cap reserves its own room, so it may land in a later chunk than the body.
    addFan(from, radius, sideAngle, kPi, kCapSegments, bytes);
    addFan(to, radius, sideAngle, -kPi, kCapSegments, bytes);
}

void DrawNode::drawDot(const Vec2& center, float radius, const Color4F& color) {
    if (!center.isFinite() || !isFinite(radius) || radius <= 0.0f) return;
    addFan(center, radius, 0.0f, 2.0f * kPi, kDotSegments, toBytes(color));
}

void DrawNode::drawPolygon(const Vec2* points, size_t count, const Color4F& fillColor,
                           float borderWidth, const Color4F& borderColor) {
    if (points == nullptr || count < 3) return;
    // All points are checked before anything is stored, so one bad point leaves the node
    // unchanged.
    for (size_t i = 0; i < count; ++i) {
        if (!points[i].isFinite()) return;
    }
    const Color4B fill = toBytes(fillColor);
    // A fully transparent fill adds no triangles, but the border is still drawn.
    if (fill.a > 0) {
        uint16_t base = 0;
        if (!beginShape(count, base)) return;
        for (size_t i = 0; i < count; ++i) addVertex(points[i], fill);
        // Four points give the triangles (0,1,2) and (0,2,3), which cover the shape only if it is
        // convex.
        for (size_t i = 1; i + 1 < count; ++i) {
            addTriangle(base, 0, static_cast<uint16_t>(i), static_cast<uint16_t>(i + 1));
        }
    }
    if (isFinite(borderWidth) && borderWidth > 0.0f) {
        for (size_t i = 0; i < count; ++i) {
            // The modulo joins the last point back to the first.
            drawSegment(points[i], points[(i + 1) % count], borderWidth * 0.5f, borderColor);
        }
    }
}

void DrawNode::drawSolidPoly(const Vec2* points, size_t count, const Color4F& color) {
    drawPolygon(points, count, color, 0.0f, Color4F{});
}

// The three arrays must be emptied together, since chunks hold offsets into the other two.
void DrawNode::clear() {
    _vertices.clear();
    _indices.clear();
    _chunks.clear();
}

void DrawNode::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    if (_indices.empty()) return;
    _worldVertices.resize(_vertices.size());
    const unsigned opacity = getDisplayedOpacity();
    for (size_t i = 0; i < _vertices.size(); ++i) {
        Vertex vertex = _vertices[i];
        vertex.position = nodeToWorld.apply(vertex.position);
        // Adding 127 rounds to nearest: alpha 100 at opacity 129 gives 13027 / 255 = 51, where
        // plain division would give 50. Opacity 255 leaves alpha as it was.
        vertex.color.a = static_cast<uint8_t>((vertex.color.a * opacity + 127u) / 255u);
        _worldVertices[i] = vertex;
    }
    for (const Chunk& chunk : _chunks) {
        // The vertex pointer moves to the chunk's start because its indices count from there.
        renderer.addTriangles(nullptr, _blend, _worldVertices.data() + chunk.firstVertex,
                              chunk.vertexCount, _indices.data() + chunk.firstIndex,
                              chunk.indexCount);
    }
}

}  // namespace engine
