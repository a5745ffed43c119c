/*
 * Checks the UTF-8 and UTF-16 conversions against tables of expected text. Valid text must match
 * in both directions, while malformed text is compared only with its repaired form, since U+FFFD
 * cannot lead back to the original bytes.
 */
#include "platform/jni/Utf16.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Utf16Case {
    const char* name;
    std::string utf8;
    std::u16string utf16;
};

// Round trips: what the game sends must arrive in Java unchanged, and back.
TEST(Utf16, ValidTextRoundTrips) {
    // The emoji row is U+1F389: less 0x10000 that is 0xF389, whose upper ten bits give D83C and
    // lower ten DF89. The row with a NUL passes its length, or the string would end after "a".
    const Utf16Case cases[] = {
        {"ascii", "T_GAME_START", u"T_GAME_START"},
        {"empty", "", u""},
        {"two-byte", "caf\xC3\xA9", u"caf\u00E9"},
        {"japanese", "\xE3\x83\x9C\xE3\x83\xBC\xE3\x83\xAB", u"\u30DC\u30FC\u30EB"},
        {"emoji is a surrogate pair", "\xF0\x9F\x8E\x89", u"\xD83C\xDF89"},
        {"highest code point", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
        {"embedded nul", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const Utf16Case& c : cases) {
        EXPECT_EQ(jni::utf8ToUtf16(c.utf8), c.utf16) << c.name;
        EXPECT_EQ(jni::utf16ToUtf8(c.utf16), c.utf8) << c.name;
    }
}

// Bad input never fails or reads past its end: each bad sequence is one U+FFFD.
TEST(Utf16, MalformedInputBecomesReplacementCharacters) {
    const Utf16Case cases[] = {
        {"stray continuation", "a\x80z", u"a\uFFFDz"},
        {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"truncated at end", "ok\xE3\x83", u"ok\uFFFD"},
        {"truncated before ascii",
         "\xF0\x9F"
         "x",
         u"\uFFFDx"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD"},
    };
    for (const Utf16Case& c : cases) EXPECT_EQ(jni::utf8ToUtf16(c.utf8), c.utf16) << c.name;

    EXPECT_EQ(jni::utf16ToUtf8(u"\xD83C"), "\xEF\xBF\xBD") << "lone high surrogate at end";
    EXPECT_EQ(jni::utf16ToUtf8(u"\xDF89x"), "\xEF\xBF\xBDx") << "lone low surrogate";
    // The literal is split because "a" is a hex digit and would otherwise become part of the
    // escape.
    EXPECT_EQ(jni::utf16ToUtf8(u"\xD83C"
                               u"a"),
              "\xEF\xBF\xBD"
              "a")
        << "high surrogate before text";
}

}  // namespace
