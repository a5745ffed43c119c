#pragma once
// A compiled and linked GL program made from a ShaderProgram's sources, with the locations
// the GL backend uses. Internal to the GL backend; needs the context current.

#include <GLES2/gl2.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class ShaderProgram;

/// How the backend prefixes GLSL ES 1.00 bodies for the context it has.
enum class ShaderDialect { GLES2, DesktopGL };

class GLProgram {
public:
    /// Fixed attribute slots bound before linking, so batches never look them up.
    static constexpr GLuint kPositionSlot = 0;
    static constexpr GLuint kColorSlot = 1;
    static constexpr GLuint kTexCoordSlot = 2;
    /// "a_textureSlot" of texture-set batches, "a_part" of joined array draws.
    static constexpr GLuint kBatchExtraSlot = 3;

    /// Null and one log line (with the compiler's message) when it does not build.
    static std::unique_ptr<GLProgram> build(const ShaderProgram& source, ShaderDialect dialect);
    ~GLProgram();
    GLProgram(const GLProgram&) = delete;
    GLProgram& operator=(const GLProgram&) = delete;

    GLuint getName() const { return _name; }
    /// Forgets the program object without deleting it (its context is gone).
    void abandon() { _name = 0; }
    GLint getMvpLocation() const { return _mvpLocation; }
    /// -1 when the program has no such active uniform (cached).
    GLint uniformLocation(const std::string& name);

    struct Attribute {
        std::string name;
        GLint location = -1;
    };
    const std::vector<Attribute>& getAttributes() const { return _attributes; }
    /// Whether the program reads one of the fixed slots.
    bool usesSlot(GLuint slot) const { return (_slotMask >> slot) & 1u; }
    unsigned getSlotMask() const { return _slotMask; }

    /// Frame serial when the batch projection was last set (the backend sets it once a frame).
    uint64_t projectionFrame = 0;

private:
    GLProgram() = default;

    GLuint _name = 0;
    GLint _mvpLocation = -1;
    unsigned _slotMask = 0;
    std::vector<Attribute> _attributes;
    std::unordered_map<std::string, GLint> _uniforms;
};

}  // namespace engine
