// TrueType labels: box sizes from the bundled font's metrics, alignment inside set
// dimensions, missing glyphs, and drawing headless.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/io/FileUtils.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/FontFace.h"
#include "engine/ui/Label.h"
#include "engine/ui/TextLayout.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScenarioHarness.h"

using engine::Label;
using engine::Size;
using engine::TextHAlignment;
using engine::TextVAlignment;

namespace {

constexpr const char* kFont = "fonts/DozerTwo.ttf";
// DozerTwo has 1000 units per em; every digit advances 653 units and a line is 1448. At
// 16 px in FreeType's 1/64 pixel that is 668/64 and 1483/64.
constexpr float kDigit16 = 668.0f / 64.0f;
constexpr float kLine16 = 1483.0f / 64.0f;
// U+05D0 (Hebrew alef) and U+2603 (snowman) are not in the font.
constexpr const char* kAlef = "\xD7\x90";
constexpr const char* kSnowman = "\xE2\x98\x83";

class LabelTest : public ::testing::Test {
protected:
    LabelTest() { engine::FileUtils::getInstance()->reset(); }
    ~LabelTest() override {
        engine::AutoreleasePool::getInstance().clear();
        engine::FontFace::unloadAll();
        engine::FileUtils::getInstance()->reset();
    }

    static Label* make(const std::string& text, float size = 16.0f) {
        Label* label = Label::createWithTTF(text, kFont, size);
        EXPECT_NE(label, nullptr) << text;
        return label;
    }

    /// Columns and rows of the label's texture that hold any coverage: {minX, maxX, minY, maxY}.
    static std::array<int, 4> inkBounds(Label* label) {
        engine::Texture2D* texture = label->getTexture();
        std::array<int, 4> bounds{1 << 30, -1, 1 << 30, -1};
        if (!texture) return bounds;
        const auto& pixels = texture->getPixels();
        for (int y = 0; y < texture->getPixelsHigh(); ++y) {
            for (int x = 0; x < texture->getPixelsWide(); ++x) {
                if (pixels[(static_cast<size_t>(y) * texture->getPixelsWide() + x) * 4 + 3] == 0)
                    continue;
                bounds = {std::min(bounds[0], x), std::max(bounds[1], x), std::min(bounds[2], y),
                          std::max(bounds[3], y)};
            }
        }
        return bounds;
    }

    qvtest::ScenarioHarness harness;
};

TEST_F(LabelTest, BoxSizeComesFromTheFontMetrics) {
    struct Case {
        const char* text;
        float size;
        Size expected;
    };
    const Case cases[] = {
        {"9", 16, {kDigit16, kLine16}},
        {"9999", 16, {4 * kDigit16, kLine16}},
        {"0123456789", 16, {10 * kDigit16, kLine16}},
        {"12\n3", 16, {2 * kDigit16, 2 * kLine16}},
        {"3\n12\n", 16, {2 * kDigit16, 3 * kLine16}},  // a trailing break starts an empty line
        {"", 16, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" at " << c.size);
        Label* label = make(c.text, c.size);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getContentSize(), c.expected);
        EXPECT_EQ(Label::measureTTF(c.text, kFont, c.size), c.expected) << "without a node";
    }
    // Letters differ from digits: the box follows the real advances, not a fixed width.
    EXPECT_NE(make("mmmm")->getContentSize().width, make("iiii")->getContentSize().width);
    // Twice the size is twice the box, to FreeType's 1/64 pixel rounding of each advance.
    const Size big = make("9999", 32)->getContentSize();
    EXPECT_NEAR(big.width, 8 * kDigit16, 4.0f / 64.0f);
    EXPECT_EQ(big.height, 2 * kLine16);
}

TEST_F(LabelTest, MeasuringIsRepeatableAndSurvivesSizeChanges) {
    const Size first = make("Best 12345", 12)->getContentSize();
    make("Best 12345", 49);  // the shared face switches size in between
    make("other text", 24.5f);
    const Size again = make("Best 12345", 12)->getContentSize();
    EXPECT_EQ(first, again);
    Label* label = make("Best 1", 12);
    label->setString("Best 12345");
    EXPECT_EQ(label->getContentSize(), first);
    EXPECT_EQ(label->getString(), "Best 12345");
}

TEST_F(LabelTest, ContentScaleRendersMorePixelsForTheSameBox) {
    const Size atOne = make("9999")->getContentSize();
    harness.director().setContentScaleFactor(2.0f);
    Label* sharp = make("9999");
    // Unhinted metrics scale with the pixel size, so the box in points stays put.
    EXPECT_NEAR(sharp->getContentSize().width, atOne.width, 0.05f);
    EXPECT_EQ(sharp->getContentSize().height, atOne.height);
    EXPECT_EQ(Label::measureTTF("9999", kFont, 16), sharp->getContentSize())
        << "measured at the same pixels per point as a label";
    ASSERT_NE(sharp->getTexture(), nullptr);
    EXPECT_EQ(sharp->getTexture()->getPixelsWide(),
              static_cast<int>(std::ceil(sharp->getContentSize().width * 2)));
    EXPECT_EQ(sharp->getTexture()->getPixelsHigh(),
              static_cast<int>(std::ceil(sharp->getContentSize().height * 2)));
}

TEST_F(LabelTest, TextIsAlignedInsideItsDimensions) {
    struct Case {
        TextHAlignment h;
        TextVAlignment v;
        // Ink must lie inside this part of the 100 x 60 box (texture pixels, y down).
        int minX, maxX, minY, maxY;
    };
    const Case cases[] = {
        {TextHAlignment::Left, TextVAlignment::Top, 0, 12, 0, 23},
        {TextHAlignment::Right, TextVAlignment::Bottom, 88, 99, 37, 59},
        {TextHAlignment::Center, TextVAlignment::Center, 43, 57, 17, 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "h " << static_cast<int>(c.h) << " v " << static_cast<int>(c.v));
        Label* label = Label::createWithTTF("9", kFont, 16, {100, 60}, c.h, c.v);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getContentSize(), Size(100, 60));
        const auto ink = inkBounds(label);
        ASSERT_GE(ink[1], 0) << "nothing drawn";
        EXPECT_GE(ink[0], c.minX);
        EXPECT_LE(ink[1], c.maxX);
        EXPECT_GE(ink[2], c.minY);
        EXPECT_LE(ink[3], c.maxY);
    }
}

TEST_F(LabelTest, AWidthWrapsAtSpaces) {
    struct Case {
        const char* text;
        float width;  // points; 0 = no wrapping
        std::vector<std::string> lines;
    };
    // At 16 px "99" is about 21 wide, a space about 4, so "99 99" is about 46.
    const Case cases[] = {
        {"99 99 99", 40, {"99", "99", "99"}},
        {"99 99 99", 50, {"99 99", "99"}},
        {"99 99 99", 0, {"99 99 99"}},
        {"99   99", 30, {"99", "99"}},      // the spaces at a break vanish
        {"999999 9", 30, {"999999", "9"}},  // a word wider than the box stays whole
        {"9 99\n99 9", 30, {"9", "99", "99", "9"}},
    };
    engine::FontFace* face = engine::FontFace::get(kFont);
    ASSERT_NE(face, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" in " << c.width);
        face->setPixelSize(16);
        const engine::TextLayoutResult layout =
            engine::layoutText(*face, c.text, static_cast<engine::Fixed26>(c.width * 64));
        std::vector<std::string> lines;
        for (const engine::TextLine& line : layout.lines) {
            std::string text;
            engine::Fixed26 previousEnd = 0;
            for (const engine::PlacedGlyph& glyph : line.glyphs) {
                text += static_cast<char>(glyph.codepoint);
                EXPECT_GE(glyph.penX, previousEnd);  // glyphs never overlap their predecessor
                previousEnd = glyph.penX;
            }
            lines.push_back(text);
        }
        EXPECT_EQ(lines, c.lines);

        Label* label = Label::createWithTTF(c.text, kFont, 16, {c.width, 0});
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getLineCount(), c.lines.size());
        EXPECT_EQ(label->getContentSize().height, static_cast<float>(c.lines.size()) * kLine16);
        if (c.width > 0) {
            EXPECT_EQ(label->getContentSize().width, c.width);
        }
    }
}

TEST_F(LabelTest, GlyphsTheFontLacksAreReportedOnceAndTakeNoRoom) {
    qvtest::LogCapture log;
    Label* label = make(std::string("9") + kAlef + "9" + kAlef);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getContentSize(), Size(2 * kDigit16, kLine16));
    EXPECT_EQ(log.problemCount(), 1u);
    EXPECT_TRUE(log.contains("U+05D0"));

    make(std::string(kAlef) + "again");
    EXPECT_EQ(log.problemCount(), 1u);
    make(kSnowman);
    EXPECT_EQ(log.problemCount(), 2u);
    EXPECT_TRUE(log.contains("U+2603"));
    // Broken UTF-8 reads as U+FFFD, which the font lacks too: reported, not drawn.
    EXPECT_EQ(make("9\xFF")->getContentSize().width, kDigit16);
    EXPECT_EQ(log.problemCount(), 3u);
}

TEST_F(LabelTest, DrawsOneQuadHeadlessInTheTextColour) {
    engine::Scene* scene = engine::Scene::create();
    harness.runScene(scene);
    Label* label = make("123");
    label->setTextColor({26, 24, 23, 255});
    label->setPosition(100, 100);
    scene->addChild(label);
    Label* empty = make("");
    scene->addChild(empty);
    harness.advanceFrames(1);
    EXPECT_EQ(harness.renderer().getLastFrameStats().quads, 1u);
    EXPECT_EQ(label->getQuad().bl.color, engine::Color4B(26, 24, 23, 255));
    EXPECT_EQ(label->getQuad().tr.position,
              engine::Vec2(label->getContentSize().width, label->getContentSize().height));

    // Fading the node fades the text (premultiplied like the texture).
    label->setOpacity(0);
    EXPECT_EQ(label->getQuad().bl.color, engine::Color4B(0, 0, 0, 0));
    label->setOpacity(255);
    label->setTextColor({200, 100, 0, 128});
    EXPECT_EQ(label->getQuad().bl.color, engine::Color4B(100, 50, 0, 128));
}

TEST_F(LabelTest, TextBeyondTheTextureLimitIsClippedWithOneLine) {
    qvtest::LogCapture log;
    Label* label = make(std::string(20, '9'), Label::kMaxFontSize);
    ASSERT_NE(label, nullptr);
    EXPECT_GT(label->getContentSize().width, static_cast<float>(Label::kMaxTextureSide));
    ASSERT_NE(label->getTexture(), nullptr);
    EXPECT_EQ(label->getTexture()->getPixelsWide(), Label::kMaxTextureSide);
    EXPECT_EQ(label->getQuad().br.position.x, static_cast<float>(Label::kMaxTextureSide));
    label->setString(std::string(21, '9'));
    label->getTexture();
    EXPECT_EQ(log.problemCount(), 1u);
}

TEST_F(LabelTest, MissingFontOrBadSizeYieldsNullWithOneLine) {
    struct Case {
        const char* font;
        float size;
        const char* mentioned;
    };
    const Case cases[] = {
        {"fonts/NoSuchFont.ttf", 16, "NoSuchFont.ttf"},
        {"fonts/README.md", 16, "README.md"},  // a file, but no font
        {kFont, 0, "size"},
        {kFont, std::nanf(""), "size"},
        {kFont, 1e6f, "size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font);
        qvtest::LogCapture log;
        EXPECT_EQ(Label::createWithTTF("x", c.font, c.size), nullptr);
        EXPECT_EQ(log.problemCount(), 1u);
        EXPECT_TRUE(log.contains(c.mentioned));
        EXPECT_EQ(Label::measureTTF("x", c.font, c.size), Size{});
        EXPECT_EQ(log.problemCount(), 2u);
    }
}

// The face keeps what it rendered per pixel size: a glyph comes from FreeType once, and
// sizes never borrow each other's glyphs or metrics, in whatever order they are used.
TEST_F(LabelTest, GlyphsAreKeptPerSize) {
    engine::FontFace* face = engine::FontFace::get(kFont);
    ASSERT_NE(face, nullptr);
    face->setPixelSize(16);
    const engine::GlyphBitmap* small = face->render(U'8');
    ASSERT_NE(small, nullptr);
    const engine::Fixed26 smallAdvance = face->advance(U'8');
    face->setPixelSize(40);
    const engine::GlyphBitmap* large = face->render(U'8');
    ASSERT_NE(large, nullptr);
    EXPECT_GT(large->rows, small->rows);
    EXPECT_GT(face->advance(U'8'), smallAdvance);
    face->setPixelSize(16);
    EXPECT_EQ(face->render(U'8'), small) << "kept, not rendered again";
    EXPECT_EQ(face->advance(U'8'), smallAdvance);
    EXPECT_EQ(face->render(U'\u2603'), nullptr) << "a glyph the font lacks";

    // A label drawn after the face served other sizes has the pixels of a fresh one.
    auto pixelsOf = [](Label* label) {
        engine::Texture2D* texture = label->getTexture();
        return texture ? texture->getPixels() : std::vector<uint8_t>{};
    };
    const std::vector<uint8_t> first = pixelsOf(make("Best 1280", 16));
    ASSERT_FALSE(first.empty());
    pixelsOf(make("Best 1280", 31));
    Label* score = make("Best 12", 16);
    pixelsOf(score);
    score->setString("Best 1280");
    EXPECT_EQ(pixelsOf(score), first);
    engine::FontFace::unloadAll();
    EXPECT_EQ(pixelsOf(make("Best 1280", 16)), first) << "the same as FreeType's own";
}

}  // namespace
