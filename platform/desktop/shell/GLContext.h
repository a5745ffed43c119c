#pragma once
// The GL context kinds the shell asks SDL for: OpenGL ES 2.0 first, and a desktop OpenGL
// 2.1 context (which runs the same GLSL ES 1.00 shader bodies) where ES is not available.

#include <SDL2/SDL.h>

namespace desktop {

enum class ContextKind { GLES2, DesktopGL21 };

/// Sets SDL's GL attributes for `kind`; call before the window is created.
void requestContextAttributes(ContextKind kind);

/// A context of `kind` for `window`, made current; null (SDL's reason logged) on failure.
/// First fixes the C allocator's thresholds for the process (glibc only), so that what a
/// software driver allocates and frees every frame stays mapped between frames.
SDL_GLContext createContext(SDL_Window* window, ContextKind kind);

const char* contextKindName(ContextKind kind);

}  // namespace desktop
