/*
 * Fills and searches the two lists a ProgramState keeps, one of uniforms and one of attribute
 * arrays. The typed uniform setters end in setUniform, which, like setVertexAttribArray,
 * overwrites the entry of the same name or appends a new one, so a name occurs once and keeps its
 * first place. Renderer::joinArrayDraw compares uniform lists in order, so that place counts.
 */
#include "engine/render/ProgramState.h"

#include <new>

#include "engine/base/Log.h"

namespace {
constexpr const char* kTag = "render";
}  // namespace

namespace engine {

ProgramState* ProgramState::create(const ShaderProgram* program) {
    if (!program) {
        QV_LOGE(kTag, "ProgramState::create: no program");
        return nullptr;
    }
    auto* state = new (std::nothrow) ProgramState(program);
    return createdOrNull(state, state != nullptr);
}

void ProgramState::setUniform(const std::string& name, int components,
                              std::array<float, 4> values) {
    for (Uniform& uniform : _uniforms) {
        if (uniform.name == name) {
            uniform.components = components;
            uniform.values = values;
            return;
        }
    }
    _uniforms.push_back({name, components, values});
}

void ProgramState::setUniformFloat(const std::string& name, float value) {
    // Unused components are zeroed because the defaulted comparison covers all four: 0.5 set over
    // an earlier vec4 stores {0.5, 0, 0, 0}.
    setUniform(name, 1, {value, 0, 0, 0});
}

void ProgramState::setUniformVec2(const std::string& name, float x, float y) {
    setUniform(name, 2, {x, y, 0, 0});
}

void ProgramState::setUniformVec4(const std::string& name, float x, float y, float z, float w) {
    setUniform(name, 4, {x, y, z, w});
}

void ProgramState::setVertexAttribArray(const std::string& name, int components, const float* data,
                                        int strideBytes) {
    // Checked before the search, so a refused call leaves an earlier array of that name in place.
    if (components < 1 || components > 4 || strideBytes < 0) {
        QV_LOGE(kTag, "attribute %s: %d components, stride %d refused", name.c_str(), components,
                strideBytes);
        return;
    }
    for (Attribute& attribute : _attributes) {
        if (attribute.name == name) {
            attribute = {name, components, data, strideBytes};
            return;
        }
    }
    _attributes.push_back({name, components, data, strideBytes});
}

// The result points into the vector: setting a uniform with a new name may move the elements and
// leave it dangling.
const ProgramState::Uniform* ProgramState::findUniform(const std::string& name) const {
    for (const Uniform& uniform : _uniforms) {
        if (uniform.name == name) return &uniform;
    }
    return nullptr;
}

const ProgramState::Attribute* ProgramState::findAttribute(const std::string& name) const {
    for (const Attribute& attribute : _attributes) {
        if (attribute.name == name) return &attribute;
    }
    return nullptr;
}

}  // namespace engine
