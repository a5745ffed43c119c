#pragma once
// A renderer that keeps what it is given, for checking the geometry the drawing nodes
// queue, and small helpers shared by the drawing tests.

#include <cstdint>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/render/Renderer.h"

namespace drawtest {

/// Keeps every vertex and index handed to it (indices relative to the batch, as queued).
class KeepingRenderer : public engine::Renderer {
public:
    KeepingRenderer() : Renderer(/*keepsGeometry=*/true) {}

    void begin() { beginFrame({engine::Rect(0, 0, 568, 320), 1136, 640, engine::Color4F{}}); }
    const VertexList& vertices() const { return _vertices; }
    const std::vector<uint16_t>& indices() const { return _indices; }
    size_t batchCount() const { return _batches.size(); }
    /// The texture of the first batch.
    const engine::Texture2D* firstTexture() const {
        return _batches.empty() ? nullptr : _batches[0].texture;
    }
    engine::BlendFunc firstBlend() const {
        return _batches.empty() ? engine::BlendFunc{} : _batches[0].blend;
    }
};

inline void drain() {
    engine::AutoreleasePool::getInstance().clear();
}

/// Area covered by a triangle list (each triangle counted on its own).
inline float triangleArea(const std::vector<engine::Vertex>& vertices,
                          const std::vector<uint16_t>& indices) {
    float area = 0.0f;
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const engine::Vec2 a = vertices[indices[i]].position;
        const engine::Vec2 b = vertices[indices[i + 1]].position;
        const engine::Vec2 c = vertices[indices[i + 2]].position;
        const float doubled = (b - a).cross(c - a);
        area += (doubled < 0 ? -doubled : doubled) * 0.5f;
    }
    return area;
}

}  // namespace drawtest
