// The JVM test's stand-in for a phone's GL surface: an OpenGL ES 2 context on an offscreen
// pbuffer from Mesa's surfaceless platform (llvmpipe when there is no GPU), made current on
// the calling thread, which then is the render thread. Closing it destroys the context, as a
// phone does when its surface goes; the next open is a new context.

#include <GLES2/gl2.h>
#include <jni.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/OffscreenGlContext.h"

namespace {

// Never destroyed: a destructor would call into EGL while the JVM shuts down.
qvtest::OffscreenGlContext& current() {
    static auto* context = new qvtest::OffscreenGlContext;
    return *context;
}

}  // namespace

extern "C" {

/// "" when a context is current on a `width` x `height` pbuffer, else why not.
JNIEXPORT jstring JNICALL Java_jp_korbastelin_bridgetest_EglSurface_open(JNIEnv* env, jclass,
                                                                         jint width, jint height) {
    const std::string failure = current().open(width, height);
    return env->NewStringUTF(failure.c_str());
}

JNIEXPORT void JNICALL Java_jp_korbastelin_bridgetest_EglSurface_close(JNIEnv*, jclass) {
    current().close();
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
