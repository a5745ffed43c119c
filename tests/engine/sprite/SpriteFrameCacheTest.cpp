// Sprite sheets into the frame cache: geometry of formats 2 and 3, the texture beside the
// plist, bad input, and removal while sprites still use the frames.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/io/Image.h"
#include "engine/render/NullRenderer.h"
#include "engine/sprite/Sprite.h"
#include "tests/engine/sprite/SpriteTestSupport.h"
#include "tests/support/TempDir.h"

using engine::Rect;
using engine::Size;
using engine::SpriteFrame;
using engine::Vec2;

namespace {

// One expected frame, in pixels. The sheet field is used just for the trace message, since lookup
// goes by name alone.
struct FrameCase {
    const char* sheet;
    const char* name;
    Rect rect;
    bool rotated;
    Vec2 offset;
    Size original;
};

// The length test comes first because the sizes are unsigned: with a text shorter than the tail,
// the subtraction would wrap around to a huge position.
bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

class SpriteFrameCacheTest : public spritetest::SpriteFixture {};

// Both sheets are loaded into one cache and read back through one table, so the two formats have
// to end in the same frame fields.
TEST_F(SpriteFrameCacheTest, ReadsTrimmedAndRotatedFramesOfBothFormats) {
    loadFormat2();
    // Loaded after format 2, so its "plain.png" replaces the format-2 one.
    loadFormat3();
    // A rotated frame keeps its upright width and height: rotated.png is 10 x 4, equal to its
    // original size, although it lies turned in the sheet. Trimmed frames have an original size
    // larger than the rectangle, as with 6 x 4 out of 10 x 8.
    const FrameCase cases[] = {
        {"2", "trimmed.png", {8, 0, 6, 4}, false, {1, -1}, {10, 8}},
        {"2", "rotated.png", {0, 8, 10, 4}, true, {0, 0}, {10, 4}},
        {"2", "walk_2.png", {20, 0, 4, 4}, false, {0, 0}, {4, 4}},
        {"3", "hero.png", {16, 16, 6, 10}, true, {-1, 2}, {8, 14}},
        {"3", "hero_alias.png", {16, 16, 6, 10}, true, {-1, 2}, {8, 14}},
        {"3", "plain.png", {0, 16, 4, 4}, false, {0, 0}, {4, 4}},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(std::string("format ") + c.sheet + ": " + c.name);
        SpriteFrame* frame = frames().findSpriteFrame(c.name);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->getRectInPixels(), c.rect);
        EXPECT_EQ(frame->isRotated(), c.rotated);
        EXPECT_EQ(frame->getOffsetInPixels(), c.offset);
        EXPECT_EQ(frame->getOriginalSizeInPixels(), c.original);
        // Content scale 1: points equal pixels.
        EXPECT_EQ(frame->getRect(), c.rect);
        ASSERT_NE(frame->getTexture(), nullptr);
        // The metadata's "sheet.png" is found beside the plist, though no search path names it.
        EXPECT_TRUE(endsWith(frame->getTexture()->getPath(), "sprite/sheet.png"))
            << frame->getTexture()->getPath();
    }
    // An alias is a second name for the same frame object, not a copy with equal values.
    EXPECT_EQ(frames().findSpriteFrame("hero.png"), frames().findSpriteFrame("hero_alias.png"));
    // Both sheets name the same texture file: one texture.
    EXPECT_EQ(frames().findSpriteFrame("hero.png")->getTexture(),
              frames().findSpriteFrame("walk_1.png")->getTexture());
}

TEST_F(SpriteFrameCacheTest, PointsDivideByTheContentScaleFactor) {
    // Set before the sheet is loaded and the frame is read. Pixel values must stay as in the sheet
    // while the point values are halved: 8, 0, 6, 4 becomes 4, 0, 3, 2, and the offset 1, -1
    // becomes 0.5, -0.5.
    _harness.director().setContentScaleFactor(2.0f);
    loadFormat2();
    SpriteFrame* frame = frames().findSpriteFrame("trimmed.png");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getRectInPixels(), Rect(8, 0, 6, 4));
    EXPECT_EQ(frame->getRect(), Rect(4, 0, 3, 2));
    EXPECT_EQ(frame->getOffset(), Vec2(0.5f, -0.5f));
    EXPECT_EQ(frame->getOriginalSize(), Size(5, 4));
}

// Each block has its own log capture, so every count starts from zero and belongs to one kind of
// failure.
TEST_F(SpriteFrameCacheTest, BadInputLogsOneLineAndAddsNothingUsable) {
    {
        qvtest::LogCapture log;
        EXPECT_FALSE(frames().addSpriteFramesWithFile("sprite/no_such_sheet.plist"));
        EXPECT_EQ(log.problemCount(), 1u);
        EXPECT_TRUE(log.contains("no_such_sheet.plist"));
    }
    {
        qvtest::LogCapture log;
        // Without its texture the whole sheet fails, and the frame it lists is not registered.
        EXPECT_FALSE(frames().addSpriteFramesWithFile("sprite/sheet_missing_texture.plist"));
        EXPECT_EQ(log.problemCount(), 1u);
        EXPECT_TRUE(log.contains("not_there.png"));
        // Checked before the next block, which loads another sheet that does supply a lonely.png.
        EXPECT_EQ(frames().findSpriteFrame("lonely.png"), nullptr);
    }
    {
        // A frame reaching past the texture's edge is skipped; the rest of the sheet loads.
        qvtest::LogCapture log;
        // True although one frame was dropped: a bad frame is logged and does not fail the sheet.
        EXPECT_TRUE(frames().addSpriteFramesWithFile("sprite/sheet_bad_frame.plist"));
        EXPECT_EQ(log.problemCount(), 1u);
        EXPECT_TRUE(log.contains("outside.png"));
        EXPECT_EQ(frames().findSpriteFrame("outside.png"), nullptr);
        EXPECT_NE(frames().findSpriteFrame("lonely.png"), nullptr);
    }
    {
        qvtest::LogCapture log;
        // Asking for an unknown name gives null and one log line that contains the name.
        EXPECT_EQ(frames().getSpriteFrameByName("nothing_here.png"), nullptr);
        EXPECT_EQ(log.problemCount(), 1u);
        EXPECT_TRUE(log.contains("nothing_here.png"));
    }
}

// Pointers handed out earlier have to stay current, so a repeated load must not replace frames
// with equal new ones. Comparing the pointer catches that, where comparing rectangles would not.
TEST_F(SpriteFrameCacheTest, LoadingASheetTwiceKeepsItsFrames) {
    loadFormat2();
    SpriteFrame* first = frames().findSpriteFrame("walk_1.png");
    const size_t count = frames().getSpriteFrameCount();
    qvtest::LogCapture log;
    loadFormat2();
    EXPECT_EQ(frames().findSpriteFrame("walk_1.png"), first);
    EXPECT_EQ(frames().getSpriteFrameCount(), count);
    // Loading again counts as normal use and logs no problem.
    EXPECT_EQ(log.problemCount(), 0u);
}

// Both sheets define plain.png and format 3 is loaded last, so that name belongs to format 3 when
// format 2 is removed. Removal must go by who registered the name last, not just by the names in
// the sheet.
TEST_F(SpriteFrameCacheTest, RemovingASheetLeavesNamesOthersRegisteredSince) {
    loadFormat2();
    loadFormat3();
    frames().removeSpriteFramesFromFile("sprite/sheet_format2.plist");
    EXPECT_EQ(frames().findSpriteFrame("trimmed.png"), nullptr);
    EXPECT_EQ(frames().findSpriteFrame("walk_1.png"), nullptr);
    EXPECT_NE(frames().findSpriteFrame("plain.png"), nullptr);  // format 3's now
    EXPECT_NE(frames().findSpriteFrame("hero.png"), nullptr);
    // The sheet is also forgotten as loaded; otherwise the reload at the end would be skipped and
    // trimmed.png would stay missing.
    EXPECT_FALSE(frames().isSpriteFramesWithFileLoaded("sprite/sheet_format2.plist"));

    // Removes one name only: hero_alias.png refers to the same frame and still finds it.
    frames().removeSpriteFrameByName("hero.png");
    EXPECT_EQ(frames().findSpriteFrame("hero.png"), nullptr);
    EXPECT_NE(frames().findSpriteFrame("hero_alias.png"), nullptr);

    // A removed sheet can be loaded again.
    loadFormat2();
    EXPECT_NE(frames().findSpriteFrame("trimmed.png"), nullptr);
}

// Follows the chain of ownership: the sprite keeps its frame and the frame keeps its texture, so
// emptying both caches must not affect what is on screen.
TEST_F(SpriteFrameCacheTest, LivingSpritesSurviveRemovalOfFramesAndTextures) {
    loadFormat2();
    engine::Scene* scene = engine::Scene::create();
    _harness.runScene(scene);
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName("trimmed.png");
    ASSERT_NE(sprite, nullptr);
    scene->addChild(sprite);
    // Taken after loading, so it includes the sheet's texture. The later checks expect first the
    // same number, then one less.
    const size_t texturesBefore = engine::Texture2D::getLivingCount();

    // What the title screen does when it goes: drop its sheet's frames and texture.
    frames().removeSpriteFramesFromFile("sprite/sheet_format2.plist");
    // The frame cache and the texture cache hold separate references, so both have to let go
    // before the sprite is the one remaining owner.
    engine::TextureCache::getInstance()->removeTextureForKey("sprite/sheet.png");
    EXPECT_EQ(engine::TextureCache::getInstance()->getTextureForKey("sprite/sheet.png"), nullptr);
    _harness.advanceFrames(2);  // drains the pool

    // Checked after the pool is drained, so the texture is not surviving on a leftover pool
    // reference.
    EXPECT_EQ(engine::Texture2D::getLivingCount(), texturesBefore);
    ASSERT_NE(sprite->getSpriteFrame(), nullptr);
    EXPECT_EQ(sprite->getSpriteFrame()->getRectInPixels(), Rect(8, 0, 6, 4));
    EXPECT_EQ(sprite->getTexture(), sprite->getSpriteFrame()->getTexture());
    // The sprite is the scene's only picture and is still drawn, as one quad.
    EXPECT_EQ(_harness.renderer().getLastFrameStats().quads, 1u);

    // Once the sprite goes, nothing keeps the texture.
    sprite->removeFromParent();
    // The frame drains the pool, after which the sprite, its frame and the texture are gone.
    _harness.advanceFrames(1);
    EXPECT_EQ(engine::Texture2D::getLivingCount(), texturesBefore - 1);
}

// Sheets loaded together decode their pictures side by side; what they register must be
// what loading them one by one registers, a picture two sheets share is decoded once, a
// broken sheet costs only itself, and a second call decodes nothing again.
TEST_F(SpriteFrameCacheTest, SheetsLoadedTogetherAreLoadedAsOneByOne) {
    // The files are made in a folder of their own, so full paths are used throughout and no search
    // path is involved.
    const qvtest::TempDir scratch;
    const std::filesystem::path folder = scratch.path();
    ASSERT_TRUE(std::filesystem::is_directory(folder));
    // Returns the full path for use as a sheet name. The stream is a temporary that closes at the
    // end of its statement, so the bytes are on disk before the path is handed out.
    auto write = [&](const std::string& name, std::string_view bytes) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
        return (folder / name).string();
    };
    // Writes an 8 x 8 picture. The shade makes files differ, and alpha runs from 0 to 63 * 4 =
    // 252, which fits a byte and makes premultiplying change the pixels.
    auto picture = [&](const std::string& name, uint8_t shade) {
        std::vector<uint8_t> rgba;
        for (int i = 0; i < 8 * 8; ++i) rgba.insert(rgba.end(), {shade, 40, 200, uint8_t(i * 4)});
        const auto png = engine::Image::encodePng(rgba.data(), 8, 8);
        ASSERT_TRUE(png.has_value());
        write(name, std::string_view(reinterpret_cast<const char*>(png->data()), png->size()));
    };
    // Writes a format-2 sheet with a single 4 x 4 frame at the origin, well inside the 8 x 8
    // picture. The texture is given by bare name and so has to be found beside the plist.
    auto sheet = [&](const std::string& name, const std::string& frame, const std::string& png) {
        return write(name, "<plist><dict><key>frames</key><dict><key>" + frame +
                               "</key><dict><key>frame</key><string>{{0,0},{4,4}}</string>"
                               "<key>offset</key><string>{0,0}</string><key>rotated</key>"
                               "<false/><key>sourceSize</key><string>{4,4}</string></dict>"
                               "</dict><key>metadata</key><dict><key>format</key><integer>2"
                               "</integer><key>textureFileName</key><string>" +
                               png + "</string></dict></dict></plist>");
    };
    picture("a.png", 250);
    picture("b.png", 90);
    // Begins with the PNG signature but has no valid chunks after it, so it looks like a PNG and
    // fails in decoding.
    write("broken.png", "\x89PNG\r\n\x1a\n not really");
    const std::string one = sheet("one.plist", "one.png", "a.png");
    const std::string two = sheet("two.plist", "two.png", "b.png");
    const std::string shared = sheet("shared.plist", "shared.png", "a.png");
    const std::string broken = sheet("broken.plist", "broken_frame.png", "broken.png");
    // This path is never written to, so the sheet itself cannot be read.
    const std::string missing = (folder / "missing.plist").string();

    engine::TextureCache* textures = engine::TextureCache::getInstance();
    {
        qvtest::LogCapture log;
        // Two sheets fail, so the call returns false, yet the good ones are registered. Naming
        // one.plist twice adds neither an error nor a second copy.
        EXPECT_FALSE(frames().addSpriteFramesWithFiles({one, two, shared, broken, missing, one}));
        EXPECT_EQ(log.problemCount(), 2u) << "the missing sheet and the broken picture";
        EXPECT_TRUE(log.contains("missing.plist"));
        EXPECT_TRUE(log.contains("broken.png"));
    }
    SpriteFrame* frameOne = frames().findSpriteFrame("one.png");
    SpriteFrame* frameTwo = frames().findSpriteFrame("two.png");
    ASSERT_NE(frameOne, nullptr);
    ASSERT_NE(frameTwo, nullptr);
    ASSERT_NE(frames().findSpriteFrame("shared.png"), nullptr);
    EXPECT_EQ(frames().findSpriteFrame("broken_frame.png"), nullptr);
    // one.plist and shared.plist both name a.png and must share one texture object, not two with
    // equal pixels.
    EXPECT_EQ(frames().findSpriteFrame("shared.png")->getTexture(), frameOne->getTexture());
    // a.png and b.png; the broken picture leaves no entry.
    EXPECT_EQ(textures->getTextureCount(), 2u);
    for (const char* name : {"one.plist", "two.plist", "shared.plist"})
        EXPECT_TRUE(frames().isSpriteFramesWithFileLoaded((folder / name).string())) << name;
    // A sheet whose picture failed is not marked as loaded, and its frame is absent as well.
    EXPECT_FALSE(frames().isSpriteFramesWithFileLoaded(broken));

    // The same pixels, path and key as a texture loaded on its own.
    engine::Image alone;
    // Decodes b.png by itself with the same premultiplying as a reference. Equal bytes show that
    // decoding side by side neither mixed up pictures nor skipped or repeated the multiplication.
    ASSERT_TRUE(alone.initWithFile((folder / "b.png").string(), /*premultiplyAlpha=*/true));
    EXPECT_EQ(frameTwo->getTexture()->getPixels(), alone.getPixels());
    EXPECT_TRUE(frameTwo->getTexture()->hasPremultipliedAlpha());
    EXPECT_EQ(frameTwo->getTexture()->getPath(), (folder / "b.png").string());
    // The cache key is the full path too, so a later single load of this file finds the same
    // texture.
    EXPECT_EQ(textures->getTextureForKey((folder / "b.png").string()), frameTwo->getTexture());

    // Loaded sheets and cached pictures are not read again.
    engine::Texture2D* before = frameTwo->getTexture();
    {
        qvtest::LogCapture log;
        // Already loaded sheets count as success, in whatever order they are named. The unchanged
        // frame pointer shows that nothing was registered anew.
        EXPECT_TRUE(frames().addSpriteFramesWithFiles({two, one}));
        EXPECT_EQ(log.problemCount(), 0u);
    }
    EXPECT_EQ(frames().findSpriteFrame("two.png"), frameTwo);
    EXPECT_EQ(frames().findSpriteFrame("two.png")->getTexture(), before);
    // Removes the sheet's frames but leaves its texture in the cache. Loading the sheet again
    // therefore brings back the frame on the very same texture, which the last check compares by
    // pointer.
    frames().removeSpriteFramesFromFile(two);
    EXPECT_TRUE(frames().addSpriteFramesWithFiles({two}));
    EXPECT_EQ(frames().findSpriteFrame("two.png")->getTexture(), before) << "from the cache";
}

}  // namespace
