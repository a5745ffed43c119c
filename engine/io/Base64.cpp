#include "engine/io/Base64.h"

#include "engine/io/NumberParse.h"

namespace engine {
namespace {

int sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

bool decodeBase64(std::string_view text, std::vector<std::uint8_t>& out) {
    out.clear();
    out.reserve(text.size() / 4 * 3);
    std::uint32_t bits = 0;
    int count = 0;    // sextets in the current quantum
    int padding = 0;  // '=' seen; only more '=' and blanks may follow
    for (const char c : text) {
        if (parse::isBlank(c)) continue;
        if (c == '=') {
            // Padding completes a quantum of two or three sextets, never fewer.
            ++padding;
            if (count < 2 || count + padding > 4) {
                out.clear();
                return false;
            }
            continue;
        }
        const int value = sextet(c);
        if (value < 0 || padding > 0) {
            out.clear();
            return false;
        }
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        if (++count == 4) {
            out.push_back(static_cast<std::uint8_t>(bits >> 16));
            out.push_back(static_cast<std::uint8_t>(bits >> 8));
            out.push_back(static_cast<std::uint8_t>(bits));
            bits = 0;
            count = 0;
        }
    }
    if (padding > 0 && count + padding != 4) {
        out.clear();
        return false;
    }
    // A final quantum of two or three sextets (padded or not) carries one or two bytes.
    if (count == 1) {
        out.clear();
        return false;
    }
    if (count == 2) {
        out.push_back(static_cast<std::uint8_t>(bits >> 4));
    } else if (count == 3) {
        out.push_back(static_cast<std::uint8_t>(bits >> 10));
        out.push_back(static_cast<std::uint8_t>(bits >> 2));
    }
    return true;
}

}  // namespace engine
