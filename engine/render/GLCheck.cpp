/*
 * Turns pending GL errors into log lines with the place of the check and a readable error name.
 */
#include "engine/render/GLCheck.h"

#include <GLES2/gl2.h>

#include <cstring>

#include "engine/base/Log.h"

namespace {
constexpr const char* kTag = "gl";
}  // namespace

namespace engine::gl {

const char* errorName(uint32_t code) {
    switch (code) {
        case GL_INVALID_ENUM:
            return "GL_INVALID_ENUM";
        case GL_INVALID_VALUE:
            return "GL_INVALID_VALUE";
        case GL_INVALID_OPERATION:
            return "GL_INVALID_OPERATION";
        case GL_INVALID_FRAMEBUFFER_OPERATION:
            return "GL_INVALID_FRAMEBUFFER_OPERATION";
        case GL_OUT_OF_MEMORY:
            return "GL_OUT_OF_MEMORY";
        default:
            return "unknown GL error";
    }
}

bool logErrors(const char* function, const char* file, int line) {
    bool found = false;
    // A lost context can report errors forever; a bounded loop cannot hang the frame.
    for (int i = 0; i < 8; ++i) {
        // Each call returns one recorded error and clears it, hence the loop. Errors left by
        // earlier unchecked GL calls come out here too, under this function's name.
        const GLenum code = glGetError();
        if (code == GL_NO_ERROR) break;
        // Logs the part after the last '/'; a path without one is logged whole.
        const char* slash = std::strrchr(file, '/');
        QV_LOGE(kTag, "%s (%s:%d): %s (0x%04x)", function, slash ? slash + 1 : file, line,
                errorName(code), code);
        found = true;
    }
    return found;
}

}  // namespace engine::gl
