#include "engine/render/Renderer.h"

#include <utility>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Image.h"

namespace engine {

void Renderer::beginFrame(const FrameInfo& frame) {
    _frame = frame;
    _current = {};
    _commands.clear();
    _batches.clear();
    _customs.clear();
    _vertices.clear();
    _indices.clear();
    _batchOpen = false;
    _batchVertexCount = 0;

    // Results are handed over before the scene is visited, so a callback may change the scene.
    std::vector<FinishedCapture> finished;
    finished.swap(_finishedCaptures);
    for (FinishedCapture& capture : finished) {
        if (capture.callback) capture.callback(capture.succeeded, capture.path);
    }
}

void Renderer::endFrame() {
    executeQueue();
    finishCaptures();
    _lastFrame = _current;
    _batchOpen = false;
}

Renderer::Batch& Renderer::batchFor(const Texture2D* texture, BlendFunc blend,
                                    const ShaderProgram* program, size_t vertexCount, bool quads) {
    if (_batchOpen) {
        Batch& open = _batches.back();
        if (open.texture == texture && open.blend == blend && open.program == program &&
            _batchVertexCount + vertexCount <= kMaxBatchVertices) {
            _batchVertexCount += static_cast<uint32_t>(vertexCount);
            if (open.quadsOnly && !quads && _keepsGeometry) {
                // Triangles join: the quads' implicit indices become real ones. The open
                // batch is the last, so its indices end the array.
                const uint32_t quadCount = open.vertexCount / 4;
                const size_t start = _indices.size();
                _indices.resize(start + static_cast<size_t>(quadCount) * 6);
                for (uint32_t q = 0; q < quadCount; ++q)
                    writeQuadIndices(q * 4, &_indices[start + static_cast<size_t>(q) * 6]);
                open.quadsOnly = false;
            }
            return open;
        }
    }
    Batch batch;
    batch.texture = texture;
    batch.blend = blend;
    batch.program = program;
    batch.firstVertex = static_cast<uint32_t>(_vertices.size());
    batch.firstIndex = static_cast<uint32_t>(_indices.size());
    batch.quadsOnly = quads;
    _commands.push_back({Command::Kind::Batch, _batches.size()});
    _batches.push_back(batch);
    _batchOpen = true;
    _batchVertexCount = static_cast<uint32_t>(vertexCount);
    ++_current.drawCalls;
    return _batches.back();
}

void Renderer::addQuad(const Texture2D* texture, BlendFunc blend, const QuadVertices& quad,
                       const ShaderProgram* program) {
    Batch* joined = openQuadBatch(texture, blend, program);
    Batch& batch = joined ? *joined : batchFor(texture, blend, program, 4, true);
    ++_current.quads;
    if (!_keepsGeometry) return;
    const size_t at = _vertices.size();
    _vertices.resize(at + 4);
    Vertex* out = &_vertices[at];
    out[0] = quad.bl;
    out[1] = quad.br;
    out[2] = quad.tl;
    out[3] = quad.tr;
    if (!batch.quadsOnly) {
        const size_t start = _indices.size();
        _indices.resize(start + 6);
        writeQuadIndices(batch.vertexCount, &_indices[start]);
    }
    batch.vertexCount += 4;
    batch.indexCount += 6;
}

void Renderer::addTriangles(const Texture2D* texture, BlendFunc blend, const Vertex* vertices,
                            size_t vertexCount, const uint16_t* indices, size_t indexCount,
                            const ShaderProgram* program) {
    if (indexCount == 0 || vertexCount == 0) return;
    if (!vertices || !indices || vertexCount > kMaxBatchVertices || indexCount % 3 != 0) {
        QV_LOGE("renderer", "addTriangles: refused %zu vertices / %zu indices", vertexCount,
                indexCount);
        return;
    }
    for (size_t i = 0; i < indexCount; ++i) {
        if (indices[i] >= vertexCount) {
            QV_LOGE("renderer", "addTriangles: index %u out of %zu vertices", indices[i],
                    vertexCount);
            return;
        }
    }
    Batch& batch = batchFor(texture, blend, program, vertexCount, false);
    _current.triangles += static_cast<uint32_t>(indexCount / 3);
    if (!_keepsGeometry) return;
    const uint32_t base = batch.vertexCount;
    _vertices.insert(_vertices.end(), vertices, vertices + vertexCount);
    for (size_t i = 0; i < indexCount; ++i)
        _indices.push_back(static_cast<uint16_t>(base + indices[i]));
    batch.vertexCount += static_cast<uint32_t>(vertexCount);
    batch.indexCount += static_cast<uint32_t>(indexCount);
}

void Renderer::executeQueue() {
    for (const Command& command : _commands) {
        if (command.kind == Command::Kind::Custom) {
            CustomCommand* custom = _customs[command.index];
            custom->func(*this, custom->getTransform());
        }
    }
}

void Renderer::addCustomCommand(CustomCommand* command) {
    if (!command || !command->func) return;
    _batchOpen = false;
    _commands.push_back({Command::Kind::Custom, _customs.size()});
    _customs.push_back(command);
    ++_current.customCommands;
}

void Renderer::drawArrays(const ArrayDraw& draw) {
    if (draw.vertexCount <= 0) return;
    ++_current.drawCalls;
}

bool Renderer::checkGraphicsError(const char*, int) {
    return false;
}

void Renderer::captureScreen(CaptureCallback callback, const std::string& fileName) {
    // writableFilePath refuses anything but a plain name, so input never picks the folder.
    const bool plainName = !fileName.empty() && fileName.find('/') == std::string::npos &&
                           fileName.find('\\') == std::string::npos &&
                           fileName.find("..") == std::string::npos;
    const std::string path = plainName ? FileUtils::getInstance()->writableFilePath(fileName) : "";
    if (path.empty()) {
        if (!plainName)
            QV_LOGE("capture", "refused file name \"%s\": not a plain file name", fileName.c_str());
        _finishedCaptures.push_back({std::move(callback), false, ""});
        return;
    }
    _pendingCaptures.push_back({std::move(callback), path});
}

void Renderer::captureScreenToPath(CaptureCallback callback, const std::string& path) {
    if (path.empty()) {
        QV_LOGE("capture", "no file given");
        _finishedCaptures.push_back({std::move(callback), false, ""});
        return;
    }
    _pendingCaptures.push_back({std::move(callback), path});
}

bool Renderer::readFramebuffer(std::vector<uint8_t>&, int&, int&) {
    return false;
}

void Renderer::finishCaptures() {
    if (_pendingCaptures.empty()) return;
    std::vector<PendingCapture> pending;
    pending.swap(_pendingCaptures);
    for (PendingCapture& capture : pending) {
        const bool written = writeCapture(capture.path);
        _finishedCaptures.push_back({std::move(capture.callback), written, capture.path});
    }
}

bool Renderer::writeCapture(const std::string& path) {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    if (!readFramebuffer(rgba, width, height)) {
        QV_LOGW("capture", "%s: this renderer has no pixels to capture", path.c_str());
        return false;
    }
    Image image;
    if (!image.initWithRgba(width, height, std::move(rgba))) {
        QV_LOGE("capture", "%s: framebuffer read back with a wrong size", path.c_str());
        return false;
    }
    return image.saveToPng(path);  // logs its own failure
}

}  // namespace engine
