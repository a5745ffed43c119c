/*
 * Turns frame statistics into text quads that draw from a small font texture made in code. The
 * constructor paints the glyph bitmaps side by side into one texture row and adds a solid cell
 * after them; linesFor formats the numbers as strings, and buildQuads turns each character into a
 * quad over its glyph's cell. The order of kGlyphs must match the rows of kFont, because one index
 * picks both the bitmap and the texture coordinates.
 */
#include "engine/render/StatsOverlay.h"

#include <cstdio>
#include <cstring>

namespace engine {
namespace {

// One row of 3 bits per glyph line, top line first, in the order of kGlyphs.
constexpr unsigned char kFont[][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7},
    {5, 5, 7, 1, 1},  // 0-4
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7},
    {7, 5, 7, 1, 7},                                                     // 5-9
    {0, 0, 0, 0, 2}, {0, 2, 0, 2, 0}, {1, 1, 2, 4, 4}, {0, 0, 0, 0, 0},  // . : / space
    {2, 5, 7, 5, 5}, {3, 4, 4, 4, 3}, {6, 5, 5, 5, 6}, {7, 4, 6, 4, 4},
    {4, 4, 4, 4, 7},  // A C D F L
    {5, 7, 7, 5, 5}, {6, 5, 6, 4, 4}, {2, 5, 5, 6, 3}, {3, 4, 2, 1, 6},
    {5, 5, 5, 5, 7},  // M P Q S U
};
constexpr int kGlyphCount = sizeof kFont / sizeof kFont[0];
// Each glyph gets a cell one pixel wider than itself; one extra cell is solid white for
// the backing quad.
constexpr int kCell = StatsOverlay::kGlyphWidth + 1;
// 24 glyphs and the solid cell take 25 x 4 = 100 pixels, which the next power of two holds.
constexpr int kTextureWidth = 128;  // power of two, holds (kGlyphCount + 1) cells
constexpr int kTextureHeight = 8;
static_assert((kGlyphCount + 1) * kCell <= kTextureWidth, "font texture too narrow");

// strchr also matches the terminating zero, so '\0' is excluded by hand; it would otherwise give
// 24, the index of the solid cell. A character the font lacks, such as 'x', gives 13 and leaves a
// gap.
int glyphIndex(char c) {
    const char* found = std::strchr(StatsOverlay::kGlyphs, c);
    return (found && c != '\0') ? static_cast<int>(found - StatsOverlay::kGlyphs) : 13;  // space
}

QuadVertices quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                  Color4B color) {
    // v0 is the texture's top row; pixel y grows upward.
    return {{{x0, y0}, color, {u0, v1}},
            {{x1, y0}, color, {u1, v1}},
            {{x0, y1}, color, {u0, v0}},
            {{x1, y1}, color, {u1, v0}}};
}

}  // namespace

StatsOverlay::StatsOverlay() {
    std::vector<uint8_t> pixels(kTextureWidth * kTextureHeight * 4, 0);
    auto set = [&](int x, int y) {
        uint8_t* p = &pixels[(static_cast<size_t>(y) * kTextureWidth + x) * 4];
        p[0] = p[1] = p[2] = p[3] = 255;
    };
    for (int g = 0; g < kGlyphCount; ++g) {
        for (int row = 0; row < kGlyphHeight; ++row) {
            for (int col = 0; col < kGlyphWidth; ++col) {
                // The highest of the three bits is the left column: a row value of 3 sets columns
                // 1 and 2 and leaves column 0 clear.
                if (kFont[g][row] & (4 >> col)) set(g * kCell + col, row);
            }
        }
    }
    for (int row = 0; row < kGlyphHeight; ++row) {
        for (int col = 0; col < kGlyphWidth; ++col) set(kGlyphCount * kCell + col, row);
    }
    _texture = Texture2D::createWithRgba(pixels.data(), kTextureWidth, kTextureHeight, true);
    // Nearest filtering keeps the font pixels sharp when scaled up and stops neighbouring cells
    // from blending in.
    if (_texture) _texture->setAliasTexParameters();
}

std::vector<std::string> StatsOverlay::linesFor(const RenderStats& stats,
                                                double frameMilliseconds) {
    char calls[32], quads[32], time[48];
    std::snprintf(calls, sizeof calls, "CALLS %u", stats.drawCalls);
    std::snprintf(quads, sizeof quads, "QUADS %u", stats.quads);
    // A frame time of zero shows 0 FPS instead of dividing by zero; 16.7 ms shows as 60 FPS.
    const double fps = frameMilliseconds > 0.0 ? 1000.0 / frameMilliseconds : 0.0;
    std::snprintf(time, sizeof time, "%.1f MS %.0f FPS", frameMilliseconds, fps);
    return {time, quads, calls};
}

std::vector<QuadVertices> StatsOverlay::buildQuads(const std::vector<std::string>& lines,
                                                   float pixelScale) const {
    std::vector<QuadVertices> quads;
    size_t longest = 0;
    for (const std::string& line : lines) longest = std::max(longest, line.size());
    const float margin = 2.0f * pixelScale;
    const float lineHeight = (kGlyphHeight + 2) * pixelScale;
    const float texelU = 1.0f / kTextureWidth, texelV = 1.0f / kTextureHeight;

    const float backWidth = longest * kCell * pixelScale + 2 * margin;
    // At scale 1, three lines give 3 x 7 + 2 = 23 pixels; the top glyphs end at 2 + 14 + 5 = 21,
    // so the same margin of 2 remains above them.
    const float backHeight = lines.size() * lineHeight + margin;
    // All four corners share one texel centre, 97.5 / 128 across, so the backing quad samples
    // plain white whatever its size.
    const float solidU = (kGlyphCount * kCell + 1.5f) * texelU,
                solidV = 2.5f * texelV;  // inside the solid cell
    quads.push_back(
        quad(0, 0, backWidth, backHeight, solidU, solidV, solidU, solidV, Color4B(0, 0, 0, 160)));

    for (size_t lineIndex = 0; lineIndex < lines.size(); ++lineIndex) {
        // Pixel y grows upward, so the first line ends up at the bottom.
        const float y0 = margin + lineIndex * lineHeight;
        float x = margin;
        for (char c : lines[lineIndex]) {
            const int g = glyphIndex(c);
            // A space adds no quad, yet x still advances by a full cell.
            if (g != 13) {
                const float u0 = g * kCell * texelU, u1 = (g * kCell + kGlyphWidth) * texelU;
                quads.push_back(quad(x, y0, x + kGlyphWidth * pixelScale,
                                     y0 + kGlyphHeight * pixelScale, u0, 0, u1,
                                     kGlyphHeight * texelV, Color4B(255, 255, 255, 255)));
            }
            x += kCell * pixelScale;
        }
    }
    return quads;
}

}  // namespace engine
