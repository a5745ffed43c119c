#pragma once
// The renderer takes draw commands while the director visits the scene, batches them and
// sends them to a backend: OpenGL ES 2.0, or the null backend that only counts.
//
// Coordinates handed to the renderer are world points (design points after every node
// transform). `beginFrame` fixes the orthographic projection of the visible rectangle onto
// the whole framebuffer, so the content scale factor never appears in vertex data.
//
// Batching rule, shared by every backend (the base class applies it, so the null backend's
// counts are the GL backend's draw calls): a quad or triangle list joins the open batch when
// its texture, blend function and program match and the batch still has room for its
// vertices (16-bit indices: at most 65,536 vertices per batch); anything else, and every
// custom command, closes the batch.
//
// Texture changes need not close it: with the built-in textured program, a batch holds up
// to `kMaxBatchTextures` textures, each bound to a texture unit of its own, and every vertex
// names its texture by a slot number (kept apart from the vertices, only for such batches).
// Each texture keeps its own filter, wrap and mip levels, and the GL backend samples every
// unit and picks the slot's texel exactly, so a fragment gets what the one-texture program
// gives it. (Mesa's software rasteriser still rounds a few edge pixels one step otherwise
// when a frame is drawn at a scale that is not whole: it treats a draw's triangles by what
// else the draw holds.)
//
// Array draws made by consecutive custom commands (nothing queued between them) join too,
// when they use the built-in position + texture-coordinate + uniform-colour program with the
// same texture, blend function and uniform values: one draw with each part's transform
// applied on the GPU as before. A backend may defer a joinable draw, but draws it before
// anything that follows.
//
// A batch of quads alone keeps no indices: every quad uses the same six, so the GL backend
// draws it from one index buffer made at start-up and uploads only the vertices. A triangle
// list joining such a batch writes the quads' indices out first.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Math.h"

namespace engine {

class Texture2D;
class ShaderProgram;
class ProgramState;
class Renderer;

/// Blend factors with GL's numeric values, so that the GL backend passes them through.
struct BlendFunc {
    uint32_t src = 1;       // GL_ONE
    uint32_t dst = 0x0303;  // GL_ONE_MINUS_SRC_ALPHA
    constexpr bool operator==(const BlendFunc&) const = default;

    static constexpr uint32_t kZero = 0;
    static constexpr uint32_t kOne = 1;
    static constexpr uint32_t kSrcAlpha = 0x0302;
    static constexpr uint32_t kOneMinusSrcAlpha = 0x0303;

    /// For textures with premultiplied alpha (every texture the engine loads).
    static constexpr BlendFunc alphaPremultiplied() { return {1, 0x0303}; }
    /// For straight-alpha colours (colour layers, vector drawing).
    static constexpr BlendFunc alphaNonPremultiplied() { return {0x0302, 0x0303}; }
    static constexpr BlendFunc additive() { return {0x0302, 1}; }
    static constexpr BlendFunc disabled() { return {1, 0}; }
};

/// One vertex: world position in points, colour, texture coordinate (0..1). 20 bytes.
struct Vertex {
    Vec2 position;
    Color4B color;
    Vec2 texCoord;
};

/// Four vertices in the order bottom-left, bottom-right, top-left, top-right.
struct QuadVertices {
    Vertex bl, br, tl, tr;
};

/// An allocator whose growth leaves new elements unset, for buffers that write every
/// element they append (the renderer's vertices): setting each vertex to its defaults first
/// costs about as much as copying the real one in. Only for implicit-lifetime types.
template <class T>
struct AppendOnlyAllocator : std::allocator<T> {
    using value_type = T;
    AppendOnlyAllocator() = default;
    template <class U>
    AppendOnlyAllocator(const AppendOnlyAllocator<U>&) noexcept {}
    template <class U>
    void construct(U*) noexcept {}
    template <class U, class... Args>
    void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};

/// What one frame cost; read by tests and the display-stats overlay.
struct RenderStats {
    uint32_t drawCalls = 0;  ///< batches plus draws made by custom commands
    uint32_t quads = 0;
    uint32_t triangles = 0;  ///< from `addTriangles` (quads are not counted here)
    uint32_t customCommands = 0;
};

/// Per-frame setup handed to `beginFrame`.
struct FrameInfo {
    Rect visibleRect;          ///< the design-point rectangle shown in the window
    int framebufferWidth = 0;  ///< pixels
    int framebufferHeight = 0;
    Color4F clearColor{0, 0, 0, 1};
};

/// Primitive of a custom command's array draw.
enum class PrimitiveType { Triangles, TriangleStrip, TriangleFan, Lines, LineStrip, Points };

/// A node that draws itself: queued in visit order like a batch, its callback is run by the
/// backend at that place in the frame (during `endFrame`). The node owns the command; it must
/// stay alive until the frame ends (a node member is the natural home).
class CustomCommand {
public:
    using Callback = std::function<void(Renderer& renderer, const AffineTransform& nodeToWorld)>;

    /// Prepares the next queueing; the node calls it from its `draw` every frame.
    void init(float globalZOrder, const AffineTransform& nodeToWorld) {
        _globalZOrder = globalZOrder;
        _transform = nodeToWorld;
    }
    /// The drawing; it runs with the command's transform.
    Callback func;

    float getGlobalZOrder() const { return _globalZOrder; }
    const AffineTransform& getTransform() const { return _transform; }

private:
    float _globalZOrder = 0.0f;
    AffineTransform _transform;
};

/// One draw from client-side arrays, issued from inside a custom command's callback.
struct ArrayDraw {
    /// Program, uniforms and attribute arrays; the arrays must stay valid during the call.
    const ProgramState* programState = nullptr;
    /// Bound to texture unit 0 (the "u_texture" sampler); null binds none.
    const Texture2D* texture = nullptr;
    BlendFunc blend;
    /// Maps the arrays' coordinates to world points; the backend adds the projection and
    /// sets "u_MVPMatrix".
    AffineTransform modelToWorld;
    PrimitiveType primitive = PrimitiveType::Triangles;
    int firstVertex = 0;
    int vertexCount = 0;
};

/// Called on the main thread at the start of the frame after the capture: whether the file
/// was written, and its full path (empty when no path could be made).
using CaptureCallback = std::function<void(bool succeeded, const std::string& path)>;

class Renderer {
public:
    virtual ~Renderer() = default;

    /// Starts a frame: clears the queue and this frame's counts, and delivers the results of
    /// captures made in the previous frame.
    virtual void beginFrame(const FrameInfo& frame);
    /// Draws everything queued since `beginFrame` and presents nothing (the shell swaps).
    virtual void endFrame();

    /// Queues a textured quad. A null texture draws the colour alone; a null program picks
    /// the built-in one for the texture (textured or solid colour).
    void addQuad(const Texture2D* texture, BlendFunc blend, const QuadVertices& quad,
                 const ShaderProgram* program = nullptr);
    /// Queues an indexed triangle list (vector drawing, progress timers, streaks). Indices
    /// refer to `vertices`; bad indices drop the whole call with one log line.
    void addTriangles(const Texture2D* texture, BlendFunc blend, const Vertex* vertices,
                      size_t vertexCount, const uint16_t* indices, size_t indexCount,
                      const ShaderProgram* program = nullptr);
    /// Queues a node's own drawing; `command` must outlive the frame.
    void addCustomCommand(CustomCommand* command);

    /// Draws client-side arrays (copied during the call); only meaningful inside a custom
    /// command's callback. Counts one draw call unless it joins the previous array draw
    /// (see the batching rule above).
    virtual void drawArrays(const ArrayDraw& draw);
    /// Logs any pending graphics-library error as "<where> line <line>: ..."; true when one
    /// was found. The null backend never finds one.
    virtual bool checkGraphicsError(const char* where, int line);

    /// Captures the frame being built (read back after it is drawn) into the PNG file
    /// `fileName` under FileUtils' writable path. Names with '/', '\\' or "..", and empty
    /// names, are refused. The callback comes at the start of the next frame.
    void captureScreen(CaptureCallback callback, const std::string& fileName);
    /// Same, to a path chosen by the person running the program (the shell's --screenshot).
    void captureScreenToPath(CaptureCallback callback, const std::string& path);

    /// Shows draw calls, quads and frame time in a corner (GL backend; the director's
    /// display-stats flag, forwarded by the shell).
    void setStatsOverlayEnabled(bool enabled) { _statsOverlay = enabled; }
    bool isStatsOverlayEnabled() const { return _statsOverlay; }

    /// Counts of the last finished frame.
    const RenderStats& getLastFrameStats() const { return _lastFrame; }
    /// The frame being built (or last built).
    const FrameInfo& getFrameInfo() const { return _frame; }

    /// Largest vertex count of one batch (16-bit indices).
    static constexpr size_t kMaxBatchVertices = 65536;
    /// Most textures one batch holds: the texture units GL ES 2 guarantees a fragment shader.
    static constexpr uint32_t kMaxBatchTextures = 8;
    /// Most array draws joined into one (one transform each in the joined program).
    static constexpr uint32_t kMaxJoinedArrayDraws = 16;
    /// The six indices of a quad whose first vertex is `firstVertex` of its batch (vertices
    /// in QuadVertices order).
    static void writeQuadIndices(uint32_t firstVertex, uint16_t* out) {
        const auto base = static_cast<uint16_t>(firstVertex);
        out[0] = base;
        out[1] = static_cast<uint16_t>(base + 1);
        out[2] = static_cast<uint16_t>(base + 2);
        out[3] = static_cast<uint16_t>(base + 2);
        out[4] = static_cast<uint16_t>(base + 1);
        out[5] = static_cast<uint16_t>(base + 3);
    }

protected:
    /// Subclasses that draw set this so the base keeps vertex and index data.
    explicit Renderer(bool keepsGeometry) : _keepsGeometry(keepsGeometry) {}

    struct Batch {
        const Texture2D* texture = nullptr;  ///< the first (slot 0) when it holds several
        const ShaderProgram* program = nullptr;
        BlendFunc blend;
        uint32_t firstVertex = 0;  ///< into `_vertices`
        uint32_t vertexCount = 0;
        uint32_t firstIndex = 0;  ///< into `_indices`, relative to `firstVertex`
        uint32_t indexCount = 0;
        /// Textures `_batchTextures[firstTexture ..]`, in slot order, when `textureCount` > 1.
        uint32_t firstTexture = 0;
        uint32_t textureCount = 1;
        /// With several textures: one slot per vertex in `_slots[firstSlot ..]`.
        uint32_t firstSlot = 0;
        /// Only quads so far: the indices are the fixed quad pattern and are not stored.
        bool quadsOnly = false;
        /// Every vertex so far is opaque white (the usual sprite): the GL backend's built-in
        /// textured programs then leave the colour out, which multiplies each texel by 1.
        bool allWhite = true;
    };
    /// The texture of slot `slot` of `batch`.
    const Texture2D* batchTexture(const Batch& batch, uint32_t slot) const {
        return batch.textureCount > 1 ? _batchTextures[batch.firstTexture + slot] : batch.texture;
    }
    struct Command {
        enum class Kind { Batch, Custom } kind = Kind::Batch;
        size_t index = 0;  ///< into `_batches` or `_customs`
    };

    /// Draws the queue. The base version draws no pixels but runs the custom commands'
    /// callbacks in queue order, so their draws are counted as a GPU backend counts them.
    /// Called by `endFrame`.
    virtual void executeQueue();
    /// Reads the drawn framebuffer as RGBA8 rows from the top; false when there are no pixels.
    virtual bool readFramebuffer(std::vector<uint8_t>& rgba, int& width, int& height);

    /// How an array draw stands to the one before it.
    enum class ArrayJoin {
        Alone,   ///< drawn by itself (counted)
        Starts,  ///< may be joined by the next (counted)
        Joins,   ///< part of the draw before it (not counted)
    };
    /// Applies the joining rule to `draw` and counts it; backends call it once per array draw.
    ArrayJoin joinArrayDraw(const ArrayDraw& draw);
    /// Something else was drawn: the next array draw joins nothing. Backends that override
    /// `executeQueue` call it for every batch they draw.
    void closeArrayRun() { _arrayRun.open = false; }
    std::vector<Command> _commands;
    std::vector<Batch> _batches;
    std::vector<CustomCommand*> _customs;
    using VertexList = std::vector<Vertex, AppendOnlyAllocator<Vertex>>;
    VertexList _vertices;  // grown by resize, then every new vertex is written
    std::vector<uint16_t> _indices;
    std::vector<const Texture2D*> _batchTextures;
    std::vector<uint8_t> _slots;  // texture slot per vertex of batches with several textures
    FrameInfo _frame;
    RenderStats _current;
    RenderStats _lastFrame;
    bool _statsOverlay = false;

private:
    struct PendingCapture {
        CaptureCallback callback;
        std::string path;
    };
    struct FinishedCapture {
        CaptureCallback callback;
        bool succeeded = false;
        std::string path;
    };

    /// Returns the batch the next `vertexCount` vertices go into, opening one if needed.
    Batch& batchFor(const Texture2D* texture, BlendFunc blend, const ShaderProgram* program,
                    size_t vertexCount, bool quads);
    /// The open batch when a quad with the states of what joined it last joins it too, with
    /// the texture of the last or the one before (its slot becomes `_joinSlot`): the common
    /// cases, kept apart from `batchFor` so that they cost a few compares. Two, because
    /// pieces of two textures often alternate (a stroke's segments and joints).
    Batch* openQuadBatch(const Texture2D* texture, BlendFunc blend, const ShaderProgram* program) {
        if (!_batchOpen || _batchVertexCount + 4 > kMaxBatchVertices) return nullptr;
        Batch& open = _batches.back();
        if (!(open.blend == blend) || open.program != program) return nullptr;
        if (_joinTexture != texture) {
            if (!texture || _lastButOneTexture != texture) return nullptr;
            std::swap(_joinTexture, _lastButOneTexture);
            std::swap(_joinSlot, _lastButOneSlot);
        }
        _batchVertexCount += 4;
        return &open;
    }
    /// Slot of `texture` in the open batch `open`, adding it when there is room; -1 when the
    /// batch cannot take it.
    int textureSlotIn(Batch& open, const Texture2D* texture, const ShaderProgram* program);
    static bool isOpaqueWhite(const Vertex& vertex) { return vertex.color == Color4B::white(); }
    /// Writes `count` slot numbers for vertices joining a batch with several textures.
    void appendSlots(const Batch& batch, int slot, size_t count) {
        if (batch.textureCount > 1 && _keepsGeometry)
            _slots.insert(_slots.end(), count, static_cast<uint8_t>(slot));
    }
    void finishCaptures();
    bool writeCapture(const std::string& path);

    /// The array draw that the next one may join.
    struct ArrayRun {
        bool open = false;
        const ProgramState* state = nullptr;
        const Texture2D* texture = nullptr;
        BlendFunc blend;
        uint32_t draws = 0;
        size_t vertices = 0;
    };

    bool _keepsGeometry;
    bool _batchOpen = false;
    uint32_t _batchVertexCount = 0;  // vertices in the open batch (also without geometry)
    // Texture and slot of what last joined the open batch.
    const Texture2D* _joinTexture = nullptr;
    int _joinSlot = 0;
    // The texture that joined the open batch before `_joinTexture` (null: none), and its slot.
    const Texture2D* _lastButOneTexture = nullptr;
    int _lastButOneSlot = 0;
    ArrayRun _arrayRun;
    std::vector<PendingCapture> _pendingCaptures;
    std::vector<FinishedCapture> _finishedCaptures;
};

}  // namespace engine
