/*
 * Keeps the process's Java VM pointer and gets from it a JNIEnv for the calling thread, attaching
 * that thread when the VM does not know it yet. setJavaVM has to run first; until then currentEnv
 * logs and returns null.
 */
#include "platform/jni/JniEnvironment.h"

#include "engine/base/Log.h"

namespace jni {
namespace {

constexpr const char* kTag = "jni";
JavaVM* javaVM = nullptr;

}  // namespace

void setJavaVM(JavaVM* vm) {
    javaVM = vm;
}

JavaVM* getJavaVM() {
    return javaVM;
}

JNIEnv* currentEnv() {
    if (!javaVM) {
        QV_LOGE(kTag, "no Java VM: the library was not loaded by a JVM");
        return nullptr;
    }
    void* env = nullptr;
    // Asked on each call, since a JNIEnv is valid only on its own thread.
    const jint status = javaVM->GetEnv(&env, JNI_VERSION_1_6);
    if (status == JNI_OK) return static_cast<JNIEnv*>(env);
    if (status == JNI_EDETACHED) {
        JNIEnv* attached = nullptr;
        if (javaVM->AttachCurrentThread(reinterpret_cast<void**>(&attached), nullptr) == JNI_OK) {
            QV_LOGI(kTag, "attached the calling thread to the Java VM");
            return attached;
        }
        QV_LOGE(kTag, "could not attach the calling thread to the Java VM");
        return nullptr;
    }
    QV_LOGE(kTag, "the Java VM does not offer JNI 1.6 (status %d)", static_cast<int>(status));
    return nullptr;
}

}  // namespace jni
