#pragma once
// Breaks UTF-8 text into lines and places each glyph on its line, in pixels of one font
// size. Lines end at '\n' and, with a wrap width, at the last space that keeps the line
// inside it; the spaces at such a break are dropped, and a word longer than the width
// stays whole on its own line. Glyphs the font lacks are reported once per codepoint and
// take no room. Malformed UTF-8 bytes read as U+FFFD.

#include <string_view>
#include <vector>

#include "engine/ui/FontFace.h"

namespace engine {

struct PlacedGlyph {
    char32_t codepoint = 0;
    Fixed26 penX = 0;  ///< from the line's left edge
};

struct TextLine {
    std::vector<PlacedGlyph> glyphs;
    Fixed26 width = 0;  ///< advance width of the line
};

struct TextLayoutResult {
    std::vector<TextLine> lines;
    FontLineMetrics metrics;
    Fixed26 width = 0;   ///< widest line
    Fixed26 height = 0;  ///< lines x line height (0 for empty text)
};

/// Decodes UTF-8; bad sequences become U+FFFD.
std::vector<char32_t> decodeUtf8(std::string_view text);

/// Lays out `text` with `face` at its current pixel size. `wrapWidth` <= 0: no wrapping.
TextLayoutResult layoutText(FontFace& face, std::string_view text, Fixed26 wrapWidth);

}  // namespace engine
