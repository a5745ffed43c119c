#include "engine/render/ShaderProgram.h"

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/Renderer.h"

namespace engine {
namespace {

std::atomic<uint32_t> nextProgramId{1};

// The vertex shader of the textured programs: with or without a per-vertex colour, and with a
// texture slot for the batches of several textures.
std::string texturedVertex(bool perVertexColor, bool textureSlot) {
    std::string source = "attribute vec2 a_position;\n";
    if (perVertexColor) source += "attribute vec4 a_color;\n";
    source += "attribute vec2 a_texCoord;\n";
    if (textureSlot) source += "attribute float a_textureSlot;\n";
    source += "uniform mat4 u_MVPMatrix;\n";
    if (perVertexColor) source += "varying lowp vec4 v_color;\n";
    source += "varying mediump vec2 v_texCoord;\n";
    if (textureSlot) source += "varying mediump float v_textureSlot;\n";
    source += "void main() {\n    gl_Position = u_MVPMatrix * vec4(a_position, 0.0, 1.0);\n";
    if (perVertexColor) source += "    v_color = a_color;\n";
    source += "    v_texCoord = a_texCoord;\n";
    if (textureSlot) source += "    v_textureSlot = a_textureSlot;\n";
    return source + "}\n";
}

constexpr const char* kPositionTextureColorFragment = R"(
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = v_color * texture2D(u_texture, v_texCoord);
}
)";

constexpr const char* kPositionTextureFragment = R"(
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord);
}
)";

constexpr const char* kPositionColorVertex = R"(
attribute vec2 a_position;
attribute vec4 a_color;
uniform mat4 u_MVPMatrix;
varying lowp vec4 v_color;
void main() {
    gl_Position = u_MVPMatrix * vec4(a_position, 0.0, 1.0);
    v_color = a_color;
}
)";

constexpr const char* kPositionColorFragment = R"(
varying lowp vec4 v_color;
void main() {
    gl_FragColor = v_color;
}
)";

constexpr const char* kPositionTextureUColorFragment = R"(
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
uniform lowp vec4 u_color;
void main() {
    gl_FragColor = u_color * texture2D(u_texture, v_texCoord);
}
)";

// Every unit is sampled outside any branch, so each lookup sees the same coordinate
// derivatives (and mip level) as in a batch of its own; the slot then picks one texel
// whole, which multiplies exactly as the single-texture program does. The slot is the same
// at all three corners, so its interpolated value stays within far less than 0.5 of it.
std::string textureSetFragment(uint32_t textureCount, bool perVertexColor) {
    std::string source = perVertexColor ? "varying lowp vec4 v_color;\n" : "";
    source += "varying mediump vec2 v_texCoord;\nvarying mediump float v_textureSlot;\n";
    for (uint32_t unit = 0; unit < textureCount; ++unit)
        source += "uniform sampler2D u_texture" + std::to_string(unit) + ";\n";
    source += "void main() {\n";
    for (uint32_t unit = 0; unit < textureCount; ++unit) {
        const std::string n = std::to_string(unit);
        source += "    lowp vec4 texel" + n + " = texture2D(u_texture" + n + ", v_texCoord);\n";
    }
    source += "    lowp vec4 texel = texel0;\n";
    for (uint32_t unit = 1; unit < textureCount; ++unit) {
        const std::string n = std::to_string(unit);
        source += "    texel = v_textureSlot > " + std::to_string(unit - 1) + ".5 ? texel" + n +
                  " : texel;\n";
    }
    source += perVertexColor ? "    gl_FragColor = v_color * texel;\n}\n"
                             : "    gl_FragColor = texel;\n}\n";
    return source;
}

// The matrix index is a whole number in a vertex attribute (not interpolated), so each part
// is transformed by exactly the matrix it would have had in a draw of its own.
std::string joinedTextureUColorVertex() {
    return R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
attribute float a_part;
uniform mat4 u_MVPMatrices[)" +
           std::to_string(Renderer::kMaxJoinedArrayDraws) + R"(];
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = u_MVPMatrices[int(a_part)] * vec4(a_position, 0.0, 1.0);
    v_texCoord = a_texCoord;
}
)";
}

}  // namespace

const ShaderProgram* ShaderProgram::getTextureSet(uint32_t textureCount, bool perVertexColor) {
    using ProgramList = std::vector<std::unique_ptr<ShaderProgram>>;
    static const std::array<ProgramList, 2> programs = [] {
        std::array<ProgramList, 2> made;
        for (const bool colored : {false, true}) {
            ProgramList& list = made[colored];
            list.resize(Renderer::kMaxBatchTextures + 1);
            for (uint32_t count = 2; count <= Renderer::kMaxBatchTextures; ++count) {
                list[count] = std::make_unique<ShaderProgram>(
                    std::string(colored ? "PositionTextureColor" : "PositionTexture") +
                        std::to_string(count) + "Textures",
                    texturedVertex(colored, /*textureSlot=*/true),
                    textureSetFragment(count, colored));
            }
        }
        return made;
    }();
    const ProgramList& list = programs[perVertexColor];
    return textureCount < list.size() ? list[textureCount].get() : nullptr;
}

const ShaderProgram* ShaderProgram::getJoinedTextureUColor() {
    static const ShaderProgram joined("PositionTextureUColorJoined", joinedTextureUColorVertex(),
                                      kPositionTextureUColorFragment);
    return &joined;
}

ShaderProgram::ShaderProgram(std::string name, std::string vertexSource, std::string fragmentSource)
    : _name(std::move(name)),
      _vertexSource(std::move(vertexSource)),
      _fragmentSource(std::move(fragmentSource)),
      _id(nextProgramId++) {}

const ShaderProgram* ShaderProgram::getBuiltin(BuiltinProgram which) {
    static const ShaderProgram positionTextureColor(
        "PositionTextureColor", texturedVertex(/*perVertexColor=*/true, /*textureSlot=*/false),
        kPositionTextureColorFragment);
    static const ShaderProgram positionColor("PositionColor", kPositionColorVertex,
                                             kPositionColorFragment);
    static const ShaderProgram positionTextureUColor(
        "PositionTextureUColor", texturedVertex(/*perVertexColor=*/false, /*textureSlot=*/false),
        kPositionTextureUColorFragment);
    static const ShaderProgram positionTexture(
        "PositionTexture", texturedVertex(/*perVertexColor=*/false, /*textureSlot=*/false),
        kPositionTextureFragment);
    switch (which) {
        case BuiltinProgram::PositionTextureColor:
            return &positionTextureColor;
        case BuiltinProgram::PositionColor:
            return &positionColor;
        case BuiltinProgram::PositionTextureUColor:
            return &positionTextureUColor;
        case BuiltinProgram::PositionTexture:
            return &positionTexture;
    }
    return &positionTextureColor;
}

}  // namespace engine
