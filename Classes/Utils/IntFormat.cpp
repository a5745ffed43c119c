/*
 * Walks the format once, copying plain text and handling each '%' where it stands: an escaped
 * percent, a supported conversion passed to formatInt, or anything else copied through as text.
 * The index i is shared by the outer loop and the inner scans, so every branch must leave it on
 * the last character it consumed.
 */
#include "Utils/IntFormat.h"

#include <cstddef>

#include "engine/base/Log.h"

namespace {
constexpr const char* kTag = "format";
}  // namespace

namespace {

/// `n` in decimal with printf's flags and minimum width.
std::string formatInt(int n, bool leftAlign, bool zeroPad, char signChar, size_t width) {
    const long long value = n;  // widened so -INT_MIN fits
    std::string digits = std::to_string(value < 0 ? -value : value);
    std::string sign = value < 0 ? "-" : (signChar ? std::string(1, signChar) : "");
    const size_t length = sign.size() + digits.size();
    if (length >= width) return sign + digits;
    // Zeros go between sign and digits, spaces outside both: -7 at width 4 gives "-007" or "  -7".
    // Left alignment is tested first and so overrides zero padding, as in printf.
    const size_t padding = width - length;
    if (leftAlign) return sign + digits + std::string(padding, ' ');
    if (zeroPad) return sign + std::string(padding, '0') + digits;
    return std::string(padding, ' ') + sign + digits;
}

}  // namespace

std::string formatWithInt(const std::string& format, int n) {
    std::string out;
    bool reported = false;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        // Remembers the '%' so that an unsupported conversion can be copied whole from there.
        const size_t start = i++;
        if (i < format.size() && format[i] == '%') {
            out += '%';
            continue;
        }
        bool leftAlign = false, zeroPad = false;
        char signChar = 0;
        // Flags may come in any order and repeat; a space never replaces a '+' already seen.
        for (; i < format.size(); ++i) {
            const char flag = format[i];
            if (flag == '-')
                leftAlign = true;
            else if (flag == '0')
                zeroPad = true;
            else if (flag == '+')
                signChar = '+';
            else if (flag == ' ')
                signChar = signChar ? signChar : ' ';
            else
                break;
        }
        size_t width = 0;
        for (; i < format.size() && format[i] >= '0' && format[i] <= '9'; ++i) {
            // Digits stop counting once the width reaches 1000, so it cannot overflow or pass
            // 9999: "%12345d" gets width 1234. The remaining digits are still skipped.
            width = width < 1000 ? width * 10 + static_cast<size_t>(format[i] - '0') : width;
        }
        if (i < format.size() && (format[i] == 'd' || format[i] == 'i')) {
            out += formatInt(n, leftAlign, zeroPad, signChar, width);
            continue;
        }
        // Takes in the character that ended the scan, or stops at the end of a format cut short
        // such as "%5".
        const size_t end = i < format.size() ? i + 1 : format.size();
        out.append(format, start, end - start);
        // The loop's ++i then moves to end. With n = 7, "%s_%d" becomes "%s_7".
        i = end - 1;
        if (!reported) {
            QV_LOGW(kTag,
                    "\"%s\": only %%d and %%i take the number; other conversions kept as text",
                    format.c_str());
            reported = true;
        }
    }
    return out;
}
