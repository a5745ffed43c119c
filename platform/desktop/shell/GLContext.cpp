#include "platform/desktop/shell/GLContext.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/base/Log.h"

namespace {
constexpr const char* kTag = "shell";
}  // namespace

namespace desktop {

namespace {

// A software GL driver (Mesa's llvmpipe, what a machine without a GPU runs) allocates a few
// megabytes of scene memory every frame and frees it at the frame's end. glibc's adaptive trim
// threshold can end up below that amount; then the top of the heap goes back to the kernel
// every frame and is faulted in again page by page the next: about a thousand page faults a
// frame with 10,000 small sprites, nearly half of that frame's time. Fixing the thresholds at
// the ceilings of glibc's own adaptation keeps that memory for the next frame; the peak
// resident size stays the same.
void keepPerFrameDriverMemory() {
#if defined(__GLIBC__)
    constexpr int kMmapThresholdBytes = 32 << 20;  // glibc's largest adaptive mmap threshold
    mallopt(M_MMAP_THRESHOLD, kMmapThresholdBytes);
    mallopt(M_TRIM_THRESHOLD, 2 * kMmapThresholdBytes);
#endif
}

}  // namespace

void requestContextAttributes(ContextKind kind) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    if (kind == ContextKind::GLES2) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    } else {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    }
}

SDL_GLContext createContext(SDL_Window* window, ContextKind kind) {
    keepPerFrameDriverMemory();
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        QV_LOGI(kTag, "no %s context: %s", contextKindName(kind), SDL_GetError());
        return nullptr;
    }
    if (SDL_GL_MakeCurrent(window, context) != 0) {
        QV_LOGE(kTag, "%s context cannot be made current: %s", contextKindName(kind),
                SDL_GetError());
        SDL_GL_DeleteContext(context);
        return nullptr;
    }
    return context;
}

const char* contextKindName(ContextKind kind) {
    return kind == ContextKind::GLES2 ? "OpenGL ES 2.0" : "desktop OpenGL 2.1";
}

}  // namespace desktop
