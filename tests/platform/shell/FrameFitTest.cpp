#include <gtest/gtest.h>

#include "platform/desktop/shell/FrameFit.h"

using desktop::FrameFit;

TEST(FrameFitTest, TheFrameKeepsItsShapeCentredBetweenBars) {
    struct Case {
        float frameWidth, frameHeight;
        int surfaceWidth, surfaceHeight;
        int x, y, width, height;
    };
    const Case cases[] = {
        {1136, 640, 1136, 640, 0, 0, 1136, 640},      // as launched
        {1136, 640, 1600, 900, 1, 0, 1598, 900},      // nearly the same shape: thin side bars
        {1136, 640, 700, 900, 0, 253, 700, 394},      // portrait window: bars above and below
        {1136, 640, 2048, 1536, 0, 191, 2048, 1154},  // 4:3 full screen
        {2436, 1125, 1136, 640, 0, 57, 1136, 525},    // a wider frame shrunk
        {1136, 640, 1, 1, 0, 0, 1, 1},                // never below one pixel
    };
    for (const Case& c : cases) {
        const FrameFit fit =
            FrameFit::fit(c.frameWidth, c.frameHeight, c.surfaceWidth, c.surfaceHeight);
        EXPECT_EQ(fit.x, c.x) << c.surfaceWidth << "x" << c.surfaceHeight;
        EXPECT_EQ(fit.y, c.y) << c.surfaceWidth << "x" << c.surfaceHeight;
        EXPECT_EQ(fit.width, c.width) << c.surfaceWidth << "x" << c.surfaceHeight;
        EXPECT_EQ(fit.height, c.height) << c.surfaceWidth << "x" << c.surfaceHeight;
        // Never stretched: the shown shape is the frame's to within a pixel's rounding.
        EXPECT_NEAR(static_cast<float>(fit.width) / static_cast<float>(fit.height),
                    c.frameWidth / c.frameHeight,
                    1.0f / static_cast<float>(std::min(fit.width, fit.height)) * 2.0f);
    }
}

TEST(FrameFitTest, SurfacePointsMapBackToFramePixels) {
    // 1136 x 640 shown in 700 x 900: the frame is 700 x 394 from y = 253.
    const FrameFit fit = FrameFit::fit(1136, 640, 700, 900);
    EXPECT_FALSE(fit.contains(350, 100));  // the bar above
    EXPECT_TRUE(fit.contains(350, 253));
    EXPECT_FALSE(fit.contains(350, 253 + 394));
    const desktop::FramePoint centre = fit.toFrame(350, 253 + 197);
    EXPECT_NEAR(centre.x, 568, 0.01);
    EXPECT_NEAR(centre.y, 320, 0.01);
    const desktop::FramePoint corner = fit.toFrame(700, 253 + 394);
    EXPECT_NEAR(corner.x, 1136, 0.01);
    EXPECT_NEAR(corner.y, 640, 0.01);
    // Off the frame: held at its edge.
    const desktop::FramePoint above = fit.toFrame(-20, 0);
    EXPECT_EQ(above.x, 0);
    EXPECT_EQ(above.y, 0);
    // Non-finite sizes fall back to one pixel rather than reaching the arithmetic.
    const FrameFit broken = FrameFit::fit(0.0f / 0.0f, 640, 100, 100);
    EXPECT_EQ(broken.frameWidth, 1.0f);
}

TEST(FrameFitTest, PortraitShapesAreTurnedToLandscape) {
    int width = 640, height = 1136;
    EXPECT_TRUE(desktop::turnToLandscape(width, height));
    EXPECT_EQ(width, 1136);
    EXPECT_EQ(height, 640);
    EXPECT_FALSE(desktop::turnToLandscape(width, height));
    int side = 800, same = 800;  // square counts as landscape, as at start-up
    EXPECT_FALSE(desktop::turnToLandscape(side, same));
}
