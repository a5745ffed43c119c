/*
 * Turns UTF-8 text into positioned lines. layoutText decodes the text, drops carriage returns and
 * characters without a glyph, and gathers the rest with their advances until a newline or the end
 * of the text. wrapParagraph then decides where that paragraph breaks, and placeRun sets the pen
 * positions of each resulting line. Measuring and placing add up the same kerning and advances, so
 * a change to one must be made in the other or lines will no longer match the width they were
 * broken for.
 */
#include "engine/ui/TextLayout.h"

#include <algorithm>

namespace engine {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

struct Advanced {
    char32_t codepoint;
    Fixed26 advance;
};

// Places a run of glyphs (no line breaks) on one line.
TextLine placeRun(FontFace& face, const std::vector<Advanced>& run, size_t begin, size_t end) {
    TextLine line;
    Fixed26 pen = 0;
    char32_t previous = 0;
    // The pen is stored after kerning and before the advance: advances 10 and 8 with kerning -1
    // give pens 0 and 9 and a width of 17.
    for (size_t i = begin; i < end; ++i) {
        if (previous) pen += face.kerning(previous, run[i].codepoint);
        line.glyphs.push_back({run[i].codepoint, pen});
        pen += run[i].advance;
        previous = run[i].codepoint;
    }
    line.width = pen;
    return line;
}

// Splits one paragraph at spaces so that each line fits `wrapWidth`, in one pass per line.
void wrapParagraph(FontFace& face, const std::vector<Advanced>& run, Fixed26 wrapWidth,
                   std::vector<TextLine>& lines) {
    size_t start = 0;
    while (true) {
        // Walk the line once: remember the last space before which the text still fits.
        size_t breakAt = 0;
        // With advances of 4, no kerning and a wrap width of 10, "ab cd" sees its space at pen 8,
        // so the break is noted there; the full 20 does not fit, and the lines become "ab" and
        // "cd", each 8 wide.
        bool fits = true;
        Fixed26 pen = 0;
        for (size_t i = start; i < run.size(); ++i) {
            // No kerning before the first glyph of a line, as in placeRun.
            if (i > start) pen += face.kerning(run[i - 1].codepoint, run[i].codepoint);
            if (run[i].codepoint == U' ' && i > start) {
                if (pen > wrapWidth && wrapWidth > 0) break;
                breakAt = i;
            }
            pen += run[i].advance;
            if (wrapWidth > 0 && pen > wrapWidth) fits = false;
        }
        // An empty paragraph fits too and gives an empty line, which is how blank lines keep their
        // height.
        if (wrapWidth <= 0 || fits) {
            lines.push_back(placeRun(face, run, start, run.size()));
            return;
        }
        // Zero can stand for "no break found" because a break is noted only past `start`, so at
        // index 1 or later.
        if (breakAt == 0) {
            // No space keeps the line inside: the first word stays whole on its own line.
            breakAt = start;
            while (breakAt < run.size() && run[breakAt].codepoint != U' ') ++breakAt;
            if (breakAt >= run.size()) {
                lines.push_back(placeRun(face, run, start, run.size()));
                return;
            }
        }
        // Spaces around a break belong to neither line, so alignment sees the visible text.
        size_t end = breakAt;
        while (end > start && run[end - 1].codepoint == U' ') --end;
        lines.push_back(placeRun(face, run, start, end));
        start = breakAt;
        while (start < run.size() && run[start].codepoint == U' ') ++start;  // spaces end the line
        // Nothing but spaces was left, so no empty line follows.
        if (start >= run.size()) return;
    }
}

}  // namespace

std::vector<char32_t> decodeUtf8(std::string_view text) {
    std::vector<char32_t> out;
    // Each round of the loop emits one codepoint and uses at least one byte, so the byte count is
    // an upper bound.
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int length = 0;
        char32_t value = 0;
        if (lead < 0x80) {
            length = 1;
            value = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            value = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            value = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            value = lead & 0x07;
        }
        // Length stays 0 for a stray continuation byte or an impossible lead; the size check keeps
        // the loop below from reading past the end of a cut-off sequence.
        bool valid = length > 0 && i + static_cast<size_t>(length) <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((next & 0xC0) != 0x80) valid = false;
            // Each continuation byte adds six bits: C3 A9 gives 0x03, then 0x03 << 6 | 0x29 =
            // 0xE9.
            value = (value << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not characters.
        static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (valid &&
            (value < kMinimum[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)))
            valid = false;
        // Only one byte is skipped, so decoding picks up again at the next possible lead: E2 82 41
        // gives two replacements and then 'A'.
        if (!valid) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        out.push_back(value);
        i += static_cast<size_t>(length);
    }
    return out;
}

TextLayoutResult layoutText(FontFace& face, std::string_view text, Fixed26 wrapWidth) {
    TextLayoutResult result;
    result.metrics = face.lineMetrics();
    if (text.empty()) return result;

    std::vector<Advanced> paragraph;
    auto finishParagraph = [&] {
        wrapParagraph(face, paragraph, wrapWidth, result.lines);
        paragraph.clear();
    };
    for (char32_t c : decodeUtf8(text)) {
        if (c == U'\n') {
            finishParagraph();
            continue;
        }
        if (c == U'\r') continue;
        // Skipped before the paragraph is built, so the neighbours on both sides are kerned
        // against each other.
        if (!face.hasGlyph(c)) {
            face.reportMissingGlyph(c);
            continue;
        }
        paragraph.push_back({c, face.advance(c)});
    }
    // The text after the last newline is a paragraph even when empty: "a\n" gives two lines.
    finishParagraph();

    for (const TextLine& line : result.lines) result.width = std::max(result.width, line.width);
    result.height = result.metrics.height * static_cast<Fixed26>(result.lines.size());
    return result;
}

}  // namespace engine
