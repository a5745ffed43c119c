// The JVM test's stand-in for a phone's GL surface: an OpenGL ES 2 context on an offscreen
// pbuffer from Mesa's surfaceless platform (llvmpipe when there is no GPU), made current on
// the calling thread, which then is the render thread. Closing it destroys the context, as a
// phone does when its surface goes; the next open is a new context.

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <jni.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Surface {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface pbuffer = EGL_NO_SURFACE;
};
Surface current;

void closeSurface() {
    if (current.display == EGL_NO_DISPLAY) return;
    eglMakeCurrent(current.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (current.pbuffer != EGL_NO_SURFACE) eglDestroySurface(current.display, current.pbuffer);
    if (current.context != EGL_NO_CONTEXT) eglDestroyContext(current.display, current.context);
    eglTerminate(current.display);
    current = Surface{};
}

/// Why the surface cannot be made; "" when it was made.
std::string openSurface(int width, int height) {
    closeSurface();
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return "EGL has no platform displays";
    current.display =
        getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (current.display == EGL_NO_DISPLAY || !eglInitialize(current.display, nullptr, nullptr)) {
        current = Surface{};
        return "no surfaceless EGL display (Mesa's EGL is not installed)";
    }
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
    if (!eglChooseConfig(current.display, configAttributes, &config, 1, &count) || count < 1) {
        closeSurface();
        return "no OpenGL ES 2 pbuffer configuration";
    }
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    current.context = eglCreateContext(current.display, config, EGL_NO_CONTEXT, contextAttributes);
    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    current.pbuffer = eglCreatePbufferSurface(current.display, config, surfaceAttributes);
    if (current.context == EGL_NO_CONTEXT || current.pbuffer == EGL_NO_SURFACE ||
        !eglMakeCurrent(current.display, current.pbuffer, current.pbuffer, current.context)) {
        const EGLint error = eglGetError();
        closeSurface();
        char text[64];
        std::snprintf(text, sizeof text, "no context on a pbuffer (EGL error 0x%x)", error);
        return text;
    }
    return {};
}

}  // namespace

extern "C" {

/// "" when a context is current on a `width` x `height` pbuffer, else why not.
JNIEXPORT jstring JNICALL Java_jp_korbastelin_bridgetest_EglSurface_open(JNIEnv* env, jclass,
                                                                         jint width, jint height) {
    const std::string failure = openSurface(width, height);
    return env->NewStringUTF(failure.c_str());
}

JNIEXPORT void JNICALL Java_jp_korbastelin_bridgetest_EglSurface_close(JNIEnv*, jclass) {
    closeSurface();
}

/// GL_VERSION and GL_RENDERER of the current context.
JNIEXPORT jstring JNICALL Java_jp_korbastelin_bridgetest_EglSurface_describe(JNIEnv* env, jclass) {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string text =
        std::string(version ? version : "?") + " on " + (renderer ? renderer : "?");
    return env->NewStringUTF(text.c_str());
}

/// The pbuffer's pixels as ARGB ints, top row first (what BufferedImage takes).
JNIEXPORT jintArray JNICALL Java_jp_korbastelin_bridgetest_EglSurface_readPixels(JNIEnv* env,
                                                                                 jclass, jint width,
                                                                                 jint height) {
    if (width <= 0 || height <= 0) return nullptr;
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<jint> argb(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (jint y = 0; y < height; ++y) {
        const uint8_t* row = rgba.data() + static_cast<size_t>(height - 1 - y) * width * 4;
        for (jint x = 0; x < width; ++x) {
            const uint8_t* p = row + static_cast<size_t>(x) * 4;
            const uint32_t pixel =
                0xFF000000u | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
            argb[static_cast<size_t>(y) * width + x] = static_cast<jint>(pixel);
        }
    }
    jintArray out = env->NewIntArray(static_cast<jsize>(argb.size()));
    if (out) env->SetIntArrayRegion(out, 0, static_cast<jsize>(argb.size()), argb.data());
    return out;
}

}  // extern "C"
