/*
 * Converts text one code point at a time between UTF-8 and UTF-16. decodeUtf8 reads and checks one
 * sequence for utf8ToUtf16, which splits large points into surrogate pairs; utf16ToUtf8 joins
 * pairs again and writes bytes through appendUtf8.
 */
#include "platform/jni/Utf16.h"

namespace jni {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

/// Decodes the code point at `i` and advances `i` past it (one byte on error).
char32_t decodeUtf8(std::string_view text, size_t& i) {
    // Needs i below text.size(); each path then advances i by at least one, so the caller's loop
    // ends.
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    size_t length = 0;
    char32_t point = 0;
    // Smallest point that needs this length. E0 80 80 decodes to 0, below 0x800, and is refused as
    // overlong.
    char32_t minimum = 0;
    // C0 and C1 are left out because they could only encode points below 0x80.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, point = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, point = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, point = lead & 0x07, minimum = 0x10000;
    } else {
        ++i;  // stray continuation byte, overlong lead or out-of-range lead
        return kReplacement;
    }
    size_t consumed = 1;
    for (; consumed < length; ++consumed) {
        if (i + consumed >= text.size()) break;
        const auto next = static_cast<unsigned char>(text[i + consumed]);
        if (!isContinuation(next)) break;
        // Each byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        point = (point << 6) | (next & 0x3F);
    }
    if (consumed < length) {
        // The byte that broke the sequence is not consumed: E2 82 41 gives one replacement, then
        // 'A'.
        i += consumed;  // truncated: drop the valid prefix as one error
        return kReplacement;
    }
    i += length;
    const bool surrogate = point >= 0xD800 && point <= 0xDFFF;
    if (point < minimum || surrogate || point > 0x10FFFF) return kReplacement;
    return point;
}

void appendUtf8(std::string& out, char32_t point) {
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (point >> 18));
        out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

}  // namespace

std::u16string utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // Enough for any input: four bytes give at most two units, and an error uses at least one byte
    // for its one unit.
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const char32_t point = decodeUtf8(utf8, i);
        if (point < 0x10000) {
            out += static_cast<char16_t>(point);
        } else {
            // U+1F600 leaves offset 0xF600, whose upper ten bits give D83D and lower ten DE00.
            const char32_t offset = point - 0x10000;
            out += static_cast<char16_t>(0xD800 + (offset >> 10));
            out += static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
        }
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    // A single unit needs at most three bytes, and a pair needs four for its two units.
    out.reserve(utf16.size() * 3);
    for (size_t i = 0; i < utf16.size(); ++i) {
        const char16_t unit = utf16[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
            // Skips the low half; the loop's own step skips the high one.
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            // Only the lone surrogate is replaced, so D83D 0041 still keeps its 'A'.
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

}  // namespace jni
