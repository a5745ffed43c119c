#pragma once
// An OpenGL ES 2 context on an offscreen pbuffer from Mesa's surfaceless EGL platform
// (llvmpipe where there is no GPU), current on the thread that opened it: real GL drawing
// with no window and no X server. Tests that draw for real skip themselves when `open`
// says why there is none.

#include <EGL/egl.h>

#include <string>

namespace qvtest {

class OffscreenGlContext {
public:
    OffscreenGlContext() = default;
    ~OffscreenGlContext() { close(); }
    OffscreenGlContext(const OffscreenGlContext&) = delete;
    OffscreenGlContext& operator=(const OffscreenGlContext&) = delete;

    /// Makes a new context current on a `width` x `height` pbuffer (the open one, if any, is
    /// closed first). "" when it is current, else why not.
    std::string open(int width, int height);
    /// Destroys the context and its pbuffer, as a phone does when its surface goes. The
    /// display stays initialised (see the source for why).
    void close();

private:
    EGLDisplay _display = EGL_NO_DISPLAY;
    EGLSurface _surface = EGL_NO_SURFACE;
    EGLContext _context = EGL_NO_CONTEXT;
};

}  // namespace qvtest
