/*
 * Copies text between UTF-8 strings and Java strings, with Utf16.h doing the conversion and
 * clearPendingException handling VM failures.
 */
#include "platform/jni/JniString.h"

#include "platform/jni/JniStaticMethod.h"
#include "platform/jni/Utf16.h"

namespace jni {

LocalRef<jstring> newJavaString(JNIEnv* env, std::string_view utf8) {
    const std::u16string utf16 = utf8ToUtf16(utf8);
    // The pointer casts here and in toUtf8 rely on both unit types having the same size.
    static_assert(sizeof(char16_t) == sizeof(jchar));
    jstring text = env->NewString(reinterpret_cast<const jchar*>(utf16.data()),
                                  static_cast<jsize>(utf16.size()));
    if (clearPendingException(env, "NewString")) return {};
    return LocalRef<jstring>(env, text);
}

std::string toUtf8(JNIEnv* env, jstring text) {
    if (!text) return {};
    // Counted in UTF-16 units and passed on explicitly, because the characters need not end in a
    // zero.
    const jsize length = env->GetStringLength(text);
    const jchar* units = env->GetStringChars(text, nullptr);
    if (!units) {
        clearPendingException(env, "GetStringChars");
        return {};
    }
    std::string utf8 =
        utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(units), length));
    // Only after the conversion, since units is invalid from here on.
    env->ReleaseStringChars(text, units);
    return utf8;
}

}  // namespace jni
