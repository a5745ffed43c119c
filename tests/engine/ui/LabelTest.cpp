// TrueType labels: box sizes from the bundled font's metrics, alignment inside set
// dimensions, missing glyphs, and drawing headless.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/io/FileUtils.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/FontFace.h"
#include "engine/ui/Label.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScenarioHarness.h"

using engine::Label;
using engine::Size;
using engine::TextHAlignment;
using engine::TextVAlignment;

namespace {

constexpr const char* kFont = "fonts/DozerTwo.ttf";
// DozerTwo at 16 px: every digit advances 10 px, a line is 23 px (ascender 19, descender 5).
constexpr float kDigit16 = 10.0f;
constexpr float kLine16 = 23.0f;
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
                if (pixels[(static_cast<size_t>(y) * texture->getPixelsWide() + x) * 4 + 3] == 0) continue;
                bounds = {std::min(bounds[0], x), std::max(bounds[1], x), std::min(bounds[2], y), std::max(bounds[3], y)};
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
        {"3\n12\n", 16, {2 * kDigit16, 2 * kLine16}},  // a trailing break ends a line, adds none
        {"9999", 32, {8 * kDigit16, 2 * kLine16}},
        {"", 16, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" at " << c.size);
        Label* label = make(c.text, c.size);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getContentSize(), c.expected);
    }
    // Letters differ from digits: the box follows the real advances, not a fixed width.
    EXPECT_NE(make("mmmm")->getContentSize().width, make("iiii")->getContentSize().width);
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
    // Hinting at 32 px may round differently than at 16 px, but stays within a pixel.
    EXPECT_NEAR(sharp->getContentSize().width, atOne.width, 0.5f);
    EXPECT_NEAR(sharp->getContentSize().height, atOne.height, 0.5f);
    ASSERT_NE(sharp->getTexture(), nullptr);
    EXPECT_EQ(sharp->getTexture()->getPixelsWide(), static_cast<int>(std::ceil(sharp->getContentSize().width * 2)));
    EXPECT_EQ(sharp->getTexture()->getPixelsHigh(), static_cast<int>(std::ceil(sharp->getContentSize().height * 2)));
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
        SCOPED_TRACE(testing::Message() << "h " << static_cast<int>(c.h) << " v " << static_cast<int>(c.v));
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
    Label* label = Label::createWithTTF("99 99 99", kFont, 16, {45, 0});
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getLineCount(), 3u);  // "99 99" is 20 + space + 20 > 45
    EXPECT_EQ(label->getContentSize(), Size(45, 3 * kLine16));
    // A word wider than the box keeps its line instead of being split.
    label->setString("999999");
    EXPECT_EQ(label->getLineCount(), 1u);
    EXPECT_EQ(label->getTextSize().width, 6 * kDigit16);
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
    EXPECT_EQ(label->getQuad().tr.position, engine::Vec2(label->getContentSize().width, label->getContentSize().height));

    // Fading the node fades the text (premultiplied like the texture).
    label->setOpacity(0);
    EXPECT_EQ(label->getQuad().bl.color, engine::Color4B(0, 0, 0, 0));
    label->setOpacity(255);
    label->setTextColor({200, 100, 0, 128});
    EXPECT_EQ(label->getQuad().bl.color, engine::Color4B(100, 50, 0, 128));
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
    }
}

}  // namespace
