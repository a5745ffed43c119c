/*
 * Checks textures made from raw pixels or decoded images, and the cache that shares them by file
 * or key. The first tests build textures directly and compare stored pixels, sampling parameters
 * and mipmap state. The cache tests write small PNG files, load them by name and follow reference
 * and living counts to see who keeps a texture alive. New textures are also held by the
 * autorelease pool, so the pool must be drained before such counts mean anything.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "RenderTestSupport.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

using namespace engine;

namespace {

// Releases what the pool still holds. Textures with no other owner are destroyed here, so raw
// pointers to them end at this call.
void drain() {
    AutoreleasePool::getInstance().clear();
}

// Writes a w x h PNG whose every pixel is `rgba`.
void writePng(const std::string& path, int width, int height, std::array<uint8_t, 4> rgba) {
    // Grows to width * height * 4 bytes, as the same four bytes are appended once per pixel: a 4 x
    // 2 picture takes 32.
    std::vector<uint8_t> pixels;
    for (int i = 0; i < width * height; ++i) pixels.insert(pixels.end(), rgba.begin(), rgba.end());
    auto bytes = Image::encodePng(pixels.data(), width, height);
    // A failed ASSERT leaves this helper but not the calling test, which carries on without the
    // file.
    ASSERT_TRUE(bytes);
    // Creates folders such as "images" first, since opening the stream would not create them.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes->data()),
              static_cast<std::streamsize>(bytes->size()));
}

}  // namespace

// Multiplying twice would darken translucent pixels, so the flag and the bytes are checked
// together on each way into a texture: raw pixels, a copied image and a moved image.
TEST(Texture2DTest, PremultipliesOnceOnLoad) {
    struct Case {
        std::array<uint8_t, 4> straight;
        std::array<uint8_t, 4> premultiplied;
    };
    // Each colour channel becomes colour * alpha / 255 while alpha stays: 128 * 128 / 255 is
    // 64.25, stored as 64, and 30 * 1 / 255 is about 0.12, stored as 0.
    const std::vector<Case> cases = {
        {{255, 255, 255, 255}, {255, 255, 255, 255}},  // opaque stays exact
        {{200, 100, 50, 0}, {0, 0, 0, 0}},             // transparent colour vanishes
        {{255, 128, 0, 128}, {128, 64, 0, 128}},       // rounded to nearest
        {{10, 20, 30, 1}, {0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        RefPtr<Texture2D> texture(Texture2D::createWithRgba(c.straight.data(), 1, 1));
        ASSERT_TRUE(texture);
        EXPECT_TRUE(texture->hasPremultipliedAlpha());
        const auto& p = texture->getPixels();
        EXPECT_EQ((std::array<uint8_t, 4>{p[0], p[1], p[2], p[3]}), c.premultiplied);

        // With premultiplying turned off the bytes are kept as given, and the flag says so; in the
        // second case red stays 200 even though alpha is 0.
        RefPtr<Texture2D> straight(
            Texture2D::createWithRgba(c.straight.data(), 1, 1, /*premultiplyAlpha=*/false));
        EXPECT_FALSE(straight->hasPremultipliedAlpha());
        EXPECT_EQ(straight->getPixels()[0], c.straight[0]);
    }

    // An image decoded premultiplied is not multiplied a second time.
    rendertest::TempDir dir;
    // The same half-transparent pixel as in the table, so 128 and 64 are expected again. A second
    // multiplication would give about 64 for red.
    writePng(dir / "half.png", 1, 1, {255, 128, 0, 128});
    Image image;
    ASSERT_TRUE(image.initWithFile(dir / "half.png", /*premultiplyAlpha=*/true));
    RefPtr<Texture2D> fromImage(Texture2D::createWithImage(image));
    ASSERT_TRUE(fromImage);
    EXPECT_EQ(fromImage->getPixels()[0], 128);
    EXPECT_EQ(fromImage->getPixels()[1], 64);
    // Handing the image over moves its pixels and keeps what they are.
    RefPtr<Texture2D> taken(Texture2D::createWithImage(std::move(image)));
    ASSERT_TRUE(taken);
    // The copying call above left the image intact, so both textures can be compared byte for
    // byte.
    EXPECT_EQ(taken->getPixels(), fromImage->getPixels());
    EXPECT_TRUE(taken->hasPremultipliedAlpha());
    EXPECT_TRUE(image.getPixels().empty());  // NOLINT(bugprone-use-after-move): it says so
    // The moved-from image also reports zero size, so its dimensions still agree with its empty
    // pixel store.
    EXPECT_EQ(image.getWidth(), 0);
    drain();
}

// Each refused call returns null and logs one line, which makes five: zero width, negative height,
// null pixels, a side above the limit, and an image that was never filled.
TEST(Texture2DTest, RefusesImpossibleSizes) {
    const uint8_t pixel[4] = {};
    rendertest::LogCapture log;
    EXPECT_EQ(Texture2D::createWithRgba(pixel, 0, 1), nullptr);
    EXPECT_EQ(Texture2D::createWithRgba(pixel, 1, -1), nullptr);
    EXPECT_EQ(Texture2D::createWithRgba(nullptr, 1, 1), nullptr);
    // The buffer holds a single pixel, so the size has to be refused before any pixels are read.
    EXPECT_EQ(Texture2D::createWithRgba(pixel, Image::kMaxSide + 1, 1), nullptr);
    Image empty;
    EXPECT_EQ(Texture2D::createWithImage(empty), nullptr);
    EXPECT_EQ(log.lines.size(), 5u);
    drain();
}

// What the backend uploads for each combination of size, stored parameters and mipmaps:
// GL ES 2 cannot repeat or mipmap a texture whose sides are not powers of two.
TEST(Texture2DTest, ParametersMipmapsAndWhatGlEs2CanDo) {
    using namespace TexParam;
    // The stored parameters go in and the effective ones come out; hasMipmaps is the expected
    // state after the optional generateMipmap call, which can be refused.
    struct Case {
        const char* name;
        int width, height;
        TexParams stored;
        bool mipmap;
        bool hasMipmaps;
        TexParams effective;
    };
    // The most demanding combination, a mipmap filter with repeat on both axes, so each limit
    // shows up as a difference between stored and effective values.
    const TexParams repeatTrilinear{kLinearMipmapLinear, kLinear, kRepeat, kRepeat};
    const std::vector<Case> cases = {
        {"default", 64, 64, TexParams{}, false, false, TexParams{}},
        {"pot repeat with mipmaps", 64, 32, repeatTrilinear, true, true, repeatTrilinear},
        {"pot mip filter without mipmaps",
         64,
         64,
         repeatTrilinear,
         false,
         false,
         {kLinear, kLinear, kRepeat, kRepeat}},
        {"npot clamps and has no mipmaps",
         100,
         64,
         repeatTrilinear,
         true,
         false,
         {kLinear, kLinear, kClampToEdge, kClampToEdge}},
        {"nearest mip filter",
         16,
         16,
         {kNearestMipmapLinear, kNearest, kMirroredRepeat, kClampToEdge},
         false,
         false,
         {kNearest, kNearest, kMirroredRepeat, kClampToEdge}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> pixels(static_cast<size_t>(c.width * c.height * 4), 255);
        RefPtr<Texture2D> texture(Texture2D::createWithRgba(pixels.data(), c.width, c.height));
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->getPixelsWide(), c.width);
        EXPECT_EQ(texture->getPixelsHigh(), c.height);
        EXPECT_EQ(texture->getContentSizeInPixels(), Size(float(c.width), float(c.height)));
        texture->setTexParameters(c.stored);
        // Capture starts after creation and parameter setting, so the count below belongs to
        // generateMipmap alone.
        rendertest::LogCapture log;
        if (c.mipmap) texture->generateMipmap();
        // One line is expected where mipmaps were asked for and refused, as for the 100 x 64
        // texture; the other cases log nothing.
        EXPECT_EQ(log.lines.size(), c.mipmap && !c.hasMipmaps ? 1u : 0u);
        EXPECT_EQ(texture->hasMipmaps(), c.hasMipmaps);
        // Fallbacks are worked out on reading and do not overwrite the request. The 64 x 64
        // texture without mipmaps keeps its trilinear filter stored while the effective one is
        // plain linear.
        EXPECT_EQ(texture->getTexParameters(), c.stored);  // kept as given
        EXPECT_EQ(texture->getEffectiveTexParameters(), c.effective);
    }
    drain();
}

// Switching between alias and anti-alias replaces the filters and leaves the wrap modes alone.
// Repeat is set first because it differs from the edge clamping a reset might bring.
TEST(Texture2DTest, AliasAndAntiAliasKeepWrapAndFollowMipmaps) {
    std::vector<uint8_t> pixels(16 * 16 * 4, 255);
    RefPtr<Texture2D> texture(Texture2D::createWithRgba(pixels.data(), 16, 16));
    texture->setTexParameters(
        {TexParam::kLinear, TexParam::kLinear, TexParam::kRepeat, TexParam::kRepeat});
    texture->setAliasTexParameters();
    EXPECT_EQ(texture->getTexParameters(), (TexParams{TexParam::kNearest, TexParam::kNearest,
                                                      TexParam::kRepeat, TexParam::kRepeat}));
    // Mipmaps must exist before the switch back: that is what makes the minifying filter the
    // trilinear one and not plain linear.
    texture->generateMipmap();
    texture->setAntiAliasTexParameters();
    EXPECT_EQ(texture->getTexParameters().minFilter, TexParam::kLinearMipmapLinear);
    EXPECT_EQ(texture->getTexParameters().wrapS, TexParam::kRepeat);
    // No renderer runs in this test, so the request to build mipmaps on the GPU is still waiting.
    EXPECT_TRUE(texture->isGpuMipmapPending());
    drain();
}

// Gives each cache test its own folder with two pictures and points file lookup at it. The sizes
// differ, 4 x 2 and 8 x 8, so a mixed-up lookup would show.
class TextureCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        writePng(_dir / "images/node.png", 4, 2, {255, 0, 0, 255});
        writePng(_dir / "images/other.png", 8, 8, {0, 255, 0, 255});
        FileUtils::getInstance()->setResourceRoot(_dir.path());
        // Lets "node.png" be found as "images/node.png" below the resource root.
        FileUtils::getInstance()->setSearchPaths({"images"});
    }
    void TearDown() override {
        // The cache gives up its references first, then the pool is drained, so textures do not
        // live on into the next test and disturb its counts.
        TextureCache::destroyInstance();
        drain();
        FileUtils::getInstance()->reset();
    }
    rendertest::TempDir _dir;
};

// The short name, the path below the root and the full path resolve to one file, so they must give
// the same pointer and a single cache entry.
TEST_F(TextureCacheTest, LoadsEachFileOnceWhateverTheName) {
    TextureCache* cache = TextureCache::getInstance();
    Texture2D* byName = cache->addImage("node.png");
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->getPixelsWide(), 4);
    EXPECT_EQ(byName->getPixelsHigh(), 2);
    EXPECT_TRUE(byName->hasPremultipliedAlpha());
    EXPECT_EQ(cache->addImage("node.png"), byName);
    EXPECT_EQ(cache->addImage("images/node.png"), byName);  // via the resource root
    EXPECT_EQ(cache->addImage(byName->getPath()), byName);  // the full path
    EXPECT_EQ(cache->getTextureForKey("node.png"), byName);
    EXPECT_EQ(cache->getTextureCount(), 1u);
    // Without this the pool's reference would still be counted in the next check.
    drain();
    EXPECT_EQ(byName->getReferenceCount(), 1u);  // the cache's own reference

    { std::ofstream(_dir / "images/broken.png") << "not a png"; }
    // Failed loads return null, and the log names the file. The count stays at 1, so failures
    // leave no entry behind.
    rendertest::LogCapture log;
    EXPECT_EQ(cache->addImage("missing.png"), nullptr);
    EXPECT_EQ(cache->addImage("broken.png"), nullptr);
    EXPECT_EQ(cache->addImage(""), nullptr);
    EXPECT_EQ(cache->getTextureForKey("missing.png"), nullptr);
    EXPECT_TRUE(log.contains("missing.png"));
    EXPECT_TRUE(log.contains("broken.png"));
    EXPECT_EQ(cache->getTextureCount(), 1u);
}

// A screen removes its textures from the cache while sprites still show them: the sprites'
// references keep the textures alive and unchanged; the next load makes a fresh one.
TEST_F(TextureCacheTest, RemovalNeverInvalidatesARetainedTexture) {
    TextureCache* cache = TextureCache::getInstance();
    // The living count covers the whole process, so the test compares against its starting value
    // and not against zero.
    const size_t livingBefore = Texture2D::getLivingCount();
    RefPtr<Texture2D> heldBySprite = cache->addImage("node.png");
    Texture2D* unused = cache->addImage("other.png");
    ASSERT_TRUE(heldBySprite);
    ASSERT_NE(unused, nullptr);
    // Drops the pool's references: other.png is then held by the cache alone, node.png by the
    // cache and heldBySprite.
    drain();
    EXPECT_EQ(Texture2D::getLivingCount(), livingBefore + 2);

    cache->removeUnusedTextures();  // only other.png is used by nothing but the cache
    EXPECT_EQ(cache->getTextureCount(), 1u);
    EXPECT_EQ(Texture2D::getLivingCount(), livingBefore + 1);

    cache->removeTextureForKey("node.png");
    EXPECT_EQ(cache->getTextureCount(), 0u);
    EXPECT_EQ(heldBySprite->getPixelsWide(), 4);  // still whole
    // The cache's reference is gone and the RefPtr's is the one that remains.
    EXPECT_EQ(heldBySprite->getReferenceCount(), 1u);

    // Old and new texture exist side by side here, two above the start. Resetting the RefPtr
    // destroys the old one, which brings the count to one above.
    Texture2D* reloaded = cache->addImage("node.png");
    EXPECT_NE(reloaded, heldBySprite.get());
    heldBySprite.reset();
    EXPECT_EQ(Texture2D::getLivingCount(), livingBefore + 1);

    cache->removeTexture(reloaded);
    // Removing null is accepted and does nothing.
    cache->removeTexture(nullptr);
    // The reloaded texture still has the pool's reference after leaving the cache, so it is
    // destroyed here and the count returns to its start.
    drain();
    EXPECT_EQ(Texture2D::getLivingCount(), livingBefore);
}

// A texture built in code is found by the key it was added under and also takes that key as its
// path. Adding null makes no entry.
TEST_F(TextureCacheTest, CodeMadeTexturesAreKeptUnderTheirKey) {
    TextureCache* cache = TextureCache::getInstance();
    const uint8_t pixel[4] = {1, 2, 3, 255};
    // Held by the pool until the drain at the end, which keeps the raw pointer valid throughout
    // the test.
    Texture2D* made = Texture2D::createWithRgba(pixel, 1, 1);
    cache->addTexture("generated:dot", made);
    cache->addTexture("generated:null", nullptr);
    EXPECT_EQ(cache->getTextureForKey("generated:dot"), made);
    EXPECT_EQ(cache->getTextureForKey("generated:null"), nullptr);
    EXPECT_EQ(made->getPath(), "generated:dot");
    cache->removeAllTextures();
    EXPECT_EQ(cache->getTextureCount(), 0u);
    drain();
}
