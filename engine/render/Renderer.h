#pragma once
// The renderer takes draw commands while the director visits the scene, batches them and
// sends them to a backend: OpenGL ES 2.0, or the null backend that only counts.
//
// Coordinates handed to the renderer are world points (design points after every node
// transform). `beginFrame` fixes the orthographic projection of the visible rectangle.

#include <cstddef>
#include <cstdint>

#include "engine/base/Color.h"
#include "engine/base/Math.h"

namespace engine {

class Texture2D;

/// Blend factors with GL's numeric values, so that the GL backend passes them through.
struct BlendFunc {
    uint32_t src = 1;       // GL_ONE
    uint32_t dst = 0x0303;  // GL_ONE_MINUS_SRC_ALPHA
    constexpr bool operator==(const BlendFunc&) const = default;

    /// For textures with premultiplied alpha (every texture the engine loads).
    static constexpr BlendFunc alphaPremultiplied() { return {1, 0x0303}; }
    /// For straight-alpha colours (colour layers, vector drawing).
    static constexpr BlendFunc alphaNonPremultiplied() { return {0x0302, 0x0303}; }
    static constexpr BlendFunc additive() { return {0x0302, 1}; }
    static constexpr BlendFunc disabled() { return {1, 0}; }
};

/// One vertex: world position in points, colour, texture coordinate (0..1).
struct Vertex {
    Vec2 position;
    Color4B color;
    Vec2 texCoord;
};

/// Four vertices in the order bottom-left, bottom-right, top-left, top-right.
struct QuadVertices {
    Vertex bl, br, tl, tr;
};

/// What one frame cost; read by tests and the display-stats overlay.
struct RenderStats {
    uint32_t drawCalls = 0;
    uint32_t quads = 0;
    uint32_t triangles = 0;
    uint32_t customCommands = 0;
};

/// Per-frame setup handed to `beginFrame`.
struct FrameInfo {
    Rect visibleRect;          ///< the design-point rectangle shown in the window
    int framebufferWidth = 0;  ///< pixels
    int framebufferHeight = 0;
    Color4F clearColor{0, 0, 0, 1};
};

class Renderer {
public:
    virtual ~Renderer() = default;

    virtual void beginFrame(const FrameInfo& frame) = 0;
    /// Draws everything queued since `beginFrame` and presents nothing (the shell swaps).
    virtual void endFrame() = 0;

    /// Queues a textured quad; consecutive quads with the same texture and blend function go
    /// into one draw call. A null texture draws the colour alone.
    virtual void addQuad(const Texture2D* texture, BlendFunc blend, const QuadVertices& quad) = 0;
    /// Queues an indexed triangle list (vector drawing, progress timers, streaks).
    virtual void addTriangles(const Texture2D* texture, BlendFunc blend, const Vertex* vertices,
                              size_t vertexCount, const uint16_t* indices, size_t indexCount) = 0;

    /// Counts of the last finished frame.
    const RenderStats& getLastFrameStats() const { return _lastFrame; }

protected:
    RenderStats _current;
    RenderStats _lastFrame;
};

}  // namespace engine
