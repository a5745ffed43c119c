/*
 * Checks the text lines the overlay makes from frame statistics, then the quads it builds for
 * text, which it takes separately as plain strings.
 */
#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/render/StatsOverlay.h"

using namespace engine;

TEST(StatsOverlayTest, ShowsCallsQuadsAndFrameTime) {
    RenderStats stats;
    stats.drawCalls = 3;
    stats.quads = 10000;
    const std::vector<std::string> lines = StatsOverlay::linesFor(stats, 16.7);
    ASSERT_EQ(lines.size(), 3u);
    // 1000 / 16.7 is about 59.9, so the rate is rounded to 60 rather than cut to 59.
    EXPECT_EQ(lines[0], "16.7 MS 60 FPS");
    EXPECT_EQ(lines[1], "QUADS 10000");
    EXPECT_EQ(lines[2], "CALLS 3");
    EXPECT_EQ(StatsOverlay::linesFor(stats, 0.0)[0], "0.0 MS 0 FPS");  // no division by zero

    StatsOverlay overlay;
    ASSERT_NE(overlay.getTexture(), nullptr);
    EXPECT_TRUE(overlay.getTexture()->isPowerOfTwo());
    // One backing quad, then one quad per visible glyph; spaces and unknown characters draw
    // nothing.
    const std::vector<QuadVertices> quads = overlay.buildQuads({"12 A", "x?"}, 2.0f);
    // "12 A" gives three glyphs and "x?" none, so quads.back() below is the A, the rightmost glyph
    // of the text.
    ASSERT_EQ(quads.size(), 1u + 3u);
    const QuadVertices& back = quads[0];
    EXPECT_EQ(back.bl.position, Vec2(0, 0));
    EXPECT_GT(back.tr.position.x, quads.back().tr.position.x);  // the backing covers the text
    EXPECT_GT(back.tr.position.y, quads.back().tr.position.y);
    const QuadVertices& one = quads[1];
    // Glyph sizes are multiplied by the scale passed to buildQuads, here 2.
    EXPECT_FLOAT_EQ(one.br.position.x - one.bl.position.x, StatsOverlay::kGlyphWidth * 2.0f);
    EXPECT_FLOAT_EQ(one.tl.position.y - one.bl.position.y, StatsOverlay::kGlyphHeight * 2.0f);
    AutoreleasePool::getInstance().clear();
}
