/*
 * Draws nothing and counts what a frame would have needed: quads, triangles and draw calls. The
 * counts build up in _current and reach _lastFrame when the frame ends.
 */
#include "engine/render/NullRenderer.h"

namespace engine {

void NullRenderer::beginFrame(const FrameInfo& frame) {
    _frame = frame;
    _current = {};
    _batchOpen = false;
}

void NullRenderer::endFrame() {
    _lastFrame = _current;
    _batchOpen = false;
}

void NullRenderer::batch(const Texture2D* texture, BlendFunc blend, bool quads) {
    // Only neighbours with equal state join, so quads with textures A, A, B, A count as three draw
    // calls.
    if (_batchOpen && texture == _batchTexture && blend == _batchBlend && quads == _batchQuads) return;
    _batchOpen = true;
    _batchTexture = texture;
    _batchBlend = blend;
    _batchQuads = quads;
    ++_current.drawCalls;
}

void NullRenderer::addQuad(const Texture2D* texture, BlendFunc blend, const QuadVertices&) {
    batch(texture, blend, true);
    ++_current.quads;
}

void NullRenderer::addTriangles(const Texture2D* texture, BlendFunc blend, const Vertex*, size_t,
                                const uint16_t*, size_t indexCount) {
    if (indexCount == 0) return;
    batch(texture, blend, false);
    // Whole triangles only: 7 indices add 2.
    _current.triangles += static_cast<uint32_t>(indexCount / 3);
}

}  // namespace engine
