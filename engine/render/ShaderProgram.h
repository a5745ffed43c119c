#pragma once
// A shader program as source text: the GL backend compiles it on first use, the null backend
// never does. Sources are GLSL ES 1.00 bodies without a #version line; the backend adds the
// header its context needs (precision for GL ES, empty precision qualifiers for desktop GL).
//
// Attribute and uniform names the backends fill in: "a_position" (vec2, points),
// "a_color" (vec4, normalised bytes), "a_texCoord" (vec2), "u_MVPMatrix" (mat4, projection
// times model), "u_texture" (sampler on unit 0), "u_color" (vec4, ProgramState uniform).
// The batching forms of the built-ins add "a_textureSlot" or "a_part" (float attributes).

#include <cstdint>
#include <string>

namespace engine {

enum class BuiltinProgram {
    PositionTextureColor,   ///< textured quads with per-vertex colour (sprites)
    PositionColor,          ///< solid colour with per-vertex colour (layers, vector drawing)
    PositionTextureUColor,  ///< position + texture coordinate, uniform colour "u_color"
    PositionTexture,        ///< textured quads that are opaque white (no colour at all)
};

class ShaderProgram {
public:
    /// The built-in programs live for the whole process.
    static const ShaderProgram* getBuiltin(BuiltinProgram which);
    /// PositionTextureColor (or PositionTexture, without `perVertexColor`) for a batch of
    /// `textureCount` textures (2 up to the renderer's kMaxBatchTextures; null otherwise):
    /// samplers "u_texture0".. on units 0.., and the vertex's slot in "a_textureSlot".
    static const ShaderProgram* getTextureSet(uint32_t textureCount, bool perVertexColor = true);
    /// PositionTextureUColor for joined array draws: "u_MVPMatrices" holds one matrix per
    /// part (up to the renderer's kMaxJoinedArrayDraws), "a_part" picks it per vertex.
    static const ShaderProgram* getJoinedTextureUColor();

    /// A program of one's own; the caller keeps it alive as long as it is drawn with.
    ShaderProgram(std::string name, std::string vertexSource, std::string fragmentSource);

    const std::string& getName() const { return _name; }
    const std::string& getVertexSource() const { return _vertexSource; }
    const std::string& getFragmentSource() const { return _fragmentSource; }
    /// Unique per program for the process; backends key their compiled objects by it.
    uint32_t getId() const { return _id; }

private:
    std::string _name;
    std::string _vertexSource;
    std::string _fragmentSource;
    uint32_t _id;
};

}  // namespace engine
