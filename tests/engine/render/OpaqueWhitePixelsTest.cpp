// Batches whose every vertex is opaque white draw without the colour attribute. That must be
// invisible: the same quads give the same pixels, bit for bit, as when the batch carries a
// colour. Drawn for real by the OpenGL ES 2 backend on a software GL context without a window
// (Mesa's surfaceless EGL); the pixel check is skipped where there is none.

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/render/GLES2Renderer.h"
#include "engine/render/Texture2D.h"
#include "tests/support/OffscreenGlContext.h"

using namespace engine;

namespace {

constexpr Color4B kWhite = Color4B::white();

constexpr int kSide = 96;  // framebuffer pixels, one design point each

/// A soft-edged disc whose colour changes across it, so bilinear filtering shows.
RefPtr<Texture2D> discTexture(uint8_t red) {
    constexpr int kTexels = 16;
    std::vector<uint8_t> rgba(kTexels * kTexels * 4);
    for (int y = 0; y < kTexels; ++y) {
        for (int x = 0; x < kTexels; ++x) {
            const float d = std::hypot(x + 0.5f - kTexels / 2.0f, y + 0.5f - kTexels / 2.0f);
            uint8_t* texel = &rgba[(y * kTexels + x) * 4];
            texel[0] = red;
            texel[1] = static_cast<uint8_t>(x * 16);
            texel[2] = static_cast<uint8_t>(y * 16);
            texel[3] = static_cast<uint8_t>(std::lround(255 * std::clamp(7.5f - d, 0.0f, 1.0f)));
        }
    }
    RefPtr<Texture2D> texture(Texture2D::createWithRgba(rgba.data(), kTexels, kTexels));
    if (texture)
        texture->setTexParameters(
            {TexParam::kLinear, TexParam::kLinear, TexParam::kClampToEdge, TexParam::kClampToEdge});
    return texture;
}

/// A `side`-point quad turned by `degrees` about (cx, cy).
QuadVertices turnedQuad(float cx, float cy, float side, float degrees, Color4B color) {
    const float radians = degrees * 3.14159265f / 180.0f;
    const float c = std::cos(radians) * side / 2, s = std::sin(radians) * side / 2;
    auto corner = [&](float u, float v) {  // u, v in {-1, 1}
        return Vertex{{cx + u * c - v * s, cy + u * s + v * c}, color, {(u + 1) / 2, (1 - v) / 2}};
    };
    return {corner(-1, -1), corner(1, -1), corner(-1, 1), corner(1, 1)};
}

/// Draws a frame of turned quads over two textures (one batch holding both) and then one
/// batch of a single texture; with `colourOffScreen`, each batch also gets a quad outside the
/// frame whose colour is not white, which draws nothing but gives the batch a colour.
std::vector<uint8_t> drawFrame(GLES2Renderer& renderer, Texture2D* a, Texture2D* b,
                               bool colourOffScreen) {
    const Color4B offWhite(255, 255, 255, 254);
    FrameInfo frame;
    frame.visibleRect = Rect(0, 0, kSide, kSide);
    frame.framebufferWidth = kSide;
    frame.framebufferHeight = kSide;
    frame.clearColor = {0.1f, 0.2f, 0.3f, 1.0f};
    renderer.beginFrame(frame);
    const BlendFunc blend = BlendFunc::alphaPremultiplied();
    for (int i = 0; i < 12; ++i) {
        const float x = 8.3f + static_cast<float>(i % 4) * 22.7f;
        const float y = 9.6f + static_cast<float>(i / 4) * 13.1f;
        renderer.addQuad(i % 2 ? b : a, blend, turnedQuad(x, y, 7.0f + i, 17.0f * i, kWhite));
    }
    if (colourOffScreen) renderer.addQuad(a, blend, turnedQuad(-50, -50, 8, 0, offWhite));
    // A different blend function starts the second batch.
    const BlendFunc additive = BlendFunc::additive();
    for (int i = 0; i < 6; ++i) {
        renderer.addQuad(a, additive,
                         turnedQuad(12.4f + 14.2f * i, 70.7f, 12.0f, 31.0f * i + 5.0f, kWhite));
    }
    if (colourOffScreen) renderer.addQuad(a, additive, turnedQuad(-50, -50, 8, 0, offWhite));
    renderer.endFrame();
    std::vector<uint8_t> pixels(static_cast<size_t>(kSide) * kSide * 4);
    glReadPixels(0, 0, kSide, kSide, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

TEST(OpaqueWhiteBatchTest, WhiteBatchesDrawTheSamePixelsAsColouredOnes) {
    qvtest::OffscreenGlContext context;
    const std::string failure = context.open(kSide, kSide);
    if (!failure.empty()) GTEST_SKIP() << "no off-screen OpenGL ES 2 context: " << failure;
    std::unique_ptr<GLES2Renderer> renderer = GLES2Renderer::create(ShaderDialect::GLES2);
    ASSERT_TRUE(renderer);
    {
        RefPtr<Texture2D> a = discTexture(250), b = discTexture(40);
        ASSERT_TRUE(a && b);
        const std::vector<uint8_t> white = drawFrame(*renderer, a.get(), b.get(), false);
        EXPECT_EQ(renderer->getLastFrameStats().drawCalls, 2u);
        const std::vector<uint8_t> coloured = drawFrame(*renderer, a.get(), b.get(), true);
        EXPECT_EQ(renderer->getLastFrameStats().drawCalls, 2u);

        size_t lit = 0, differing = 0;
        for (size_t i = 0; i < white.size(); i += 4) {
            lit += std::memcmp(&white[i], &white[0], 4) != 0;  // the corner shows the clear colour
            differing += std::memcmp(&white[i], &coloured[i], 4) != 0;
        }
        EXPECT_GT(lit, 500u) << "the quads drew almost nothing";
        EXPECT_EQ(differing, 0u) << "pixels differ between the white and the coloured programs";
    }
    renderer.reset();  // the textures went first, while their context was there
}

}  // namespace
