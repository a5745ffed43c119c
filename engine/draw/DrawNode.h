#pragma once
// A node that draws vector shapes in solid colours: segments with round ends, dots and
// filled polygons. Shapes accumulate until `clear`; they are kept in the node's own space
// and go to the renderer as triangle lists through its solid-colour program, so a node
// full of shapes costs one batch (per 65,536 vertices) and nothing per frame but the
// transform of its vertices.
//
// Colours are straight alpha (Color4F components 0..1, clamped; NaN counts as 0); the
// node's displayed opacity multiplies every shape's alpha. Input that is not finite
// (NaN or infinite points, radii, widths) adds nothing, so it can never reach a vertex.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Math.h"
#include "engine/core/Node.h"
#include "engine/render/Renderer.h"

namespace engine {

class DrawNode : public Node {
public:
    /// Triangles in each half-disc that rounds a segment's end.
    static constexpr int kCapSegments = 8;
    /// Triangles of a dot (a full disc).
    static constexpr int kDotSegments = 16;

    /// An empty node. Autoreleased.
    static DrawNode* create();

    /// A segment from `from` to `to`, `radius` thick on each side, with half-disc ends: 2 +
    /// 2 * kCapSegments triangles. A segment of zero length is a dot of `radius`. Radius
    /// <= 0 draws nothing.
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    /// A filled disc of kDotSegments triangles. Radius <= 0 draws nothing.
    void drawDot(const Vec2& center, float radius, const Color4F& color);
    /// A convex polygon filled as a fan from its first vertex (count - 2 triangles), then,
    /// when `borderWidth` > 0, each edge as a segment `borderWidth` thick centred on the
    /// edge (radius borderWidth / 2). Fewer than 3 points draw nothing.
    void drawPolygon(const Vec2* points, size_t count, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor);
    /// `drawPolygon` without a border.
    void drawSolidPoly(const Vec2* points, size_t count, const Color4F& color);
    /// Removes every shape.
    void clear();

    /// Blend function of the shapes; default straight alpha.
    void setBlendFunc(const BlendFunc& blend) { _blend = blend; }
    const BlendFunc& getBlendFunc() const { return _blend; }

    /// Geometry in the node's own space, as it will be drawn (tests, tools).
    const std::vector<Vertex>& getVertices() const { return _vertices; }
    const std::vector<uint16_t>& getIndices() const { return _indices; }
    size_t getTriangleCount() const { return _indices.size() / 3; }
    bool isEmpty() const { return _indices.empty(); }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    DrawNode() = default;

private:
    /// A run of vertices small enough for 16-bit indices; indices are relative to `firstVertex`.
    struct Chunk {
        size_t firstVertex = 0;
        size_t vertexCount = 0;
        size_t firstIndex = 0;
        size_t indexCount = 0;
    };

    /// Opens room for a shape of `vertexCount` vertices and returns the index its first
    /// vertex will have inside the current chunk; false when the shape can never fit.
    bool beginShape(size_t vertexCount, uint16_t& base);
    void addVertex(const Vec2& position, const Color4B& color);
    void addTriangle(uint16_t base, uint16_t a, uint16_t b, uint16_t c);
    /// A fan of `segments` triangles around `center` from angle `start` over `sweep` radians.
    void addFan(const Vec2& center, float radius, float startRadians, float sweepRadians,
                int segments, const Color4B& color);

    std::vector<Vertex> _vertices;
    std::vector<uint16_t> _indices;
    std::vector<Chunk> _chunks;
    std::vector<Vertex> _worldVertices;  // reused every frame
    BlendFunc _blend = BlendFunc::alphaNonPremultiplied();
};

}  // namespace engine
