#pragma once
// The OpenGL ES 2.0 backend. It needs a current context for its whole life (the shell makes
// one and keeps it current on the main thread). The same code runs on a desktop GL 2.1
// context: only the shader header differs (see ShaderDialect).
//
// Each frame the queued vertices go up in one buffer upload, and the indices of triangle
// lists in another; batches of quads alone draw from a quad index buffer made once. Each
// batch is one glDrawElements with its texture, blend function and program (the built-in
// textured programs without the colour attribute when every vertex is opaque white); a batch of
// several textures binds them to units 0.. and reads each vertex's slot from a third buffer
// (uploaded only when such a batch exists). Custom commands run in queue order in between,
// drawing client-side arrays through `drawArrays`; joinable draws are copied into a run
// that is drawn at once before the next draw of any other kind. The backend forgets its
// cached GL state after each command, so a callback may change any state.

#include <array>
#include <chrono>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/GLProgram.h"
#include "engine/render/Renderer.h"
#include "engine/render/StatsOverlay.h"

namespace engine {

class GLES2Renderer : public Renderer {
public:
    /// Null and one log line when the built-in programs do not build on the current context.
    static std::unique_ptr<GLES2Renderer> create(ShaderDialect dialect);
    ~GLES2Renderer() override;

    void drawArrays(const ArrayDraw& draw) override;
    bool checkGraphicsError(const char* where, int line) override;

    /// The GL_VERSION and GL_RENDERER strings of the context (for the start-up log line).
    static std::string describeContext();
    /// Whether the calling thread has a current GL context at all.
    static bool hasCurrentContext();

    /// The context went away without us (a phone drops it with its surface): forgets every
    /// GL name so that destroying this renderer makes no GL call for objects that no longer
    /// exist (on the next context those names would be someone else's, or errors).
    void abandonContext();

    /// Shows the frame on a drawable surface of another size (a window resized after the
    /// game was laid out): the frame is drawn scaled into the viewport `x, y, width,
    /// height` (surface pixels, origin top-left) and the rest of the surface is cleared
    /// with the frame's clear colour. Screen captures read the viewport. Until this is
    /// called, or after a call with a size of 0, the frame covers the surface one to one.
    void setPresentation(int surfaceWidth, int surfaceHeight, int x, int y, int width, int height);

protected:
    void executeQueue() override;
    bool readFramebuffer(std::vector<uint8_t>& rgba, int& width, int& height) override;

private:
    explicit GLES2Renderer(ShaderDialect dialect);
    bool init();

    /// The compiled program for `source`, built on first use; null when it does not build
    /// (logged once, and the draws using it are skipped).
    GLProgram* programFor(const ShaderProgram* source);
    void useProgram(GLProgram* program);
    /// Binds `texture` (uploading it first if needed) to texture unit `unit`.
    void bindTexture(const Texture2D* texture, GLuint unit = 0);
    /// Sets the program state's uniforms on `program` (in use).
    void applyUniforms(GLProgram* program, const ProgramState& state);
    /// Copies a joinable array draw into the pending run.
    void appendToArrayRun(const ArrayDraw& draw);
    /// Draws the pending run of joined array draws, if any.
    void flushArrayRun();
    void applyBlend(BlendFunc blend);
    void enableSlots(unsigned mask);
    void setProjection(GLProgram* program, const AffineTransform& modelToWorld);
    /// Makes `visible` the projection of the batches that follow.
    void setFrameProjection(const Rect& visible);
    /// Forgets the cached GL state (after a custom command, which may change any of it).
    void forgetState();
    /// Puts `count` vertices at the start of the vertex buffer (and binds it).
    void uploadVertices(const Vertex* vertices, size_t count);
    void drawBatch(const Batch& batch);
    void drawStatsOverlay();

    ShaderDialect _dialect;
    std::unordered_map<uint32_t, std::unique_ptr<GLProgram>> _programs;
    std::unordered_map<uint32_t, bool> _failedPrograms;
    GLuint _vertexBuffer = 0;
    size_t _vertexBufferBytes = 0;  // size of its store
    GLuint _indexBuffer = 0;        // this frame's triangle-list indices
    GLuint _quadIndexBuffer = 0;    // the quad pattern for a full batch, made once
    GLuint _slotBuffer = 0;         // this frame's texture slots
    GLuint _arrayRunBuffer = 0;     // the vertices of a run of joined array draws
    GLuint _whiteTexture = 0;       // bound for untextured draws of textured programs

    // The pending run: x, y, u, v and part index per vertex; one matrix per part.
    static constexpr size_t kRunFloatsPerVertex = 5;
    std::vector<float> _runVertices;
    std::vector<float> _runMatrices;
    const ProgramState* _runState = nullptr;
    const Texture2D* _runTexture = nullptr;
    BlendFunc _runBlend;

    // Cached state; `kUnknown` forces the next call to set it.
    static constexpr GLuint kUnknown = 0xffffffffu;
    GLuint _boundProgram = kUnknown;
    std::array<GLuint, kMaxBatchTextures> _boundTextures{};  // per texture unit
    GLuint _activeUnit = kUnknown;
    BlendFunc _blend{kUnknown, kUnknown};
    // Position, colour, texture coordinate and texture slot: the slots batches use.
    static constexpr unsigned kBatchSlots = 15u;
    unsigned _enabledSlots = kUnknown;
    bool _vertexBufferBound = false;
    GLuint _boundIndexBuffer = kUnknown;
    struct Presentation {
        int surfaceHeight = 0;
        int x = 0, y = 0, width = 0, height = 0;  // origin top-left; width 0: none
    };
    Presentation _presentation;
    /// The viewport for this frame in GL's terms (origin bottom-left).
    void frameViewport(int& x, int& y, int& width, int& height) const;

    // Orthographic projection of the frame's visible rectangle, column-major, and a count
    // of its changes (a program whose `projectionFrame` matches has it already).
    float _projection[16] = {};
    uint64_t _projectionSerial = 0;
    // Byte offset into the vertex buffer (the slot buffer for the last) each batch attribute
    // slot points at.
    static constexpr size_t kUnknownBase = ~size_t{0};
    std::array<size_t, 4> _slotBase{kUnknownBase, kUnknownBase, kUnknownBase, kUnknownBase};
    std::array<int, 4> _viewport{-1, -1, -1, -1};  // x, y, width, height

    std::unique_ptr<StatsOverlay> _overlay;
    std::chrono::steady_clock::time_point _lastFrameEnd;
    double _frameMilliseconds = 0.0;
};

}  // namespace engine
