#pragma once
// Game text (UTF-8) to and from Java strings, always through real UTF-16 so characters
// outside the basic plane (emoji in a share message) survive the crossing.

#include <jni.h>

#include <string>
#include <string_view>

#include "platform/jni/LocalRef.h"

namespace jni {

/// A new Java string with the text of `utf8`; empty (with the Java error cleared and
/// logged) when the VM cannot allocate it.
LocalRef<jstring> newJavaString(JNIEnv* env, std::string_view utf8);

/// The text of `text` as UTF-8; "" for null.
std::string toUtf8(JNIEnv* env, jstring text);

}  // namespace jni
