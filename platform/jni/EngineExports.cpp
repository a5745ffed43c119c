// The native methods of the engine's host-side class, jp.korbastelin.engine.EngineRenderer:
// each converts its Java arguments and hands them to the runtime. Malformed arguments (a
// null string, finger arrays of different lengths) are refused with one log line. The host
// must call every one of them on its render thread.

#include <jni.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "platform/jni/EngineRuntime.h"
#include "platform/jni/JniStaticMethod.h"
#include "platform/jni/JniString.h"

namespace {

constexpr const char* kTag = "runtime";

jni::EngineRuntime& runtime() {
    return jni::EngineRuntime::instance();
}

/// The text of `text` in `out`; false (logged) for a null string.
bool readString(JNIEnv* env, jstring text, const char* what, std::string& out) {
    // `out` is left untouched on refusal, so callers use it only when this returns true. An empty
    // string is passed on; the runtime decides about that.
    if (!text) {
        QV_LOGE(kTag, "%s: null string ignored", what);
        return false;
    }
    out = jni::toUtf8(env, text);
    return true;
}

/// The fingers of one touch call: three arrays of the same length.
bool readPointers(JNIEnv* env, jintArray ids, jfloatArray xs, jfloatArray ys, const char* what,
                  std::vector<jni::Pointer>& out) {
    // GetArrayLength must not be given a null reference, so all three are tested before any length
    // is asked for.
    if (!ids || !xs || !ys) {
        QV_LOGE(kTag, "%s: null finger array ignored", what);
        return false;
    }
    // The number of ids sets the finger count. Two ids with two x but one y refuse the whole call,
    // since positions are matched to ids by index alone.
    const jsize count = env->GetArrayLength(ids);
    if (env->GetArrayLength(xs) != count || env->GetArrayLength(ys) != count) {
        QV_LOGE(kTag, "%s: %d ids but %d x and %d y values: ignored", what, static_cast<int>(count),
                static_cast<int>(env->GetArrayLength(xs)),
                static_cast<int>(env->GetArrayLength(ys)));
        return false;
    }
    out.clear();
    // No fingers is not an error: the runtime still gets the empty list and checks its state, but
    // forwards no touch.
    if (count == 0) return true;
    std::vector<jint> idValues(static_cast<size_t>(count));
    std::vector<jfloat> xValues(static_cast<size_t>(count));
    std::vector<jfloat> yValues(static_cast<size_t>(count));
    // The region calls copy into our own buffers, so no array has to be released afterwards,
    // whichever way this returns.
    env->GetIntArrayRegion(ids, 0, count, idValues.data());
    env->GetFloatArrayRegion(xs, 0, count, xValues.data());
    env->GetFloatArrayRegion(ys, 0, count, yValues.data());
    // A failed copy leaves a Java exception pending, and most JNI calls are not allowed in that
    // state; the call is dropped while `out` is still empty.
    if (jni::clearPendingException(env, what)) return false;
    out.resize(static_cast<size_t>(count));
    // Slot i of each array belongs to the same finger: ids {0, 3}, xs {10, 200} and ys {20, 40}
    // become {0, 10, 20} and {3, 200, 40}.
    for (size_t i = 0; i < out.size(); ++i) out[i] = {idValues[i], xValues[i], yValues[i]};
    return true;
}

// Shared path of the four touch exports: the runtime is called once with the whole list, or not at
// all when the arrays are refused.
void forwardTouches(JNIEnv* env, jni::TouchPhase phase, jintArray ids, jfloatArray xs,
                    jfloatArray ys, const char* what) {
    std::vector<jni::Pointer> pointers;
    if (readPointers(env, ids, xs, ys, what, pointers)) runtime().touches(phase, pointers);
}

}  // namespace

extern "C" {

// The JVM finds these functions by name, built from package, class and method, so a rename on
// either side must be made on both. The jclass parameter marks each Java method as static.
JNIEXPORT void JNICALL Java_jp_korbastelin_engine_EngineRenderer_setResourceFolder(JNIEnv* env,
                                                                                   jclass,
                                                                                   jstring path) {
    std::string text;
    if (readString(env, path, "resource folder", text)) runtime().setResourceFolder(text);
}

JNIEXPORT void JNICALL Java_jp_korbastelin_engine_EngineRenderer_setDataFolder(JNIEnv* env, jclass,
                                                                               jstring path) {
    std::string text;
    if (readString(env, path, "data folder", text)) runtime().setDataFolder(text);
}

JNIEXPORT void JNICALL Java_jp_korbastelin_engine_EngineRenderer_setDeviceLanguage(JNIEnv* env,
                                                                                   jclass,
                                                                                   jstring locale) {
    std::string text;
    if (readString(env, locale, "device language", text)) runtime().setDeviceLanguage(text);
}

// The size is passed on unchecked; the runtime refuses a zero or negative side. The first accepted
// call runs the application's start before it returns.
JNIEXPORT void JNICALL Java_jp_korbastelin_engine_EngineRenderer_surfaceCreated(JNIEnv*, jclass,
                                                                                jint width,
                                                                                jint height) {
    runtime().surfaceCreated(width, height);
}

JNIEXPORT void JNICALL Java_jp_korbastelin_engine_EngineRenderer_surfaceChanged(JNIEnv*, jclass,
                                                                                jint width,
                                                                                jint height) {
    runtime().surfaceChanged(width, height);
}

// No time comes from the host: the runtime reads its own clock on each call.
JNIEXPORT void JNICALL Java_jp_korbastelin_engine_EngineRenderer_drawFrame(JNIEnv*, jclass) {
    runtime().drawFrame();
}

JNIEXPORT void JNICALL Java_jp_korbastelin_engine_EngineRenderer_touchesBegan(JNIEnv* env, jclass,
                                                                              jintArray ids,
                                                                              jfloatArray xs,
                                                                              jfloatArray ys) {
    forwardTouches(env, jni::TouchPhase::Began, ids, xs, ys, "touches began");
}

JNIEXPORT void JNICALL Java_jp_korbastelin_engine_EngineRenderer_touchesMoved(JNIEnv* env, jclass,
                                                                              jintArray ids,
                                                                              jfloatArray xs,
                                                                              jfloatArray ys) {
    forwardTouches(env, jni::TouchPhase::Moved, ids, xs, ys, "touches moved");
}

JNIEXPORT void JNICALL Java_jp_korbastelin_engine_EngineRenderer_touchesEnded(JNIEnv* env, jclass,
                                                                              jintArray ids,
                                                                              jfloatArray xs,
                                                                              jfloatArray ys) {
    forwardTouches(env, jni::TouchPhase::Ended, ids, xs, ys, "touches ended");
}

JNIEXPORT void JNICALL Java_jp_korbastelin_engine_EngineRenderer_touchesCancelled(
    JNIEnv* env, jclass, jintArray ids, jfloatArray xs, jfloatArray ys) {
    forwardTouches(env, jni::TouchPhase::Cancelled, ids, xs, ys, "touches cancelled");
}

// Returns only once the runtime has waited for the pending settings save; a host that queues this
// onto its render thread must wait for it to return before it lets the process be stopped.
JNIEXPORT void JNICALL Java_jp_korbastelin_engine_EngineRenderer_pause(JNIEnv*, jclass) {
    runtime().pause();
}

JNIEXPORT void JNICALL Java_jp_korbastelin_engine_EngineRenderer_resume(JNIEnv*, jclass) {
    runtime().resume();
}

// JNI_FALSE also comes back when the game is not running or is paused, so the host's default
// action applies then as well.
JNIEXPORT jboolean JNICALL Java_jp_korbastelin_engine_EngineRenderer_backKey(JNIEnv*, jclass) {
    return runtime().backKey() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_jp_korbastelin_engine_EngineRenderer_shutdown(JNIEnv*, jclass) {
    runtime().shutdown();
}

}  // extern "C"
