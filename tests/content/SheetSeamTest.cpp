// Frames that are drawn edge to edge must meet without a seam. The title's landscape strip
// scrolls copies of one frame side by side at sub-pixel positions; with bilinear filtering
// the fragments next to a frame's edge also read the texel just outside its rectangle, so
// the sheet must hold a copy of the edge there rather than clear space (which lets the
// black clear colour through as a dark column).
//
// Drawn for real: the shipped sheet, the sprite node and the OpenGL ES 2 backend, on a
// software GL context without a window (Mesa's surfaceless EGL). Skipped where there is none.

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/render/GLES2Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/sprite/Sprite.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "tests/support/OffscreenGlContext.h"
#include "tests/support/ScenarioHarness.h"

namespace {

struct Shot {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // bottom row first, as GL reads it

    /// Mean of R+G+B over column x.
    double columnBrightness(int x) const {
        double sum = 0;
        for (int y = 0; y < height; ++y) {
            const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            sum += p[0] + p[1] + p[2];
        }
        return sum / height;
    }
};

constexpr int kWindowPixels = 24;  // framebuffer columns, centred on the joint

/// Two copies of `frameName` side by side, the joint `jointPixels` from the framebuffer's
/// left edge, at `pixelsPerPoint` (the window's height over the 320-point design height).
Shot drawPair(engine::GLES2Renderer& renderer, const std::string& frameName, float pixelsPerPoint,
              float jointPixels) {
    engine::Sprite* left = engine::Sprite::createWithSpriteFrameName(frameName);
    engine::Sprite* right = engine::Sprite::createWithSpriteFrameName(frameName);
    if (!left || !right) return {};
    // Placed as the title places its strip: anchored middle-left, each one box width on.
    const engine::Size size = left->getContentSize();
    left->setAnchorPoint({0.0f, 0.5f});
    right->setAnchorPoint({0.0f, 0.5f});
    left->setPosition(-size.width, size.height / 2);
    right->setPosition(left->getBoundingBox().getMaxX(), size.height / 2);

    const float pointsPerPixel = 1.0f / pixelsPerPoint;
    const int height = static_cast<int>(std::lround(size.height * pixelsPerPoint));
    engine::FrameInfo frame;
    frame.visibleRect =
        engine::Rect(-jointPixels * pointsPerPixel, 0, kWindowPixels * pointsPerPixel, size.height);
    frame.framebufferWidth = kWindowPixels;
    frame.framebufferHeight = height;
    frame.clearColor = {0, 0, 0, 1};
    renderer.beginFrame(frame);
    left->visit(renderer, engine::AffineTransform::identity(), true);
    right->visit(renderer, engine::AffineTransform::identity(), true);
    renderer.endFrame();

    Shot shot;
    shot.width = kWindowPixels;
    shot.height = height;
    shot.rgba.resize(static_cast<size_t>(kWindowPixels) * height * 4);
    glReadPixels(0, 0, kWindowPixels, height, GL_RGBA, GL_UNSIGNED_BYTE, shot.rgba.data());
    return shot;
}

}  // namespace

TEST(SheetSeamTest, TilesDrawnEdgeToEdgeShowNoDarkColumn) {
    // Tall enough for the tallest window below (320 points at 4.8 pixels a point).
    qvtest::OffscreenGlContext context;
    const std::string failure = context.open(kWindowPixels, 1600);
    if (!failure.empty()) GTEST_SKIP() << "no off-screen OpenGL ES 2 context: " << failure;

    qvtest::ScenarioHarness harness;
    harness.director().setContentScaleFactor(2.0f);
    engine::FileUtils::getInstance()->setResourceRoot("Resources");
    engine::FileUtils::getInstance()->setSearchPaths({"images"});
    std::unique_ptr<engine::GLES2Renderer> renderer =
        engine::GLES2Renderer::create(engine::ShaderDialect::GLES2);
    ASSERT_TRUE(renderer);
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    ASSERT_TRUE(frames->addSpriteFramesWithFile("title_gameimage.plist"));

    // Window heights 640, 800, 1125 and 1536 pixels; joints off the pixel grid by a quarter,
    // a half and three quarters (a half is the worst case for the texel just outside).
    for (const float pixelsPerPoint : {2.0f, 2.5f, 1125.0f / 320.0f, 4.8f}) {
        for (const float fraction : {0.25f, 0.5f, 0.75f}) {
            SCOPED_TRACE(testing::Message() << pixelsPerPoint << " pixels a point, joint at +"
                                            << fraction << " pixel");
            const int joint = kWindowPixels / 2;
            const Shot shot = drawPair(*renderer, "title_back.png", pixelsPerPoint,
                                       static_cast<float>(joint) + fraction);
            ASSERT_FALSE(shot.rgba.empty()) << "title_back.png is missing";
            // The landscape changes slowly across a few pixels; a column that lets the clear
            // colour through is far darker than the columns three pixels to either side.
            for (int x = joint - 2; x <= joint + 2; ++x) {
                const double here = shot.columnBrightness(x);
                const double around =
                    std::min(shot.columnBrightness(x - 3), shot.columnBrightness(x + 3));
                EXPECT_GT(here, 0.97 * around) << "dark column " << x - joint << " from the joint";
            }
        }
    }
    // Textures go while their context and renderer are still there.
    engine::AutoreleasePool::getInstance().clear();
    frames->removeSpriteFrames();
    engine::TextureCache::getInstance()->removeAllTextures();
    renderer.reset();
    engine::FileUtils::getInstance()->reset();
}
