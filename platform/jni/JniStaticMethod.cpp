/*
 * Finds static Java methods and turns pending Java exceptions into log lines. Both entry points
 * clear the error they meet before logging it, because JNI permits very few calls while one is
 * pending.
 */
#include "platform/jni/JniStaticMethod.h"

#include <string>

#include "engine/base/Log.h"
#include "platform/jni/JniString.h"

namespace jni {
namespace {

constexpr const char* kTag = "jni";

/// The exception's toString(), or "" when even that fails.
std::string describe(JNIEnv* env, jthrowable exception) {
    // Expects no pending exception. Looking toString up on Object is enough, since the call
    // dispatches to the exception's own override.
    LocalRef<jclass> objectClass(env, env->FindClass("java/lang/Object"));
    if (!objectClass) {
        env->ExceptionClear();
        return {};
    }
    jmethodID toString = env->GetMethodID(objectClass.get(), "toString", "()Ljava/lang/String;");
    if (!toString) {
        env->ExceptionClear();
        return {};
    }
    LocalRef<jstring> text(env, static_cast<jstring>(env->CallObjectMethod(exception, toString)));
    // toString is Java code and may throw too; that second exception is dropped, and the caller
    // logs the first without text.
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return {};
    }
    return toUtf8(env, text.get());
}

}  // namespace

StaticMethod findStaticMethod(JNIEnv* env, const char* classPath, const char* name,
                              const char* signature) {
    StaticMethod method;
    method.owner = LocalRef<jclass>(env, env->FindClass(classPath));
    if (!method.owner) {
        env->ExceptionClear();
        QV_LOGW(kTag, "class %s not found (for %s%s)", classPath, name, signature);
        return {};
    }
    // The id is valid only while its class stays loaded, which is why the owner travels with it.
    method.id = env->GetStaticMethodID(method.owner.get(), name, signature);
    if (!method.id) {
        env->ExceptionClear();
        QV_LOGW(kTag, "static method %s.%s%s not found", classPath, name, signature);
        return {};
    }
    return method;
}

bool clearPendingException(JNIEnv* env, const char* context) {
    if (!env->ExceptionCheck()) return false;
    // Taken before clearing, because afterwards the VM no longer hands it out; cleared before
    // describe, which calls into Java.
    LocalRef<jthrowable> exception(env, env->ExceptionOccurred());
    env->ExceptionClear();
    const std::string text = exception ? describe(env, exception.get()) : std::string();
    QV_LOGW(kTag, "%s threw %s", context, text.empty() ? "an exception" : text.c_str());
    return true;
}

}  // namespace jni
