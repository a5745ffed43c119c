/*
 * Turns a ShaderProgram's two sources into a linked GL program and records what the backend needs
 * to draw with it. Each body gets a header for the context's dialect, is compiled, and is linked
 * with the shared attribute names pinned to fixed slots. After a successful link the active
 * attributes are listed and the sampler uniforms are pointed at their texture units. A failure to
 * compile or link is logged and gives null, with the GL objects made so far deleted.
 */
#include "engine/render/GLProgram.h"

#include <string>

#include "engine/base/Log.h"
#include "engine/render/GLCheck.h"
#include "engine/render/ShaderProgram.h"

namespace {
constexpr const char* kTag = "gl";
}  // namespace

namespace engine {
namespace {

// Fragment shaders of GLSL ES need a default float precision; vertex shaders keep highp,
// which positions of large worlds need. Desktop GLSL 1.20 knows no precision qualifiers.
std::string withHeader(const std::string& body, GLenum type, ShaderDialect dialect) {
    // The precision qualifiers become empty macros here, so bodies written for GLSL ES still
    // compile. The version directive has to come first, so a body must not bring its own.
    if (dialect == ShaderDialect::DesktopGL) {
        return "#version 120\n#define lowp\n#define mediump\n#define highp\n" + body;
    }
    return type == GL_FRAGMENT_SHADER ? "#version 100\nprecision mediump float;\n" + body
                                      : "#version 100\n" + body;
}

std::string infoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    isProgram ? glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length)
              : glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the terminating null, so 1 means an empty log.
    if (length <= 1) return "(no message)";
    std::string text(static_cast<size_t>(length), '\0');
    isProgram ? glGetProgramInfoLog(object, length, nullptr, text.data())
              : glGetShaderInfoLog(object, length, nullptr, text.data());
    while (!text.empty() && (text.back() == '\0' || text.back() == '\n')) text.pop_back();
    for (char& c : text) {
        if (c == '\n') c = ' ';  // one log line
    }
    return text;
}

GLuint compile(const ShaderProgram& source, GLenum type, ShaderDialect dialect) {
    const GLuint shader = glCreateShader(type);
    const std::string text =
        withHeader(type == GL_VERTEX_SHADER ? source.getVertexSource() : source.getFragmentSource(),
                   type, dialect);
    const char* pointer = text.c_str();
    glShaderSource(shader, 1, &pointer, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        QV_LOGE(kTag, "program %s: %s shader does not compile: %s", source.getName().c_str(),
                type == GL_VERTEX_SHADER ? "vertex" : "fragment", infoLog(shader, false).c_str());
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

std::unique_ptr<GLProgram> GLProgram::build(const ShaderProgram& source, ShaderDialect dialect) {
    const GLuint vertex = compile(source, GL_VERTEX_SHADER, dialect);
    const GLuint fragment = vertex ? compile(source, GL_FRAGMENT_SHADER, dialect) : 0;
    if (!vertex || !fragment) {
        if (vertex) glDeleteShader(vertex);
        return nullptr;
    }
    std::unique_ptr<GLProgram> program(new GLProgram());
    program->_name = glCreateProgram();
    glAttachShader(program->_name, vertex);
    glAttachShader(program->_name, fragment);
    // Bindings take effect at the next link, so these must stay ahead of glLinkProgram. Binding a
    // name the shader does not declare is no error.
    glBindAttribLocation(program->_name, kPositionSlot, "a_position");
    glBindAttribLocation(program->_name, kColorSlot, "a_color");
    glBindAttribLocation(program->_name, kTexCoordSlot, "a_texCoord");
    // Both names go to slot 3, so a program may use one or the other, not both.
    glBindAttribLocation(program->_name, kBatchExtraSlot, "a_textureSlot");
    glBindAttribLocation(program->_name, kBatchExtraSlot, "a_part");
    glLinkProgram(program->_name);
    // The program keeps the compiled code; the shader objects can go now.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program->_name, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        QV_LOGE(kTag, "program %s does not link: %s", source.getName().c_str(),
                infoLog(program->_name, true).c_str());
        return nullptr;  // the destructor deletes the program object
    }

    GLint count = 0;
    glGetProgramiv(program->_name, GL_ACTIVE_ATTRIBUTES, &count);
    for (GLint i = 0; i < count; ++i) {
        char name[128];
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveAttrib(program->_name, static_cast<GLuint>(i), sizeof name, &length, &size,
                          &type, name);
        const GLint location = glGetAttribLocation(program->_name, name);
        // Built-in inputs such as desktop GL's gl_Vertex can be listed as active but have no
        // location.
        if (location < 0) continue;
        program->_attributes.push_back({std::string(name, static_cast<size_t>(length)), location});
        // One bit per location, read back by usesSlot: position and texture coordinate alone give
        // 1 | 4 = 5. The bound keeps the shift inside the mask.
        if (location < 32) program->_slotMask |= 1u << location;
    }
    program->_mvpLocation = glGetUniformLocation(program->_name, "u_MVPMatrix");
    // glUniform1i writes to the program in use, so this must precede the sampler setup. The new
    // program is still the current one when build returns.
    glUseProgram(program->_name);
    if (const GLint sampler = glGetUniformLocation(program->_name, "u_texture"); sampler >= 0)
        glUniform1i(sampler, 0);
    // Texture-set programs: sampler n reads unit n.
    for (GLint unit = 0; unit < 32; ++unit) {
        const std::string name = "u_texture" + std::to_string(unit);
        const GLint sampler = glGetUniformLocation(program->_name, name.c_str());
        // The numbering must have no gap: with u_texture0, u_texture1 and u_texture3 active, the
        // loop stops at 2 and u_texture3 keeps its initial unit 0.
        if (sampler < 0) break;
        glUniform1i(sampler, unit);
    }
    QV_GL_CHECK("GLProgram::build");
    return program;
}

GLProgram::~GLProgram() {
    if (_name) glDeleteProgram(_name);
}

GLint GLProgram::uniformLocation(const std::string& name) {
    if (auto found = _uniforms.find(name); found != _uniforms.end()) return found->second;
    const GLint location = glGetUniformLocation(_name, name.c_str());
    // Locations change only with a relink, which does not happen after build, so a cached one, -1
    // included, stays valid.
    _uniforms.emplace(name, location);
    return location;
}

}  // namespace engine
