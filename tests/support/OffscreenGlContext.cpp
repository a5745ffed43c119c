/*
 * Gives tests an OpenGL ES 2 context that draws into an off-screen pbuffer, with no window or X
 * server. Opening returns an empty string on success and otherwise the reason, after releasing
 * whatever had been created. The context becomes current on the thread that opened it, so GL calls
 * belong on that thread. Closing may be repeated, because the display handle doubles as the
 * "something is open" mark.
 */
#include "tests/support/OffscreenGlContext.h"

#include <EGL/eglext.h>

#include <cstdio>

namespace qvtest {

std::string OffscreenGlContext::open(int width, int height) {
    close();
    // An extension function, so it is looked up at run time and may be absent.
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return "EGL has no platform displays";
    _display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (_display == EGL_NO_DISPLAY || !eglInitialize(_display, nullptr, nullptr)) {
        // Resets the handle so that a later close() has nothing to do.
        _display = EGL_NO_DISPLAY;
        return "no surfaceless EGL display (Mesa's EGL is not installed)";
    }
    // Attribute and value pairs ended by EGL_NONE. The colour sizes are minimums, not exact
    // matches.
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_ES2_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_ALPHA_SIZE,
                                       8,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // The call can succeed with no match, so the count is checked too.
    if (!eglChooseConfig(_display, configAttributes, &config, 1, &count) || count < 1) {
        close();
        return "no OpenGL ES 2 pbuffer configuration";
    }
    // Selects the API that eglCreateContext makes a context for, so it has to come first.
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    _context = eglCreateContext(_display, config, EGL_NO_CONTEXT, contextAttributes);
    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    _surface = eglCreatePbufferSurface(_display, config, surfaceAttributes);
    if (_context == EGL_NO_CONTEXT || _surface == EGL_NO_SURFACE ||
        !eglMakeCurrent(_display, _surface, _surface, _context)) {
        // Read before close(), whose own EGL calls would replace the error code.
        const EGLint error = eglGetError();
        close();
        char text[64];
        std::snprintf(text, sizeof text, "no context on a pbuffer (EGL error 0x%x)", error);
        return text;
    }
    return {};
}

void OffscreenGlContext::close() {
    if (_display == EGL_NO_DISPLAY) return;
    // Released first, because EGL puts off destroying a context or surface that is still current.
    eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    // Checked one by one, since a failed open may have made only the context or only the surface.
    if (_context != EGL_NO_CONTEXT) eglDestroyContext(_display, _context);
    if (_surface != EGL_NO_SURFACE) eglDestroySurface(_display, _surface);
    // No eglTerminate: it unloads the driver, and the leak checker can then no longer tell
    // the driver's own start-up allocations (suppressed by library) from ours. The next
    // open initialises the same display again, which EGL allows.
    _display = EGL_NO_DISPLAY;
    _surface = EGL_NO_SURFACE;
    _context = EGL_NO_CONTEXT;
}

}  // namespace qvtest
