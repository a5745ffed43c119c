// JNI_OnLoad and the host's callbacks (the engine's own native methods are in
// EngineExports.cpp). Each callback forwards to the game's plain callback so the desktop host
// and the tests take the same path. The host must call them on the engine's render thread.

#include <jni.h>

#include <memory>

#include "App/AppDelegate.h"
#include "Native/NativeCallbacks.h"
#include "Native/NativeInterface.h"
#include "platform/jni/EngineRuntime.h"
#include "platform/jni/JniEnvironment.h"
#include "platform/jni/JniHost.h"

namespace {

/// Java's boolean as the bridge reads it: true exactly when it is 1.
bool toBool(jboolean value) {
    return value == JNI_TRUE;
}

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    jni::setJavaVM(vm);
    static jni::JniHost host;
    NativeInterface::setNativeHost(&host);
    // The application object exists from the load on; the host's first surface starts it.
    jni::EngineRuntime::instance().adoptApplication(std::make_unique<AppDelegate>());
    return JNI_VERSION_1_6;
}

JNIEXPORT jfloat JNICALL Java_jp_korbastelin_Quindlevarsol_Quindlevarsol_windowSizeX(JNIEnv*,
                                                                                     jclass) {
    return NativeInterface::windowSizeX();
}

JNIEXPORT jfloat JNICALL Java_jp_korbastelin_Quindlevarsol_Quindlevarsol_windowSizeY(JNIEnv*,
                                                                                     jclass) {
    return NativeInterface::windowSizeY();
}

JNIEXPORT void JNICALL Java_jp_korbastelin_Quindlevarsol_Quindlevarsol_showHouseAdPopup(JNIEnv*,
                                                                                        jclass) {
    NativeInterface::showHouseAdPopup();
}

JNIEXPORT void JNICALL
Java_jp_korbastelin_Quindlevarsol_Quindlevarsol_requestPermissionsResultExternalStorage(
    JNIEnv*, jclass, jboolean granted) {
    NativeInterface::requestPermissionsResultExternalStorage(toBool(granted));
}

JNIEXPORT void JNICALL Java_jp_korbastelin_Incentive_IncentiveManager_videoAdCompleted(
    JNIEnv*, jclass, jboolean completed) {
    NativeInterface::videoAdCompleted(toBool(completed));
}

JNIEXPORT void JNICALL
Java_jp_korbastelin_GameUtils_Rewards_HintHelper_hintNormCompleted(JNIEnv*, jclass, jboolean done) {
    NativeInterface::hintNormCompleted(toBool(done));
}

JNIEXPORT void JNICALL Java_jp_korbastelin_GameUtils_Rewards_TwitterRewardHelper_tweetCompleted(
    JNIEnv*, jclass, jboolean done) {
    NativeInterface::tweetCompleted(toBool(done));
}

}  // extern "C"
