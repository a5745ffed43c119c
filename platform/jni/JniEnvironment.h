#pragma once
// The Java VM the library was loaded into, and the JNI environment of the calling thread.

#include <jni.h>

namespace jni {

/// Remembers the VM; `JNI_OnLoad` calls it once.
void setJavaVM(JavaVM* vm);
JavaVM* getJavaVM();

/// The environment of the calling thread, attaching the thread to the VM if it is not yet
/// (the engine's render thread stays attached for the life of the process). Null, logged,
/// when no VM is known or the thread cannot be attached.
JNIEnv* currentEnv();

}  // namespace jni
