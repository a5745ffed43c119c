#pragma once
// UTF-8 <-> UTF-16 for Java strings. Java's own "modified UTF-8" (NewStringUTF,
// GetStringUTFChars) mangles characters outside the basic plane such as emoji, so the
// bridge always crosses the boundary in UTF-16.
//
// Malformed input never fails: each invalid or truncated UTF-8 sequence and each unpaired
// surrogate becomes one U+FFFD.

#include <string>
#include <string_view>

namespace jni {

/// UTF-8 (as the game keeps text) to UTF-16 (as Java keeps it).
std::u16string utf8ToUtf16(std::string_view utf8);
/// UTF-16 to UTF-8.
std::string utf16ToUtf8(std::u16string_view utf16);

}  // namespace jni
