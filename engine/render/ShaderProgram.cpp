#include "engine/render/ShaderProgram.h"

#include <atomic>
#include <utility>

namespace engine {
namespace {

std::atomic<uint32_t> nextProgramId{1};

constexpr const char* kPositionTextureColorVertex = R"(
attribute vec2 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_MVPMatrix;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = u_MVPMatrix * vec4(a_position, 0.0, 1.0);
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

constexpr const char* kPositionTextureColorFragment = R"(
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = v_color * texture2D(u_texture, v_texCoord);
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

constexpr const char* kPositionTextureUColorVertex = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
uniform mat4 u_MVPMatrix;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = u_MVPMatrix * vec4(a_position, 0.0, 1.0);
    v_texCoord = a_texCoord;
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

}  // namespace

ShaderProgram::ShaderProgram(std::string name, std::string vertexSource, std::string fragmentSource)
    : _name(std::move(name)),
      _vertexSource(std::move(vertexSource)),
      _fragmentSource(std::move(fragmentSource)),
      _id(nextProgramId++) {}

const ShaderProgram* ShaderProgram::getBuiltin(BuiltinProgram which) {
    static const ShaderProgram positionTextureColor(
        "PositionTextureColor", kPositionTextureColorVertex, kPositionTextureColorFragment);
    static const ShaderProgram positionColor("PositionColor", kPositionColorVertex,
                                             kPositionColorFragment);
    static const ShaderProgram positionTextureUColor(
        "PositionTextureUColor", kPositionTextureUColorVertex, kPositionTextureUColorFragment);
    switch (which) {
        case BuiltinProgram::PositionTextureColor:
            return &positionTextureColor;
        case BuiltinProgram::PositionColor:
            return &positionColor;
        case BuiltinProgram::PositionTextureUColor:
            return &positionTextureUColor;
    }
    return &positionTextureColor;
}

}  // namespace engine
