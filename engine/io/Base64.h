#pragma once
// Base64 decoding for the payloads of map files. Blanks (spaces, tabs, line breaks) between
// characters are skipped, as map editors wrap and indent the text; anything else outside
// the alphabet, or misplaced padding, fails the whole decode.

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

/// Decodes `text` into `out`; false (and `out` empty) when it is not valid base64.
[[nodiscard]] bool decodeBase64(std::string_view text, std::vector<std::uint8_t>& out);

}  // namespace engine
