/*
 * Turns the quads, triangle lists and custom commands of a frame into an ordered queue, runs it
 * and writes the requested captures. Between beginFrame and endFrame, addQuad and addTriangles
 * extend the last batch or have batchFor open another, while addCustomCommand ends it; _commands
 * records the order and _current the counts. endFrame then runs the queue, where callbacks reach
 * joinArrayDraw through drawArrays, writes captures and publishes the counts. Capture results wait
 * in _finishedCaptures until the next beginFrame. Without _keepsGeometry the same batching choices
 * are made, but no vertices, indices or slots are stored.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <utility>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Image.h"
#include "engine/render/ProgramState.h"
#include "engine/render/ShaderProgram.h"

namespace {
constexpr const char* kTag = "renderer";
// Screen captures keep a tag of their own: a failed capture reads apart from drawing.
constexpr const char* kCaptureTag = "capture";
}  // namespace

namespace engine {

void Renderer::beginFrame(const FrameInfo& frame) {
    _frame = frame;
    _current = {};
    _commands.clear();
    _batches.clear();
    _customs.clear();
    _vertices.clear();
    _indices.clear();
    _batchTextures.clear();
    _slots.clear();
    _batchOpen = false;
    _batchVertexCount = 0;
    _arrayRun = {};

    // Results are handed over before the scene is visited, so a callback may change the scene.
    std::vector<FinishedCapture> finished;
    // Swapped out first: a callback may request another capture, and a refused name appends to
    // _finishedCaptures at once, which would disturb this loop. That result is delivered a frame
    // later.
    finished.swap(_finishedCaptures);
    for (FinishedCapture& capture : finished) {
        if (capture.callback) capture.callback(capture.succeeded, capture.path);
    }
}

void Renderer::endFrame() {
    // Custom callbacks still add draw calls to _current, so it is copied only after the queue has
    // run; captures likewise need the finished frame.
    executeQueue();
    finishCaptures();
    _lastFrame = _current;
    _batchOpen = false;
}

// Textures are listed only from the second one on. With 8 vertices of texture A in the batch,
// texture B makes the list {A, B}, fills eight slots with 0 and returns 1; the caller then appends
// a 1 for each vertex of B.
int Renderer::textureSlotIn(Batch& open, const Texture2D* texture, const ShaderProgram* program) {
    if (open.textureCount == 1 && open.texture == texture) return 0;
    // Only the built-in textured program has a form that samples several units.
    if (program || !texture || !open.texture) return -1;
    if (open.textureCount == 1) {
        // The batch starts naming textures: its vertices so far are of slot 0.
        open.firstTexture = static_cast<uint32_t>(_batchTextures.size());
        _batchTextures.push_back(open.texture);
        if (_keepsGeometry) {
            open.firstSlot = static_cast<uint32_t>(_slots.size());
            _slots.resize(_slots.size() + open.vertexCount, 0);
        }
    } else {
        for (uint32_t slot = 0; slot < open.textureCount; ++slot) {
            if (_batchTextures[open.firstTexture + slot] == texture) return static_cast<int>(slot);
        }
        if (open.textureCount == kMaxBatchTextures) return -1;
    }
    // Only the open batch, which is the last, grows, so its textures stay contiguous. The
    // post-increment returns the old count, which is the new slot.
    _batchTextures.push_back(texture);
    return static_cast<int>(open.textureCount++);
}

// The returned reference points into _batches and holds until another batch is opened. The caller
// raises the batch's own vertexCount afterwards, so during this call it still tells how many
// vertices came before.
Renderer::Batch& Renderer::batchFor(const Texture2D* texture, BlendFunc blend,
                                    const ShaderProgram* program, size_t vertexCount, bool quads) {
    const Texture2D* previousTexture = _joinTexture;
    const int previousSlot = _joinSlot;
    _joinSlot = 0;
    if (_batchOpen) {
        Batch& open = _batches.back();
        // textureSlotIn comes last because it may add the texture, and a batch that fails on
        // blend, program or room must stay untouched. Room is judged by _batchVertexCount, since
        // vertexCount stays 0 without geometry: 65,532 + 4 fits, 65,533 + 4 does not.
        const int slot = open.blend == blend && open.program == program &&
                                 _batchVertexCount + vertexCount <= kMaxBatchVertices
                             ? textureSlotIn(open, texture, program)
                             : -1;
        if (slot >= 0) {
            // Feeds the two-texture memory of openQuadBatch: for quads textured A, B, A, B, only
            // the first A and the first B need to come through here.
            if (texture != previousTexture) {
                _lastButOneTexture = previousTexture;
                _lastButOneSlot = previousSlot;
            }
            _joinTexture = texture;
            _joinSlot = slot;
            _batchVertexCount += static_cast<uint32_t>(vertexCount);
            if (open.quadsOnly && !quads && _keepsGeometry) {
                // Triangles join: the quads' implicit indices become real ones. The open
                // batch is the last, so its indices end the array.
                const uint32_t quadCount = open.vertexCount / 4;
                // This still equals firstIndex, because the quads stored no indices although each
                // raised indexCount by 6. Two quads write 0 1 2 2 1 3 and 4 5 6 6 5 7.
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
    _joinTexture = texture;
    // A texture remembered from the old batch has no slot in this one, so openQuadBatch must not
    // match it.
    _lastButOneTexture = nullptr;
    ++_current.drawCalls;
    return _batches.back();
}

void Renderer::addQuad(const Texture2D* texture, BlendFunc blend, const QuadVertices& quad,
                       const ShaderProgram* program) {
    Batch* joined = openQuadBatch(texture, blend, program);
    Batch& batch = joined ? *joined : batchFor(texture, blend, program, 4, true);
    ++_current.quads;
    if (!_keepsGeometry) return;
    appendSlots(batch, _joinSlot, 4);
    const size_t at = _vertices.size();
    _vertices.resize(at + 4);
    Vertex* out = &_vertices[at];
    out[0] = quad.bl;
    out[1] = quad.br;
    out[2] = quad.tl;
    out[3] = quad.tr;
    batch.allWhite = batch.allWhite && isOpaqueWhite(quad.bl) && isOpaqueWhite(quad.br) &&
                     isOpaqueWhite(quad.tl) && isOpaqueWhite(quad.tr);
    // A batch that triangles have joined stores real indices. vertexCount is still the old count
    // here, so after 7 vertices the quad gets 7 8 9 9 8 10.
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
        QV_LOGE(kTag, "addTriangles: refused %zu vertices / %zu indices", vertexCount, indexCount);
        return;
    }
    // Every index is checked before batchFor runs, so a refused list opens no batch and counts
    // nothing.
    for (size_t i = 0; i < indexCount; ++i) {
        if (indices[i] >= vertexCount) {
            QV_LOGE(kTag, "addTriangles: index %u out of %zu vertices", indices[i], vertexCount);
            return;
        }
    }
    Batch& batch = batchFor(texture, blend, program, vertexCount, false);
    _current.triangles += static_cast<uint32_t>(indexCount / 3);
    if (!_keepsGeometry) return;
    appendSlots(batch, _joinSlot, vertexCount);
    // Indices are rebased from the list to the batch: after 8 vertices, 0 1 2 become 8 9 10.
    // batchFor keeps the total within 65,536, so the largest result is 65,535 and the cast loses
    // nothing.
    const uint32_t base = batch.vertexCount;
    _vertices.insert(_vertices.end(), vertices, vertices + vertexCount);
    for (size_t i = 0; i < vertexCount && batch.allWhite; ++i)
        batch.allWhite = isOpaqueWhite(vertices[i]);
    for (size_t i = 0; i < indexCount; ++i)
        _indices.push_back(static_cast<uint16_t>(base + indices[i]));
    batch.vertexCount += static_cast<uint32_t>(vertexCount);
    batch.indexCount += static_cast<uint32_t>(indexCount);
}

void Renderer::executeQueue() {
    closeArrayRun();
    for (const Command& command : _commands) {
        if (command.kind == Command::Kind::Custom) {
            CustomCommand* custom = _customs[command.index];
            custom->func(*this, custom->getTransform());
        } else {
            // Array draws of consecutive custom commands may join, so the run is closed only where
            // a batch lies between them.
            closeArrayRun();
        }
    }
}

void Renderer::addCustomCommand(CustomCommand* command) {
    if (!command || !command->func) return;
    // Whatever is queued next must draw after this command, so it may not join the batch before
    // it.
    _batchOpen = false;
    _commands.push_back({Command::Kind::Custom, _customs.size()});
    _customs.push_back(command);
    ++_current.customCommands;
}

void Renderer::drawArrays(const ArrayDraw& draw) {
    // An empty draw is not counted and leaves the current run open.
    if (draw.vertexCount <= 0) return;
    joinArrayDraw(draw);
}

namespace {

/// What the joined program can draw: triangles of the position + texture-coordinate program
/// with both arrays set as float pairs (the only form it copies). Runs for every array draw,
/// hence one pass over the attributes and no string made.
bool isJoinable(const ArrayDraw& draw) {
    static const ShaderProgram* const joinable =
        ShaderProgram::getBuiltin(BuiltinProgram::PositionTextureUColor);
    const ProgramState* state = draw.programState;
    if (!state || state->getProgram() != joinable || draw.primitive != PrimitiveType::Triangles ||
        draw.firstVertex < 0 || draw.vertexCount <= 0)
        return false;
    bool positions = false, coordinates = false;
    for (const ProgramState::Attribute& attribute : state->getAttributes()) {
        const bool pairs = attribute.data && attribute.components == 2;
        if (attribute.name == "a_position") {
            positions = pairs;
        } else if (attribute.name == "a_texCoord") {
            coordinates = pairs;
        }
    }
    return positions && coordinates;
}

}  // namespace

// Of 17 matching draws of 6 vertices, the first returns Starts, the next 15 return Joins, and the
// last meets kMaxJoinedArrayDraws and returns Starts again: two draw calls. A draw that is not
// joinable closes the run, so the one after it cannot join.
Renderer::ArrayJoin Renderer::joinArrayDraw(const ArrayDraw& draw) {
    const bool joinable = isJoinable(draw);
    const auto vertices = static_cast<size_t>(std::max(draw.vertexCount, 0));
    ArrayRun& run = _arrayRun;
    // `joinable` is tested first because it guarantees a non-null programState. Uniforms of two
    // states compare as lists, so the same values set in another order do not match. run.state
    // belongs to the run's first draw and must still exist here.
    if (joinable && run.open && run.texture == draw.texture && run.blend == draw.blend &&
        run.draws < kMaxJoinedArrayDraws && run.vertices + vertices <= kMaxBatchVertices &&
        (run.state == draw.programState ||
         run.state->getUniforms() == draw.programState->getUniforms())) {
        ++run.draws;
        run.vertices += vertices;
        return ArrayJoin::Joins;
    }
    ++_current.drawCalls;
    if (!joinable) {
        run.open = false;
        return ArrayJoin::Alone;
    }
    run = {true, draw.programState, draw.texture, draw.blend, 1, vertices};
    return ArrayJoin::Starts;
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
            QV_LOGE(kCaptureTag, "refused file name \"%s\": not a plain file name",
                    fileName.c_str());
        // A refusal is also reported through the queue, so the callback does not run inside this
        // call.
        _finishedCaptures.push_back({std::move(callback), false, ""});
        return;
    }
    _pendingCaptures.push_back({std::move(callback), path});
}

void Renderer::captureScreenToPath(CaptureCallback callback, const std::string& path) {
    if (path.empty()) {
        QV_LOGE(kCaptureTag, "no file given");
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
        // The path is passed on even when writing failed; only requests refused earlier report an
        // empty one.
        _finishedCaptures.push_back({std::move(capture.callback), written, capture.path});
    }
}

bool Renderer::writeCapture(const std::string& path) {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    // The base readFramebuffer returns false, so a capture without a pixel backend ends here with
    // a warning and a failed result.
    if (!readFramebuffer(rgba, width, height)) {
        QV_LOGW(kCaptureTag, "%s: this renderer has no pixels to capture", path.c_str());
        return false;
    }
    Image image;
    if (!image.initWithRgba(width, height, std::move(rgba))) {
        QV_LOGE(kCaptureTag, "%s: framebuffer read back with a wrong size", path.c_str());
        return false;
    }
    return image.saveToPng(path);  // logs its own failure
}

}  // namespace engine
