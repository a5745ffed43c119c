#pragma once
// Helpers of the render tests: a temporary folder, a log capture, and a renderer that keeps
// the geometry the GL backend would upload so tests can check it without a GPU.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace rendertest {

using qvtest::TempDir;

/// Keeps vertex and index data like the GL backend and copies each frame's batches out;
/// `pixels` (when set) stand in for the read-back framebuffer.
class GeometryRenderer : public engine::Renderer {
public:
    GeometryRenderer() : Renderer(/*keepsGeometry=*/true) {}

    struct DrawnBatch {
        const engine::Texture2D* texture;
        const engine::ShaderProgram* program;
        engine::BlendFunc blend;
        std::vector<engine::Vertex> vertices;
        std::vector<uint16_t> indices;  // relative to the batch's first vertex
        bool quadsOnly;                 // drawn from the fixed quad pattern, none stored
        std::vector<const engine::Texture2D*> textures;  // by slot
        std::vector<uint8_t> slots;  // per vertex; empty for a batch of one texture
        bool allWhite;               // every vertex opaque white
    };
    std::vector<DrawnBatch> drawn;
    std::vector<std::string> order;  // "batch" / "custom" in execution order
    size_t storedIndexCount = 0;     // indices the frame uploads (quad batches store none)

    std::vector<uint8_t> pixels;
    int pixelWidth = 0, pixelHeight = 0;

protected:
    void executeQueue() override {
        drawn.clear();
        order.clear();
        storedIndexCount = _indices.size();
        closeArrayRun();
        for (const Command& command : _commands) {
            if (command.kind == Command::Kind::Custom) {
                order.push_back("custom");
                engine::CustomCommand* custom = _customs[command.index];
                custom->func(*this, custom->getTransform());
                continue;
            }
            order.push_back("batch");
            closeArrayRun();
            const Batch& batch = _batches[command.index];
            DrawnBatch copy{
                batch.texture, batch.program, batch.blend, {}, {}, batch.quadsOnly, {}, {},
                batch.allWhite};
            for (uint32_t slot = 0; slot < batch.textureCount; ++slot)
                copy.textures.push_back(batchTexture(batch, slot));
            if (batch.textureCount > 1)
                copy.slots.assign(_slots.begin() + batch.firstSlot,
                                  _slots.begin() + batch.firstSlot + batch.vertexCount);
            copy.vertices.assign(_vertices.begin() + batch.firstVertex,
                                 _vertices.begin() + batch.firstVertex + batch.vertexCount);
            if (batch.quadsOnly) {
                // What the GL backend's shared quad index buffer holds.
                copy.indices.resize(batch.indexCount);
                for (uint32_t q = 0; q < batch.indexCount / 6; ++q)
                    writeQuadIndices(q * 4, &copy.indices[q * 6]);
            } else {
                copy.indices.assign(_indices.begin() + batch.firstIndex,
                                    _indices.begin() + batch.firstIndex + batch.indexCount);
            }
            drawn.push_back(std::move(copy));
        }
    }
    bool readFramebuffer(std::vector<uint8_t>& rgba, int& width, int& height) override {
        if (pixels.empty()) return false;
        rgba = pixels;
        width = pixelWidth;
        height = pixelHeight;
        return true;
    }
};

/// A quad of one colour covering [x, x+1] x [0, 1].
inline engine::QuadVertices unitQuad(float x,
                                     engine::Color4B color = engine::Color4B(255, 255, 255, 255)) {
    return {{{x, 0}, color, {0, 1}},
            {{x + 1, 0}, color, {1, 1}},
            {{x, 1}, color, {0, 0}},
            {{x + 1, 1}, color, {1, 0}}};
}

}  // namespace rendertest
