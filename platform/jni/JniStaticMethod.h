#pragma once
// Looking up a static Java method by class path, name and signature, and keeping Java
// errors from leaking into the next JNI call.

#include <jni.h>

#include "platform/jni/LocalRef.h"

namespace jni {

/// A static method found in its class; the class reference is deleted with it.
struct StaticMethod {
    LocalRef<jclass> owner;
    jmethodID id = nullptr;

    explicit operator bool() const { return id != nullptr; }
};

/// Finds `classPath`.`name` with JNI `signature`. When the class or the method is missing
/// the pending Java error is cleared, one line names what was looked for, and the result is
/// empty.
StaticMethod findStaticMethod(JNIEnv* env, const char* classPath, const char* name,
                              const char* signature);

/// When a Java exception is pending: logs it (with `context`, and the exception's own
/// text), clears it and returns true. Otherwise returns false.
bool clearPendingException(JNIEnv* env, const char* context);

}  // namespace jni
