#pragma once
// A program plus the values a node gives it: uniforms by name and client-side attribute
// arrays. It is plain data; the GL backend applies it when a custom command draws with it.
// Uniform and attribute names the program does not have are ignored when drawing.

#include <array>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Ref.h"

namespace engine {

class ShaderProgram;

class ProgramState : public Ref {
public:
    /// A state for `program` (not owned: built-in programs live for the whole process);
    /// null when `program` is null.
    static ProgramState* create(const ShaderProgram* program);

    const ShaderProgram* getProgram() const { return _program; }

    void setUniformFloat(const std::string& name, float value);
    void setUniformVec2(const std::string& name, float x, float y);
    void setUniformVec4(const std::string& name, float x, float y, float z, float w);
    void setUniformColor(const std::string& name, const Color4F& color) {
        setUniformVec4(name, color.r, color.g, color.b, color.a);
    }

    /// Points attribute `name` at `data`: `components` floats per vertex (1..4), not
    /// normalised, `strideBytes` apart (0 = tightly packed). The array is not copied: it
    /// must stay alive and unmoved while the state is drawn with, until it is pointed
    /// elsewhere.
    void setVertexAttribArray(const std::string& name, int components, const float* data,
                              int strideBytes = 0);

    struct Uniform {
        std::string name;
        int components = 0;  ///< 1, 2 or 4 floats
        std::array<float, 4> values{};
        bool operator==(const Uniform&) const = default;
    };
    struct Attribute {
        std::string name;
        int components = 0;
        const float* data = nullptr;
        int strideBytes = 0;
    };
    const std::vector<Uniform>& getUniforms() const { return _uniforms; }
    const std::vector<Attribute>& getAttributes() const { return _attributes; }
    /// Null when no uniform of that name was set.
    const Uniform* findUniform(const std::string& name) const;
    const Attribute* findAttribute(const std::string& name) const;

private:
    explicit ProgramState(const ShaderProgram* program) : _program(program) {}
    void setUniform(const std::string& name, int components, std::array<float, 4> values);

    const ShaderProgram* _program;
    std::vector<Uniform> _uniforms;
    std::vector<Attribute> _attributes;
};

}  // namespace engine
