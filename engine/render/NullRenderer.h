#pragma once
// A renderer that draws nothing and counts what a GPU backend would have drawn, batching
// by the same rule. Used by tests, headless runs and benchmarks.

#include "engine/render/Renderer.h"

namespace engine {

class NullRenderer : public Renderer {
public:
    void beginFrame(const FrameInfo& frame) override;
    void endFrame() override;
    void addQuad(const Texture2D* texture, BlendFunc blend, const QuadVertices& quad) override;
    void addTriangles(const Texture2D* texture, BlendFunc blend, const Vertex* vertices,
                      size_t vertexCount, const uint16_t* indices, size_t indexCount) override;

    const FrameInfo& getFrameInfo() const { return _frame; }

private:
    /// Starts a new draw call unless the batch key matches the open one.
    void batch(const Texture2D* texture, BlendFunc blend, bool quads);

    FrameInfo _frame;
    bool _batchOpen = false;
    const Texture2D* _batchTexture = nullptr;
    BlendFunc _batchBlend;
    bool _batchQuads = true;
};

}  // namespace engine
