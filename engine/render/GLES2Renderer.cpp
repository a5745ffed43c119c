/*
 * Plays a frame's queued commands into GL ES 2. executeQueue uploads the gathered vertices and
 * indices, then walks the commands in order: batches go through drawBatch, while custom commands
 * run their own function, which may call back into drawArrays. Array draws that fit together are
 * collected into a run and sent later by flushArrayRun, so a run has to be flushed before anything
 * that must appear above it. GL state is cached in members to skip repeated calls; code that
 * touches GL behind the cache must call forgetState or reset the entries it changed.
 */
#include "engine/render/GLES2Renderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/render/AttributeSlots.h"
#include "engine/render/GLCheck.h"
#include "engine/render/ProgramState.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/Texture2D.h"

namespace {
constexpr const char* kTag = "gl";
}  // namespace

namespace engine {
namespace {

void releaseTextureName(uint32_t name) {
    const GLuint texture = name;
    glDeleteTextures(1, &texture);
}

GLenum primitiveMode(PrimitiveType primitive) {
    switch (primitive) {
        case PrimitiveType::Triangles:
            return GL_TRIANGLES;
        case PrimitiveType::TriangleStrip:
            return GL_TRIANGLE_STRIP;
        case PrimitiveType::TriangleFan:
            return GL_TRIANGLE_FAN;
        case PrimitiveType::Lines:
            return GL_LINES;
        case PrimitiveType::LineStrip:
            return GL_LINE_STRIP;
        case PrimitiveType::Points:
            return GL_POINTS;
    }
    return GL_TRIANGLES;
}

/// Column-major projection * model for an affine model transform.
void multiplyProjection(const float projection[16], const AffineTransform& m, float out[16]) {
    // Reads just the scale and offset entries, so the projection must have the shape orthographic
    // builds. With sx = 0.01, px = -1 and a model that moves by tx = 50, out[12] is 0.01 * 50 - 1
    // = -0.5.
    const float sx = projection[0], sy = projection[5], px = projection[12], py = projection[13];
    std::memset(out, 0, sizeof(float) * 16);
    out[0] = sx * m.a;
    out[1] = sy * m.b;
    out[4] = sx * m.c;
    out[5] = sy * m.d;
    out[10] = 1.0f;
    out[12] = sx * m.tx + px;
    out[13] = sy * m.ty + py;
    out[15] = 1.0f;
}

void orthographic(const Rect& visible, float out[16]) {
    std::memset(out, 0, sizeof(float) * 16);
    // An empty rectangle counts as one unit wide or high, which keeps the divisions below finite.
    const float width = visible.size.width > 0 ? visible.size.width : 1.0f;
    const float height = visible.size.height > 0 ? visible.size.height : 1.0f;
    out[0] = 2.0f / width;
    out[5] = 2.0f / height;
    out[10] = 1.0f;
    // Puts the left edge at -1 and the right edge at +1. For origin x 100 and width 200 the scale
    // is 0.01 and the offset -2, so x = 100 gives -1 and x = 300 gives 1.
    out[12] = -1.0f - 2.0f * visible.origin.x / width;
    out[13] = -1.0f - 2.0f * visible.origin.y / height;
    out[15] = 1.0f;
}

}  // namespace

GLES2Renderer::GLES2Renderer(ShaderDialect dialect)
    : Renderer(/*keepsGeometry=*/true), _dialect(dialect) {}

std::unique_ptr<GLES2Renderer> GLES2Renderer::create(ShaderDialect dialect) {
    std::unique_ptr<GLES2Renderer> renderer(new (std::nothrow) GLES2Renderer(dialect));
    if (!renderer || !renderer->init()) return nullptr;
    return renderer;
}

// Checks what the context can do before it makes buffers and textures; a false result makes create
// drop the renderer and return null.
bool GLES2Renderer::init() {
    // Every built-in program must build here, or the context is of no use to us.
    for (BuiltinProgram which :
         {BuiltinProgram::PositionTextureColor, BuiltinProgram::PositionColor,
          BuiltinProgram::PositionTextureUColor}) {
        if (!programFor(ShaderProgram::getBuiltin(which))) {
            QV_LOGE(kTag, "the built-in shader programs do not build on this context");
            return false;
        }
    }
    // Batches of several textures need a unit for each; GL ES 2 guarantees 8.
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
    if (units < static_cast<GLint>(kMaxBatchTextures)) {
        QV_LOGE(kTag, "the context has %d texture units, fewer than the %u batches use", units,
                kMaxBatchTextures);
        return false;
    }
    glGenBuffers(1, &_vertexBuffer);
    glGenBuffers(1, &_indexBuffer);
    glGenBuffers(1, &_quadIndexBuffer);
    glGenBuffers(1, &_slotBuffer);
    glGenBuffers(1, &_arrayRunBuffer);
    {
        // Indices for the largest batch of quads, four vertices and six indices apiece: 3 quads
        // take 12 vertices and 18 indices. They are the same for any run of quads, so batches made
        // of quads share this buffer and need no index upload.
        std::vector<uint16_t> pattern(kMaxBatchVertices / 4 * 6);
        for (uint32_t q = 0; q < kMaxBatchVertices / 4; ++q)
            writeQuadIndices(q * 4, &pattern[static_cast<size_t>(q) * 6]);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _quadIndexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(pattern.size() * sizeof(uint16_t)), pattern.data(),
                     GL_STATIC_DRAW);
    }
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &_whiteTexture);
    glBindTexture(GL_TEXTURE_2D, _whiteTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // The settings from here to the blend switch are made once. forgetState does not cover them,
    // so a custom command that changes one must put it back.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Textures made before this context (or under an older one) are uploaded again.
    Texture2D::forgetAllGpuNames();
    // Installed after the old names are forgotten, so that a name from an earlier context is not
    // deleted in this one.
    Texture2D::setGpuNameReleaser(&releaseTextureName);
    _overlay = std::make_unique<StatsOverlay>();
    _lastFrameEnd = std::chrono::steady_clock::now();
    // The calls above went to GL directly, so the cache has to start out as unknown.
    forgetState();
    return !QV_GL_CHECK("GLES2Renderer::init");
}

GLES2Renderer::~GLES2Renderer() {
    // Goes first, while the releaser is still installed and the overlay's texture can give its
    // name back.
    _overlay.reset();
    // The names die with the context; living textures upload again under a new one.
    Texture2D::setGpuNameReleaser(nullptr);
    Texture2D::forgetAllGpuNames();
    _programs.clear();
    // These deletes need the context to be current. After abandonContext the names are 0 and are
    // skipped.
    if (_vertexBuffer) glDeleteBuffers(1, &_vertexBuffer);
    if (_indexBuffer) glDeleteBuffers(1, &_indexBuffer);
    if (_quadIndexBuffer) glDeleteBuffers(1, &_quadIndexBuffer);
    if (_slotBuffer) glDeleteBuffers(1, &_slotBuffer);
    if (_arrayRunBuffer) glDeleteBuffers(1, &_arrayRunBuffer);
    if (_whiteTexture) glDeleteTextures(1, &_whiteTexture);
}

std::string GLES2Renderer::describeContext() {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // glGetString yields null without a current context, and a std::string must not be built from
    // null.
    return std::string(version ? version : "?") + " on " + (renderer ? renderer : "?");
}

bool GLES2Renderer::hasCurrentContext() {
    // Without a current context the GL library answers every query with nothing.
    return glGetString(GL_VERSION) != nullptr;
}

// For a context that is already gone: drops the names without asking GL to delete them. The
// destructor then finds zeros and makes no delete calls for the buffers and the white texture. The
// vertex store size goes back to 0 because the store went with its buffer.
void GLES2Renderer::abandonContext() {
    Texture2D::setGpuNameReleaser(nullptr);
    Texture2D::forgetAllGpuNames();
    for (auto& entry : _programs) entry.second->abandon();
    _vertexBuffer = _indexBuffer = _quadIndexBuffer = _slotBuffer = _arrayRunBuffer = 0;
    _whiteTexture = 0;
    _vertexBufferBytes = 0;
    forgetState();
}

// Builds a program on first use and keeps it under the id of its source. A failed build is
// remembered as well, so a broken shader is compiled and logged once instead of at each draw. The
// result is owned by _programs; callers get null for a null source or a failed build and must skip
// the draw.
GLProgram* GLES2Renderer::programFor(const ShaderProgram* source) {
    if (!source) return nullptr;
    if (auto found = _programs.find(source->getId()); found != _programs.end())
        return found->second.get();
    if (_failedPrograms.count(source->getId())) return nullptr;
    std::unique_ptr<GLProgram> program = GLProgram::build(*source, _dialect);  // logs why not
    if (!program) {
        _failedPrograms[source->getId()] = true;
        return nullptr;
    }
    GLProgram* raw = program.get();
    _programs[source->getId()] = std::move(program);
    _boundProgram = kUnknown;  // build() leaves its program in use
    return raw;
}

// Fills the cache with values that match no real state, so the next use of each setting calls GL
// again. A custom command may also have changed a program's uniforms, so projectionFrame drops to
// 0 and drawBatch sends the matrix anew.
void GLES2Renderer::forgetState() {
    _boundProgram = kUnknown;
    _boundTextures.fill(kUnknown);
    _activeUnit = kUnknown;
    _blend = {kUnknown, kUnknown};
    _enabledSlots = kUnknownSlots;
    _vertexBufferBound = false;
    _boundIndexBuffer = kUnknown;
    _slotBase.fill(kUnknownBase);
    // The viewport is compared at the start of executeQueue and nowhere else. A custom command
    // that changes it must restore it, or the rest of the frame is drawn with the changed one.
    _viewport = {-1, -1, -1, -1};
    for (auto& entry : _programs) entry.second->projectionFrame = 0;
}

void GLES2Renderer::useProgram(GLProgram* program) {
    if (_boundProgram == program->getName()) return;
    glUseProgram(program->getName());
    _boundProgram = program->getName();
}

void GLES2Renderer::bindTexture(const Texture2D* texture, GLuint unit) {
    GLuint& bound = _boundTextures[unit];
    const GLuint wanted = texture ? texture->getGpuName() : _whiteTexture;
    // Uploads and parameter changes act on the active unit too.
    const bool work =
        texture && (wanted == 0 || texture->isGpuMipmapPending() || texture->isGpuParamsDirty());
    // Skips the bind when the unit already holds this texture and nothing is pending on it. Name 0
    // means not uploaded yet and must go on to the upload below.
    if (bound == wanted && wanted != 0 && !work) return;
    if (_activeUnit != unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        _activeUnit = unit;
    }
    if (!texture) {
        glBindTexture(GL_TEXTURE_2D, _whiteTexture);
        bound = _whiteTexture;
        return;
    }
    if (texture->getGpuName() == 0) {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, texture->getPixelsWide(), texture->getPixelsHigh(),
                     0, GL_RGBA, GL_UNSIGNED_BYTE, texture->getPixels().data());
        QV_GL_CHECK("glTexImage2D");
        texture->setGpuName(name);
        // A new GL texture starts with a minifying filter that expects mipmaps. Marking the
        // parameters dirty makes the last block of this method set the real ones in the same call.
        texture->setGpuParamsDirty(true);
        bound = name;
    } else if (bound != texture->getGpuName()) {
        glBindTexture(GL_TEXTURE_2D, texture->getGpuName());
        bound = texture->getGpuName();
    }
    if (texture->isGpuMipmapPending()) {
        glGenerateMipmap(GL_TEXTURE_2D);
        QV_GL_CHECK("glGenerateMipmap");
        texture->setGpuMipmapPending(false);
    }
    if (texture->isGpuParamsDirty()) {
        const TexParams params = texture->getEffectiveTexParameters();
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(params.minFilter));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(params.magFilter));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(params.wrapS));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(params.wrapT));
        QV_GL_CHECK("glTexParameteri");
        texture->setGpuParamsDirty(false);
    }
}

void GLES2Renderer::applyBlend(BlendFunc blend) {
    if (_blend == blend) return;
    glBlendFunc(blend.src, blend.dst);
    _blend = blend;
}

void GLES2Renderer::enableSlots(unsigned mask) {
    // Going from mask 0b0111 to 0b0011 disables slot 2 and touches nothing else. After
    // kUnknownSlots each slot of kBatchSlots is set one way or the other.
    const SlotChanges changes = slotChanges(_enabledSlots, mask, kBatchSlots);
    for (GLuint slot = 0; slot < 4; ++slot) {
        const unsigned bit = 1u << slot;
        if (changes.enable & bit) glEnableVertexAttribArray(slot);
        if (changes.disable & bit) glDisableVertexAttribArray(slot);
    }
    _enabledSlots = mask;
}

void GLES2Renderer::setProjection(GLProgram* program, const AffineTransform& modelToWorld) {
    // A negative location means that the program has no such active uniform, so there is nothing
    // to set.
    if (program->getMvpLocation() < 0) return;
    float mvp[16];
    multiplyProjection(_projection, modelToWorld, mvp);
    glUniformMatrix4fv(program->getMvpLocation(), 1, GL_FALSE, mvp);
}

void GLES2Renderer::uploadVertices(const Vertex* vertices, size_t count) {
    // The store is kept and only grows: a new one every frame costs the driver an
    // allocation and fresh pages each time.
    if (!_vertexBufferBound) {
        glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
        _vertexBufferBound = true;
    }
    const size_t bytes = count * sizeof(Vertex);
    if (bytes > _vertexBufferBytes) {
        // Doubling keeps a slowly growing scene from reallocating each frame: a store of 1000
        // bytes asked for 1100 becomes 2000, while a request for 5000 gets 5000.
        _vertexBufferBytes = std::max(bytes, _vertexBufferBytes * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_vertexBufferBytes), nullptr,
                     GL_DYNAMIC_DRAW);
    }
    if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices);
}

void GLES2Renderer::setPresentation(int surfaceWidth, int surfaceHeight, int x, int y, int width,
                                    int height) {
    // A size of zero or less switches the presentation off, and frameViewport goes back to the
    // whole framebuffer.
    if (surfaceWidth <= 0 || surfaceHeight <= 0 || width <= 0 || height <= 0) {
        _presentation = {};
        return;
    }
    _presentation = {surfaceHeight, x, y, width, height};
}

void GLES2Renderer::frameViewport(int& x, int& y, int& width, int& height) const {
    if (_presentation.width <= 0) {
        const FrameInfo& frame = getFrameInfo();
        x = y = 0;
        width = frame.framebufferWidth;
        height = frame.framebufferHeight;
        return;
    }
    x = _presentation.x;
    // The presentation counts y down from the top of the surface, GL counts it up from the bottom.
    // On a surface 1000 high, a frame at y = 100 with height 600 starts at 1000 - 100 - 600 = 300.
    y = _presentation.surfaceHeight - _presentation.y - _presentation.height;
    width = _presentation.width;
    height = _presentation.height;
}

void GLES2Renderer::setFrameProjection(const Rect& visible) {
    float projection[16];
    orthographic(visible, projection);
    // Programs keep the matrix they were given: a new one goes out only when it differs.
    if (std::memcmp(projection, _projection, sizeof projection) == 0) return;
    std::memcpy(_projection, projection, sizeof projection);
    // Each program keeps in projectionFrame the serial of the matrix it was last given. Raising
    // the serial makes drawBatch send the new matrix to a program when that program is next used,
    // so idle programs cost nothing.
    ++_projectionSerial;
}

void GLES2Renderer::executeQueue() {
    const FrameInfo& frame = getFrameInfo();
    // The clear is not limited by the viewport: it also paints the bars around the frame.
    glClearColor(frame.clearColor.r, frame.clearColor.g, frame.clearColor.b, frame.clearColor.a);
    glClear(GL_COLOR_BUFFER_BIT);
    std::array<int, 4> viewport{};
    frameViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    if (viewport != _viewport) {
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        _viewport = viewport;
    }
    setFrameProjection(frame.visibleRect);

    if (!_slots.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, _slotBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_slots.size()), _slots.data(),
                     GL_STREAM_DRAW);
        // The slot buffer now sits on GL_ARRAY_BUFFER; without this reset uploadVertices would
        // write the vertices into it.
        _vertexBufferBound = false;
    }
    uploadVertices(_vertices.data(), _vertices.size());
    if (!_indices.empty()) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(_indices.size() * sizeof(uint16_t)), _indices.data(),
                     GL_STREAM_DRAW);
        _boundIndexBuffer = _indexBuffer;
    }

    closeArrayRun();
    for (const Command& command : _commands) {
        if (command.kind == Command::Kind::Batch) {
            // Commands paint over one another in queue order, so array draws collected so far must
            // reach GL before this batch. Closing the run then keeps later draws from joining one
            // that lies beneath the batch.
            flushArrayRun();
            closeArrayRun();
            drawBatch(_batches[command.index]);
            continue;
        }
        CustomCommand* custom = _customs[command.index];
        // Client-side arrays need no buffer bound.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        _vertexBufferBound = false;
        _boundIndexBuffer = 0;
        // Calls to drawArrays made in here may only be collected. Their vertices are copied at
        // once, but the program state and the texture are used at the flush and must live until
        // then.
        custom->func(*this, custom->getTransform());
        forgetState();
    }
    flushArrayRun();
    if (isStatsOverlayEnabled()) drawStatsOverlay();
    QV_GL_CHECK("GLES2Renderer::executeQueue");

    // Measures from the end of one executeQueue to the end of the next, so it covers the work
    // between frames too. The overlay above was drawn before this point and therefore shows the
    // previous frame's value.
    const auto now = std::chrono::steady_clock::now();
    _frameMilliseconds = std::chrono::duration<double, std::milli>(now - _lastFrameEnd).count();
    _lastFrameEnd = now;
}

void GLES2Renderer::drawBatch(const Batch& batch) {
    if (batch.indexCount == 0) return;
    const ShaderProgram* source = batch.program;
    // Opaque white multiplies each texel by exactly 1: without the colour the rasteriser has
    // one attribute less to fetch and interpolate, for the same pixels.
    const bool perVertexColor = !batch.allWhite;
    // Several textures override the batch's own program with one for that many textures. Otherwise
    // the batch's program wins, and without one the choice follows the contents: no texture gives
    // PositionColor, even for white vertices; a texture gives PositionTextureColor, or
    // PositionTexture when the batch is all white.
    if (batch.textureCount > 1) {
        source = ShaderProgram::getTextureSet(batch.textureCount, perVertexColor);
    } else if (!source) {
        source = ShaderProgram::getBuiltin(!batch.texture   ? BuiltinProgram::PositionColor
                                           : perVertexColor ? BuiltinProgram::PositionTextureColor
                                                            : BuiltinProgram::PositionTexture);
    }
    GLProgram* program = programFor(source);
    if (!program) return;
    if (!_vertexBufferBound) {
        glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
        _vertexBufferBound = true;
    }
    // Binding depends on quadsOnly, and so does firstIndex at the draw call: the two must agree,
    // since batch.firstIndex has a meaning in _indexBuffer alone.
    const GLuint indexBuffer = batch.quadsOnly ? _quadIndexBuffer : _indexBuffer;
    if (_boundIndexBuffer != indexBuffer) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        _boundIndexBuffer = indexBuffer;
    }
    useProgram(program);
    // Batch vertices are drawn with the identity as model, so one matrix serves every batch of the
    // frame and is sent once for each program.
    if (program->projectionFrame != _projectionSerial) {
        setProjection(program, AffineTransform::identity());
        program->projectionFrame = _projectionSerial;
    }
    // Down to unit 0, so that unit stays the active one for everything else.
    for (uint32_t slot = batch.textureCount; slot-- > 0;)
        bindTexture(batchTexture(batch, slot), slot);
    applyBlend(batch.blend);
    enableSlots(program->getSlotMask() & kBatchSlots);
    // This attribute is one unnormalised byte for each vertex and lives in its own buffer, so its
    // base is a plain count of bytes. glVertexAttribPointer takes the buffer bound at that moment,
    // which is why the slot buffer is bound around the call and the vertex buffer put back before
    // the pointers below.
    if (program->usesSlot(GLProgram::kBatchExtraSlot) &&
        _slotBase[GLProgram::kBatchExtraSlot] != batch.firstSlot) {
        glBindBuffer(GL_ARRAY_BUFFER, _slotBuffer);
        glVertexAttribPointer(GLProgram::kBatchExtraSlot, 1, GL_UNSIGNED_BYTE, GL_FALSE, 1,
                              reinterpret_cast<const void*>(size_t{batch.firstSlot}));
        glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
        _slotBase[GLProgram::kBatchExtraSlot] = batch.firstSlot;
    }

    // GL ES 2 has no base vertex: the attribute pointers move to the batch's first vertex
    // (and stay where they are when it starts where the last one did).
    const size_t base = static_cast<size_t>(batch.firstVertex) * sizeof(Vertex);
    // A slot the program does not use is left alone and keeps its older base, hence one entry per
    // slot. The saved base stays good after a new upload because GL ties the pointer to the buffer
    // object, not to its current store.
    auto point = [&](GLuint slot, GLint components, GLenum type, GLboolean normalised,
                     size_t field) {
        if (!program->usesSlot(slot) || _slotBase[slot] == base) return;
        glVertexAttribPointer(slot, components, type, normalised, sizeof(Vertex),
                              reinterpret_cast<const void*>(base + field));
        _slotBase[slot] = base;
    };
    point(GLProgram::kPositionSlot, 2, GL_FLOAT, GL_FALSE, offsetof(Vertex, position));
    point(GLProgram::kColorSlot, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(Vertex, color));
    point(GLProgram::kTexCoordSlot, 2, GL_FLOAT, GL_FALSE, offsetof(Vertex, texCoord));
    // The shared quad indices count from 0 for each batch; the shifted attribute pointers bring
    // them to the right vertices.
    const size_t firstIndex = batch.quadsOnly ? 0 : batch.firstIndex;
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_SHORT,
                   reinterpret_cast<const void*>(firstIndex * sizeof(uint16_t)));
    QV_GL_CHECK("glDrawElements");
}

void GLES2Renderer::drawArrays(const ArrayDraw& draw) {
    if (draw.vertexCount <= 0 || draw.firstVertex < 0) return;
    if (!draw.programState || !draw.programState->getProgram()) {
        QV_LOGE(kTag, "drawArrays: no program state");
        return;
    }
    GLProgram* program = programFor(draw.programState->getProgram());
    if (!program) return;
    // Joins adds the draw to the open run. The other answers send that run first, to keep the
    // paint order; then Alone draws at once, and the remaining answer starts a new run with this
    // draw.
    const ArrayJoin join = joinArrayDraw(draw);  // counts the draw
    if (join != ArrayJoin::Joins) flushArrayRun();
    if (join != ArrayJoin::Alone) {
        appendToArrayRun(draw);
        return;
    }
    // With no buffer bound, GL takes the pointers given below as addresses in our own memory.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    _vertexBufferBound = false;
    useProgram(program);
    setProjection(program, draw.modelToWorld);
    program->projectionFrame = 0;  // the next batch with this program sets its own
    bindTexture(draw.texture);
    applyBlend(draw.blend);

    // Attributes the state does not point anywhere stay disabled (a constant), so a
    // forgotten array reads nothing instead of wild memory.
    for (const GLProgram::Attribute& attribute : program->getAttributes()) {
        const ProgramState::Attribute* data = draw.programState->findAttribute(attribute.name);
        const auto location = static_cast<GLuint>(attribute.location);
        if (!data || !data->data) {
            glDisableVertexAttribArray(location);
            continue;
        }
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, data->components, GL_FLOAT, GL_FALSE, data->strideBytes,
                              data->data);
    }
    // The pointers now lead to the caller's arrays. The next batch must set its slots and pointers
    // again, or it would read from them.
    _enabledSlots = kUnknownSlots;
    _slotBase.fill(kUnknownBase);
    applyUniforms(program, *draw.programState);
    glDrawArrays(primitiveMode(draw.primitive), draw.firstVertex, draw.vertexCount);
    QV_GL_CHECK("glDrawArrays");
}

void GLES2Renderer::applyUniforms(GLProgram* program, const ProgramState& state) {
    for (const ProgramState::Uniform& uniform : state.getUniforms()) {
        // Uniform values stay in the GL program, which several states can share, so they are sent
        // at each draw. Names the program does not have give a negative location and are skipped.
        const GLint location = program->uniformLocation(uniform.name);
        if (location < 0) continue;
        switch (uniform.components) {
            case 1:
                glUniform1fv(location, 1, uniform.values.data());
                break;
            case 2:
                glUniform2fv(location, 1, uniform.values.data());
                break;
            default:
                glUniform4fv(location, 1, uniform.values.data());
                break;
        }
    }
}

void GLES2Renderer::appendToArrayRun(const ArrayDraw& draw) {
    // joinArrayDraw has checked both arrays: float pairs, set.
    const ProgramState::Attribute* positions = draw.programState->findAttribute("a_position");
    const ProgramState::Attribute* coordinates = draw.programState->findAttribute("a_texCoord");
    if (_runMatrices.empty()) {
        // The first draw supplies the state, texture and blend for the whole run; later draws add
        // just a matrix and vertices.
        _runState = draw.programState;
        _runTexture = draw.texture;
        _runBlend = draw.blend;
    }
    // The index of this draw's matrix, taken before the matrix is added: with two matrices stored
    // the size is 32, and this draw becomes part 2.
    const auto part = static_cast<float>(_runMatrices.size() / 16);
    float mvp[16];
    multiplyProjection(_projection, draw.modelToWorld, mvp);
    _runMatrices.insert(_runMatrices.end(), std::begin(mvp), std::end(mvp));

    auto pairAt = [](const ProgramState::Attribute& array, size_t vertex, float* out) {
        // A stride of 0 means tightly packed, as it does for GL: pairs of floats are then 8 bytes
        // apart, and vertex 3 starts at byte 24.
        const size_t stride =
            array.strideBytes > 0 ? static_cast<size_t>(array.strideBytes) : 2 * sizeof(float);
        std::memcpy(out, reinterpret_cast<const unsigned char*>(array.data) + vertex * stride,
                    2 * sizeof(float));
    };
    const size_t at = _runVertices.size();
    const auto first = static_cast<size_t>(draw.firstVertex);
    const auto count = static_cast<size_t>(draw.vertexCount);
    _runVertices.resize(at + count * kRunFloatsPerVertex);
    // Taken after the resize, which may move the storage. Each vertex gets position in floats 0
    // and 1, texture coordinates in 2 and 3, and its part in 4; flushArrayRun relies on this
    // layout.
    float* out = &_runVertices[at];
    for (size_t i = 0; i < count; ++i, out += kRunFloatsPerVertex) {
        pairAt(*positions, first + i, out);
        pairAt(*coordinates, first + i, out + 2);
        out[4] = part;
    }
}

void GLES2Renderer::flushArrayRun() {
    // The matrices double as the mark of an open run: none means nothing to send. A run is drawn
    // with a single call, in which a_part tells the shader which of the uploaded matrices belongs
    // to a vertex.
    if (_runMatrices.empty()) return;
    const size_t vertices = _runVertices.size() / kRunFloatsPerVertex;
    const auto parts = static_cast<GLsizei>(_runMatrices.size() / 16);
    GLProgram* program = programFor(ShaderProgram::getJoinedTextureUColor());
    if (program) {
        glBindBuffer(GL_ARRAY_BUFFER, _arrayRunBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_runVertices.size() * sizeof(float)),
                     _runVertices.data(), GL_STREAM_DRAW);
        _vertexBufferBound = false;
        useProgram(program);
        glUniformMatrix4fv(program->uniformLocation("u_MVPMatrices"), parts, GL_FALSE,
                           _runMatrices.data());
        bindTexture(_runTexture);
        applyBlend(_runBlend);
        const auto stride = static_cast<GLsizei>(kRunFloatsPerVertex * sizeof(float));
        for (const GLProgram::Attribute& attribute : program->getAttributes()) {
            const auto location = static_cast<GLuint>(attribute.location);
            // Offsets are in floats and follow the layout written by appendToArrayRun;
            // kUnknownBase marks an attribute the run has no data for.
            const size_t offset = attribute.name == "a_position"   ? 0
                                  : attribute.name == "a_texCoord" ? 2
                                  : attribute.name == "a_part"     ? 4
                                                                   : kUnknownBase;
            if (offset == kUnknownBase) {
                glDisableVertexAttribArray(location);
                continue;
            }
            glEnableVertexAttribArray(location);
            glVertexAttribPointer(location, attribute.name == "a_part" ? 1 : 2, GL_FLOAT, GL_FALSE,
                                  stride, reinterpret_cast<const void*>(offset * sizeof(float)));
        }
        // The arrays were switched and pointed at the run's buffer outside the cache, so the next
        // batch must set them all again.
        _enabledSlots = kUnknownSlots;
        _slotBase.fill(kUnknownBase);
        applyUniforms(program, *_runState);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices));
        QV_GL_CHECK("glDrawArrays (joined)");
    }
    // Done even when the program did not build: the run is dropped, and the next draw can start a
    // new one. clear keeps the capacity for later runs.
    _runVertices.clear();
    _runMatrices.clear();
    _runState = nullptr;
    _runTexture = nullptr;
}

// Unlike QV_GL_CHECK this also asks GL in release builds, and that can stall the pipeline.
bool GLES2Renderer::checkGraphicsError(const char* where, int line) {
    bool found = false;
    for (int i = 0; i < 8; ++i) {  // bounded: a lost context may report errors forever
        const GLenum code = glGetError();
        if (code == GL_NO_ERROR) break;
        QV_LOGE(kTag, "%s line %d: %s (0x%04x)", where ? where : "?", line, gl::errorName(code),
                code);
        found = true;
    }
    return found;
}

void GLES2Renderer::drawStatsOverlay() {
    if (!_overlay || !_overlay->getTexture()) return;
    const FrameInfo& frame = getFrameInfo();
    // Larger text on taller framebuffers: 1080 rows give 4, 720 give 3 and 480 give 2.
    const float scale =
        frame.framebufferHeight >= 1000 ? 4.0f : (frame.framebufferHeight >= 500 ? 3.0f : 2.0f);
    const std::vector<QuadVertices> quads =
        _overlay->buildQuads(StatsOverlay::linesFor(_current, _frameMilliseconds), scale);
    std::vector<Vertex> vertices;
    vertices.reserve(quads.size() * 4);
    for (const QuadVertices& quad : quads)
        vertices.insert(vertices.end(), {quad.bl, quad.br, quad.tl, quad.tr});
    // The shared quad index buffer reaches no further than this many vertices, so surplus text is
    // cut off.
    if (vertices.size() > kMaxBatchVertices) vertices.resize(kMaxBatchVertices);
    // In framebuffer pixels, outside the frame's counts.
    setFrameProjection(Rect(0, 0, static_cast<float>(frame.framebufferWidth),
                            static_cast<float>(frame.framebufferHeight)));
    // Overwrites the frame's vertices from the start of the store, so it has to come after the
    // last batch has been issued.
    uploadVertices(vertices.data(), vertices.size());
    Batch batch;
    batch.texture = _overlay->getTexture();
    batch.blend = BlendFunc::alphaPremultiplied();
    batch.vertexCount = static_cast<uint32_t>(vertices.size());
    batch.indexCount = static_cast<uint32_t>(vertices.size() / 4 * 6);
    batch.quadsOnly = true;
    drawBatch(batch);
}

bool GLES2Renderer::readFramebuffer(std::vector<uint8_t>& rgba, int& width, int& height) {
    int left = 0, bottom = 0;
    // Reads the same rectangle the frame was drawn into, without the bars around it. width and
    // height are set even when the result is false; rgba changes on success alone.
    frameViewport(left, bottom, width, height);
    if (width <= 0 || height <= 0) return false;
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> bottomUp(rowBytes * static_cast<size_t>(height));
    glReadPixels(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    if (QV_GL_CHECK("glReadPixels")) return false;
    rgba.resize(bottomUp.size());
    for (int y = 0; y < height; ++y) {
        // GL delivers the bottom row first and the caller gets the top row first: with height 3,
        // output row 0 comes from row 2.
        std::memcpy(&rgba[static_cast<size_t>(y) * rowBytes],
                    &bottomUp[static_cast<size_t>(height - 1 - y) * rowBytes], rowBytes);
    }
    // What the window shows is opaque, whatever alpha blending left in the framebuffer.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

}  // namespace engine
