#pragma once
// One TrueType font file opened with FreeType, shared by every label that uses it. Faces
// are loaded once per full path and live until the program ends (or `unloadAll`), so a
// label can keep a plain pointer. Sizes are in pixels; FreeType's 26.6 fixed-point values
// are kept as integers of 1/64 pixel, so the same text measures the same on every run.
//
// What FreeType computed is kept per pixel size for the face's life: line metrics,
// advances, kerning pairs and rendered glyphs. A label whose text changes every frame (a
// score) then lays out and rasterises from memory; FreeType is asked once per glyph and
// size. The cache grows only with the sizes used and the glyphs met, both few in a game.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace engine {

/// 1/64 pixel, FreeType's 26.6 fixed point.
using Fixed26 = int64_t;

struct FontLineMetrics {
    Fixed26 ascender = 0;   ///< baseline to the top of the line (positive)
    Fixed26 descender = 0;  ///< baseline to the bottom of the line (negative)
    Fixed26 height = 0;     ///< baseline-to-baseline distance
};

/// A glyph's coverage bitmap (one byte per pixel, rows top to bottom) and its placement.
struct GlyphBitmap {
    int width = 0;
    int rows = 0;
    int left = 0;  ///< pen x to the bitmap's left edge, pixels
    int top = 0;   ///< baseline to the bitmap's top row, pixels, y up
    std::vector<uint8_t> coverage;
};

class FontFace {
public:
    /// The face of `fontFile` (resolved through FileUtils); null and one log line when the
    /// file is missing or is no font FreeType can read (asked again on the next call).
    static FontFace* get(const std::string& fontFile);
    /// Closes every face (tests); pointers handed out before become invalid.
    static void unloadAll();

    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const std::string& getName() const { return _name; }
    /// Selects the pixel size used by the calls below (cheap: FreeType is set to it only
    /// when something is not known at that size yet).
    void setPixelSize(float pixels);
    FontLineMetrics lineMetrics();
    bool hasGlyph(char32_t codepoint) const;
    /// Horizontal advance at the current size; 0 for a missing glyph.
    Fixed26 advance(char32_t codepoint);
    /// Kerning between two glyphs at the current size (0 when the font has none).
    Fixed26 kerning(char32_t left, char32_t right);
    /// `codepoint` rendered at the current size, kept with the face (valid until
    /// `unloadAll`); null for a missing glyph or one FreeType cannot render.
    const GlyphBitmap* render(char32_t codepoint);

    /// Logs "font <name> has no glyph for U+XXXX" the first time a codepoint is met; later
    /// calls for the same codepoint stay silent.
    void reportMissingGlyph(char32_t codepoint);

private:
    struct Impl;
    FontFace(std::string name, std::unique_ptr<Impl> impl);

    std::string _name;
    std::unique_ptr<Impl> _impl;
    std::set<char32_t> _reportedMissing;
};

}  // namespace engine
