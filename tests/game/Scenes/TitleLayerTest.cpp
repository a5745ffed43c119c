/*
 * Tests the title screen by running it in a headless engine and checking what a player and the
 * host platform would notice. The fixture builds a title, makes it the running scene and advances
 * frames; the tests then tap buttons, dispatch events or call update directly, and read back node
 * positions, calls recorded by the host, audio calls and log lines. Coins, scores, sound state and
 * the language source are set before the title is created, because it reads them while building
 * itself. Recorded calls pile up until a test takes or clears them, so many tests drain them just
 * before the step they check.
 */
#include "Scenes/TitleLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Scenes/GachaLayer.h"
#include "Scenes/LoadingLayer.h"
#include "Scenes/SelectCharacter.h"
#include "Utils/GameManager.h"
#include "Utils/MenuItemSpriteFrame.h"
#include "Utils/PrivateUserDefault.h"
#include "Utils/SoundManager.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Value.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Scene.h"
#include "engine/core/TransitionFade.h"
#include "engine/io/FileUtils.h"
#include "engine/platform/Language.h"
#include "engine/render/NullRenderer.h"
#include "engine/sprite/Sprite.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemToggle.h"
#include "tests/game/support/NodeChecks.h"
#include "tests/game/support/ScreenFixture.h"
#include "tests/game/support/TestFrames.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScenarioHarness.h"

namespace {

using engine::Vec2;
using T = TitleLayer;
using Calls = std::vector<std::string>;
using qvtest::expectAt;
using qvtest::must;

// Expected text colour of both labels, the best score and the coin total.
constexpr engine::Color4B kDarkText{26, 24, 23, 255};
// The exact text handed to the host when sharing, with or without a picture. The trailing newline
// belongs to it, since the expected call strings are built by joining this text with the brackets
// and the image path.
const std::string kShareMessage = "線を描いてリフティング！\n#クインドルバソル\n";

// Answers with the locale it was given, so that the tests do not depend on the language of the
// machine that runs them.
class FixedLanguage final : public engine::LanguageSource {
public:
    explicit FixedLanguage(std::string locale) : _locale(std::move(locale)) {}
    std::string localeName() const override { return _locale; }

private:
    std::string _locale;
};

/// A renderer with pixels to read back, so screen captures succeed headless.
class PixelRenderer final : public engine::NullRenderer {
protected:
    // Reports a picture of 4 x 2 pixels at four bytes each, so rgba holds 32 bytes, all 200.
    // Returning true is what marks the read as successful; the content does not matter to the
    // tests.
    bool readFramebuffer(std::vector<uint8_t>& rgba, int& width, int& height) override {
        width = 4;
        height = 2;
        rgba.assign(static_cast<size_t>(width * height * 4), 200);
        return true;
    }
};

/// The screens' fixture with the sheets the overlays draw from, on an English device.
class TitleLayerTest : public qvtest::ScreenFixture {
protected:
    TitleLayerTest() {
        loadSheets({"select_gacha.plist", "housead_image.plist", "main_gameimage.plist"});
        // English is the default for these tests because a Japanese device makes the title ask the
        // host for a popup, which would add a call to the exact call lists compared below. A test
        // that needs another language replaces the source before it calls show.
        engine::setLanguageSource(std::make_unique<FixedLanguage>("en_GB.UTF-8"));
    }
    // Undoes the settings that outlive a single test. The renderer is cleared here as well as in
    // the tests: a failed ASSERT returns early and skips the test's own reset, which would leave
    // the director pointing at a PixelRenderer that lived on the test's stack.
    ~TitleLayerTest() override {
        engine::setLanguageSource(nullptr);
        _harness.director().setRenderer(nullptr);
        _title = nullptr;
    }

    /// Builds and shows a title (it enters at once), then runs `frames` frames.
    TitleLayer* show(int frames = 1) {
        // With 0 frames the title is entered but has not yet scrolled, which the exact position
        // checks need. With 1 or more the scene has begun to move. A null result is passed on so
        // that the caller's ASSERT_NE stops the test.
        _title = TitleLayer::create();
        if (!_title) return nullptr;
        _harness.runScene(_title);
        _harness.advanceFrames(frames);
        return _title;
    }

    engine::Node* child(int tag) const { return _title->getChildByTag(tag); }
    engine::Menu& menu(int tag) const { return must(dynamic_cast<engine::Menu*>(child(tag))); }
    // Buttons are looked up by their order in the menu, and at() throws on an index past the end,
    // so a missing button fails the test instead of reading stray memory.
    engine::Node* mainButton(size_t index) const {
        return menu(T::kTagMainMenu).getChildren().at(index);
    }
    // Lets a test count from the end of the menu. The gacha button is second from last: index 3 -
    // 2 = 1 in the full menu, and 2 - 2 = 0 when the start button is left out.
    size_t mainButtonCount() const { return menu(T::kTagMainMenu).getChildren().size(); }
    engine::Node* sideButton(size_t index) const {
        return menu(T::kTagSideMenu).getChildren().at(index);
    }
    // The toggle sits first in the side menu, so this holds only while its pictures are present;
    // without them index 0 is another button.
    engine::MenuItemToggle& soundToggle() const {
        return must(dynamic_cast<engine::MenuItemToggle*>(sideButton(0)));
    }
    engine::Label& label(int tag) const { return must(dynamic_cast<engine::Label*>(child(tag))); }
    // A node's position is given in its parent's space, so the parent does the conversion. The
    // node must therefore have a parent. The result is where the node's anchor point lands on the
    // screen, which is also where tapNode taps.
    static Vec2 worldOf(const engine::Node* node) {
        return node->getParent()->convertToWorldSpace(node->getPosition());
    }
    void tapNode(const engine::Node* node) { _harness.tap(worldOf(node)); }
    // Looks through every audio call since the last clearCalls. An empty file name matches a call
    // with any file, which suits calls such as stopMusic where only the name matters.
    bool musicCalled(const std::string& name, const std::string& file = "") const {
        for (const engine::AudioCall& call : _audioBackend->calls()) {
            if (call.name == name && (file.empty() || call.file == file)) return true;
        }
        return false;
    }

    /// The strip covers the screen from its left border to its right one, tile against
    /// tile with no gap, in world space.
    ::testing::AssertionResult stripCoversScreen() const {
        // Only the origin of a tile's box is moved to world space and its size is kept, which is
        // right as long as the container is neither scaled nor turned.
        std::vector<engine::Rect> boxes;
        for (const engine::Sprite* tile : _title->getListBg()) {
            const engine::Rect box = tile->getBoundingBox();
            const Vec2 low = _title->getScrollContainer()->convertToWorldSpace(box.origin);
            boxes.push_back({low, box.size});
        }
        // Tiles that scroll around change places, so their order in the list need not be their
        // order on the screen. The gap check compares neighbours and needs them sorted from left
        // to right.
        std::sort(boxes.begin(), boxes.end(), [](const engine::Rect& a, const engine::Rect& b) {
            return a.getMinX() < b.getMinX();
        });
        // Starts at 1 because each box is compared with the one before it. The margin of 0.01
        // point allows for float rounding, and fabs makes an overlap fail just like a gap.
        for (size_t i = 1; i < boxes.size(); ++i) {
            if (std::fabs(boxes[i].getMinX() - boxes[i - 1].getMaxX()) > 0.01f)
                return ::testing::AssertionFailure()
                       << "gap or overlap between tiles at x " << boxes[i - 1].getMaxX();
        }
        // The outer edges decide coverage once the gaps are ruled out: the first box must start at
        // 0 or left of it, and the last must reach the screen's width. At least one tile is
        // required, as front and back have no meaning on an empty list.
        const float width = _harness.director().getVisibleSize().width;
        if (boxes.front().getMinX() > 0.0f || boxes.back().getMaxX() < width)
            return ::testing::AssertionFailure()
                   << "strip spans " << boxes.front().getMinX() << " to " << boxes.back().getMaxX();
        return ::testing::AssertionSuccess();
    }

    // A plain pointer that does not keep the title alive; the running scene does. Tests that
    // replace the scene set it to null so that nothing reaches a title that is gone.
    TitleLayer* _title = nullptr;
};

// Frames at content scale 2 in points: strip tile 760 x 320, ball 40 x 40, main buttons
// 160 x 38, side buttons 40 x 40, badge 18 x 18, coin icon 14 x 14, logo 356 x 50.
TEST_F(TitleLayerTest, LaysOutTheScreenOnTheVisibleSize) {
    // Known values for the two labels. 57 coins are also more than the 20 a draw needs, so the
    // badge checked at the end of this test exists.
    PrivateUserDefault::setNormalBestScore(1, 1234);
    GameManager::getInstance()->setTotalCoins(57);
    // No frames are run, since one step of scrolling would already shift the container and the
    // ball.
    ASSERT_NE(show(0), nullptr);

    EXPECT_EQ(_title->getWindowSize(), (engine::Size{568, 320}));
    engine::Node* container = _title->getScrollContainer();
    ASSERT_EQ(container, child(T::kTagScrollContainer));
    EXPECT_EQ(container->getContentSize(), (engine::Size{568, 320}));
    EXPECT_EQ(container->getAnchorPoint(), (Vec2{0.5f, 0.5f}));
    expectAt(container, {284, 160}, "scroll container");
    ASSERT_EQ(_title->getListBg().size(), 3u);
    // The tiles are anchored at their left edge, so they start at -760, 0 and 760 and together
    // span -760 to 1520. That leaves a spare tile on the left of the screen and more than one
    // screen on the right.
    for (size_t i = 0; i < 3; ++i) {
        engine::Sprite* tile = _title->getListBg()[i];
        EXPECT_EQ(tile->getParent(), container);
        EXPECT_EQ(tile->getTag(), 1);
        EXPECT_EQ(tile->getAnchorPoint(), (Vec2{0, 0.5f}));
        expectAt(tile, {(static_cast<float>(i) - 1) * 760, 160}, "strip tile");
    }
    ASSERT_EQ(_title->getBall(), container->getChildByTag(T::kTagBall));
    // 0.85 x 568 puts the ball at x 482.8, and 50 + 0.65 x 40 puts its centre at y 76. The logo's
    // centre below is 320 - 35 = 285, so its box ends at y 260.
    EXPECT_EQ(_title->getBall()->getLocalZOrder(), 7);
    expectAt(_title->getBall(), {0.85f * 568, 50 + 0.65f * 40}, "ball");
    expectAt(child(T::kTagLogo), {284, 320 - 0.7f * 50}, "logo");

    engine::Label* best = &label(T::kTagBestLabel);
    engine::Label* coins = &label(T::kTagCoinLabel);
    ASSERT_NE(best, nullptr);
    ASSERT_NE(coins, nullptr);
    EXPECT_EQ(best->getString(), "Best 1234");
    EXPECT_EQ(coins->getString(), "57");
    for (engine::Label* text : {best, coins}) {
        EXPECT_EQ(text->getFontFile(), "DozerTwo.ttf");
        EXPECT_FLOAT_EQ(text->getFontSize(), 12);
        EXPECT_EQ(text->getTextColor(), kDarkText);
        EXPECT_EQ(text->getHorizontalAlignment(), engine::TextHAlignment::Right);
        EXPECT_EQ(text->getAnchorPoint(), (Vec2{1, 0.5f}));
    }
    // The height of the text comes from the font, so it is measured and the expected positions are
    // derived from it instead of being written as numbers.
    const float bestHeight = best->getBoundingBox().size.height;
    ASSERT_GT(bestHeight, 0);
    expectAt(best, {566, 320 - 1.2f * bestHeight}, "best");
    expectAt(coins, {566, best->getBoundingBox().getMinY() - coins->getBoundingBox().size.height},
             "coins");
    engine::Node* icon = child(T::kTagCoinIcon);
    EXPECT_EQ(icon->getAnchorPoint(), (Vec2{1, 0.5f}));
    // The icon is anchored at its right edge and follows the coin text: 2 points to its left and 1
    // point above its middle. A longer number therefore pushes the icon further left.
    const engine::Rect coinBox = coins->getBoundingBox();
    expectAt(icon, {coinBox.getMinX() - 2, coinBox.getMidY() + 1}, "coin icon");

    // Start, gacha, select 0.35 x 38 apart around the menu's origin.
    expectAt(child(T::kTagMainMenu), {284, 0.44f * 320}, "main menu");
    // 38 + 13.3 gives a step of 51.3, so the three buttons stand at 51.3, 0 and -51.3 relative to
    // the menu, whose own y is 140.8.
    const float mainStep = 38 + 0.35f * 38;
    for (size_t i = 0; i < 3; ++i)
        expectAt(mainButton(i), {0, mainStep * (1.0f - static_cast<float>(i))}, "main button");
    // Sound, ranking, review, share 0.2 x 40 apart.
    expectAt(child(T::kTagSideMenu), {0.75f * 40, 0.6f * 320}, "side menu");
    // 40 + 8 gives a step of 48. Four buttons have no middle one, hence the 1.5: they stand at 72,
    // 24, -24 and -72.
    const float sideStep = 40 + 0.2f * 40;
    for (size_t i = 0; i < 4; ++i)
        expectAt(sideButton(i), {0, sideStep * (1.5f - static_cast<float>(i))}, "side button");
    // The last two buttons share tag 19, so a lookup by tag cannot tell them apart. That is why
    // the tests reach side buttons by index.
    const int sideTags[] = {18, 20, 19, 19};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(sideButton(i)->getTag(), sideTags[i]);
    // Starts at 1 because index 0 is the sound toggle, which is a different type of menu item.
    for (size_t i = 1; i < 4; ++i) {
        auto* button = dynamic_cast<MenuItemSpriteFrame*>(sideButton(i));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getSelectedColor(), engine::Color3B::gray());
    }
    // The main buttons take no tint when pressed, unlike the side buttons. The test of pressed
    // buttons further down requires that they still show grey, so the darkening has to come from
    // their image.
    EXPECT_EQ(must(dynamic_cast<MenuItemSpriteFrame*>(mainButton(0))).getSelectedColor(),
              engine::Color3B::white());

    for (int tag : {1, 8, 9, 10, 23, 24, 26})
        EXPECT_EQ(child(tag)->getLocalZOrder(), tag) << "tags equal z-orders";

    // 57 coins pay for a draw: the badge pulses on the gacha button's top-right corner.
    engine::Sprite* badge = _title->getGachaAlert();
    // The badge is a child of the gacha button, so its position is in the button's space: 160 -
    // 3.6 = 156.4 and 38 - 3.6 = 34.4, slightly inside the top-right corner.
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->getParent(), mainButton(1));
    expectAt(badge, {160 - 0.2f * 18, 38 - 0.2f * 18}, "badge");
    // Both start outside the expected range of 0.8 to 1.1, so the first frame replaces them. The
    // 120 frames, two seconds at 60 a second, must contain both ends of the pulse.
    float largest = 0, smallest = 2;
    for (int frame = 0; frame < 120; ++frame) {
        _harness.advanceFrames(1);
        largest = std::max(largest, badge->getScale());
        smallest = std::min(smallest, badge->getScale());
    }
    EXPECT_NEAR(largest, 1.1f, 0.01f);
    EXPECT_NEAR(smallest, 0.8f, 0.01f);
}

/// The colours of the images a button shows right now (a toggle shows its current item's).
std::vector<engine::Color3B> shownImageColours(engine::MenuItem& item) {
    // A toggle has no images of its own here; the item it currently shows has them, so the
    // function calls itself with that item.
    if (auto* toggle = dynamic_cast<engine::MenuItemToggle*>(&item))
        return shownImageColours(must(toggle->getSelectedItem()));
    std::vector<engine::Color3B> colours;
    const auto& sprite = must(dynamic_cast<engine::MenuItemSprite*>(&item));
    // An item may lack some of its three images, hence the null check. The displayed colour
    // includes what is passed down from the item, so an image that is tinted twice shows up as a
    // darker value. Two visible images give two entries, which fails the comparison with a list of
    // one.
    for (engine::Node* image :
         {sprite.getNormalImage(), sprite.getSelectedImage(), sprite.getDisabledImage()}) {
        if (image && image->isVisible()) colours.push_back(image->getDisplayedColor());
    }
    return colours;
}

// Pressed, every button of the title shows one image at the engine's grey: neither a grey
// image under a grey item (darkened twice, to a muddy brown) nor no change at all.
TEST_F(TitleLayerTest, PressedButtonsShowOneImageAtTheEnginesGrey) {
    ASSERT_NE(show(), nullptr);
    const std::vector<engine::Color3B> grey{engine::Color3B::gray()};
    const std::vector<engine::Color3B> white{engine::Color3B::white()};
    // The toggle shows a different item in each state, so both states are needed to cover its two
    // pictures.
    for (size_t soundState : {0u, 1u}) {
        soundToggle().setSelectedIndex(soundState);
        std::vector<engine::Node*> buttons;
        for (size_t i = 0; i < 3; ++i) buttons.push_back(mainButton(i));
        for (size_t i = 0; i < 4; ++i) buttons.push_back(sideButton(i));
        for (engine::Node* node : buttons) {
            auto& button = must(dynamic_cast<engine::MenuItem*>(node));
            SCOPED_TRACE(testing::Message() << "button with tag " << button.getTag()
                                            << ", sound state " << soundState);
            // Calling selected and unselected directly changes only the look. A real tap would
            // also run the button's action and might open an overlay over the others.
            button.selected();
            EXPECT_EQ(shownImageColours(button), grey);
            button.unselected();
            EXPECT_EQ(shownImageColours(button), white);
        }
    }
}

TEST_F(TitleLayerTest, GachaBadgeAndSoundToggleFollowTheStoredState) {
    struct Case {
        int coins;
        bool soundOn;
        bool musicOn;
        bool badge;
        size_t toggleState;
    };
    // The rows stand on both sides of the price of a draw: 20 coins show the badge, 19 do not. The
    // toggle is in state 0 only when effects and music are both on; with either one off it shows
    // state 1.
    const Case cases[] = {
        {20, true, true, true, 0},   {19, true, true, false, 0},   {0, false, true, false, 1},
        {100, true, false, true, 1}, {100, false, false, true, 1},
    };
    for (const Case& c : cases) {
        GameManager::getInstance()->setTotalCoins(c.coins);
        SoundManager::getInstance()->setSoundEnable(c.soundOn);
        SoundManager::getInstance()->setBackgroundMusicEnable(c.musicOn);
        _title = TitleLayer::create();
        ASSERT_NE(_title, nullptr);
        // This title is never made the running scene, so nothing but this pointer is sure to hold
        // it during the checks. It lets go at the end of the round.
        engine::RefPtr<TitleLayer> keep(_title);
        EXPECT_EQ(_title->getGachaAlert() != nullptr, c.badge) << c.coins << " coins";
        EXPECT_EQ(soundToggle().getSelectedIndex(), c.toggleState)
            << "effects " << c.soundOn << ", music " << c.musicOn;
    }
    // The last title is gone or about to go, so the pointer is dropped first; the frame then gives
    // the release pool its chance to free what the loop created.
    _title = nullptr;
    _harness.advanceFrames(1);
}

TEST_F(TitleLayerTest, ReportsItsVisitsToTheHost) {
    // Fresh installation: the first two visits count as title visits, the third is ordinary;
    // a visit after a run counts again.
    struct Visit {
        bool afterRun;
        const char* screen;
        int countAfter;
    };
    // The counter goes to 2 and then 3 on the first two visits and stays at 3 on the third, which
    // is reported with 0. The flag left by a run raises it to 4 and gives 1 again. In the last row
    // it is already INT_MAX, where one more step would overflow, so it has to stay as it is while
    // the visit still counts.
    const Visit visits[] = {
        {false, "onSceneEnter(1)", 2},
        {false, "onSceneEnter(1)", 3},
        {false, "onSceneEnter(0)", 3},
        {true, "onSceneEnter(1)", 4},
        {false, "onSceneEnter(0)", 4},
        // A damaged settings file: the counter stops at its largest value.
        {true, "onSceneEnter(1)", INT_MAX},
    };
    int visit = 0;
    for (const Visit& v : visits) {
        ++visit;
        // Written before the title is created, as a finished run would leave it. The title has to
        // clear the flag, otherwise the next visit would count as one after a run too.
        if (v.afterRun) PrivateUserDefault::setValue(PrivateUserDefault::kIsEnding, true);
        if (v.countAfter == INT_MAX)
            PrivateUserDefault::setValue(PrivateUserDefault::kCountTitle, INT_MAX);
        // Drops what the previous round recorded, so the comparison below sees this visit alone.
        _host.takeCalls();
        _title = TitleLayer::create();
        ASSERT_NE(_title, nullptr);
        _harness.runScene(_title);
        _harness.advanceFrames(2);
        EXPECT_EQ(_host.calls(), Calls{v.screen}) << "visit " << visit;
        EXPECT_EQ(_settings.storedInt("countTitle", 1), v.countAfter) << "visit " << visit;
        // The fallback is true, so this passes only when false has really been stored; a key that
        // was never written would fail.
        EXPECT_FALSE(_settings.storedBool("isEnding", true)) << "visit " << visit;
        EXPECT_TRUE(_title->isUpdateScheduled());
        EXPECT_TRUE(musicCalled("playMusic", "BGM_Title.mp3")) << "visit " << visit;
        // Without this, the music started on the first visit would satisfy the check on all the
        // later ones.
        _audioBackend->clearCalls();
    }
}

TEST_F(TitleLayerTest, AJapaneseDeviceAsksTheHostForItsPopup) {
    // Replaces the fixture's English source and has to come before show, because the language
    // counts when the title enters.
    engine::setLanguageSource(std::make_unique<FixedLanguage>("ja_JP.UTF-8"));
    ASSERT_NE(show(), nullptr);
    EXPECT_EQ(_host.countCalls("checkShowPopUp"), 1);
    // The order matters as well: the visit is reported before the popup is asked for.
    EXPECT_EQ(_host.calls().front(), "onSceneEnter(1)");
}

TEST_F(TitleLayerTest, OtherLanguagesDoNotAskForThePopup) {
    // Runs on the en_GB source that the fixture installs.
    ASSERT_NE(show(), nullptr);
    EXPECT_EQ(_host.countCalls("checkShowPopUp"), 0);
}

TEST_F(TitleLayerTest, TheBallRollsAndJumpsInPlaceWhileTheLandscapeScrolls) {
    ASSERT_NE(show(), nullptr);
    engine::Sprite* ball = _title->getBall();
    const float restY = ball->getPositionY();
    // The ball is a child of the scrolling container, so it must move forward in the container
    // exactly as fast as the container moves back. Its place on the screen is the sum of the two
    // and has to stay the same.
    const float screenX = worldOf(ball).x;
    float highest = restY;
    float lowest = restY;
    // Ten minutes at 60 frames per second, checked every frame.
    for (int frame = 0; frame < 36000; ++frame) {
        // At 150 points a second ten minutes make 90000 points, over 118 tile widths, so the tiles
        // are reused and the container is moved back many times. Checking after every frame
        // catches a gap that lasts for a single one.
        _harness.advanceFrames(1);
        ASSERT_TRUE(stripCoversScreen()) << "frame " << frame;
        ASSERT_NEAR(worldOf(ball).x, screenX, 0.05f) << "frame " << frame;
        highest = std::max(highest, ball->getPositionY());
        lowest = std::min(lowest, ball->getPositionY());
    }
    // The higher of the two jumps reaches three ball heights; the ball never sinks.
    EXPECT_NEAR(highest - restY, 3 * 40, 1.0f);
    // The lowest point is the resting height itself, within rounding: a landing must not overshoot
    // downwards.
    EXPECT_NEAR(lowest, restY, 0.05f);
    EXPECT_GT(std::fabs(ball->getRotation()), 0.0f);
    // The landscape scrolls sideways only, so the container keeps the height it was laid out at.
    EXPECT_NEAR(_title->getScrollContainer()->getPositionY(), 160, 0.001f);
}

TEST_F(TitleLayerTest, TheStripStaysSeamlessAfterStallsAndLongRuns) {
    ASSERT_NE(show(), nullptr);
    engine::Sprite* ball = _title->getBall();
    const float screenX = worldOf(ball).x;
    // A stall of many screens in one step, steps past the container's rebase distance, and
    // clocks that must change nothing.
    const float steps[] = {30.0f, 1.0f / 60, 437.0f, 0.5f, 500.0f, 2000.0f, 1.0f / 60};
    // At 150 points a second a step of 30 s covers 4500 points, almost eight screens of 568.
    // Moving one tile once per step could not close such a distance, so this proves that the strip
    // catches up however far it is behind.
    for (float dt : steps) {
        _title->update(dt);
        ASSERT_TRUE(stripCoversScreen()) << "after a step of " << dt << " s";
        EXPECT_NEAR(worldOf(ball).x, screenX, 0.05f) << "after a step of " << dt << " s";
        // The container has to be moved back now and then instead of running off to the left.
        // Floats grow coarse with size: near 300000, where the 2000 s step alone would lead,
        // neighbouring values are about 0.03 apart, more than the 0.01 allowed between tiles.
        EXPECT_GE(_title->getScrollContainer()->getPositionX(), -2 * T::kRebaseDistance);
    }
    const Vec2 before = _title->getScrollContainer()->getPosition();
    // A step that is not a number, negative, zero or infinite must be ignored altogether. The
    // position is compared exactly, and since NaN equals nothing, a NaN that slipped into it would
    // fail the comparison too.
    for (float dt : {std::nanf(""), -1.0f, 0.0f, INFINITY}) _title->update(dt);
    EXPECT_EQ(_title->getScrollContainer()->getPosition(), before);
    EXPECT_TRUE(stripCoversScreen());
}

TEST_F(TitleLayerTest, TheLandscapeScrollsAtOneHundredAndFiftyPointsASecond) {
    ASSERT_NE(show(), nullptr);
    engine::Sprite* ball = _title->getBall();
    ASSERT_NE(ball, nullptr);
    const float ballX = ball->getPositionX();
    const float containerX = _title->getScrollContainer()->getPositionX();
    // Half a second at 150 points a second is 75 points. The ball gains them inside the container
    // while the container loses them, so the two cancel out on the screen. The step is called
    // directly so that no frame timing enters the sum.
    _title->update(0.5f);
    EXPECT_FLOAT_EQ(ball->getPositionX() - ballX, 75.0f);
    EXPECT_FLOAT_EQ(_title->getScrollContainer()->getPositionX() - containerX, -75.0f);
}

TEST_F(TitleLayerTest, MaxXOfTheStripIsTheRightMostEdgeAndNeverBelowZero) {
    ASSERT_NE(show(0), nullptr);
    // The last tile starts at 760 and is 760 wide, so the edge is at 1520.
    EXPECT_FLOAT_EQ(_title->getMaxXOfListBg(), 2 * 760);
    // Every tile now ends at -5000 + 760 = -4240, and the result is held at 0.
    for (engine::Sprite* tile : _title->getListBg()) tile->setPositionX(-5000);
    EXPECT_FLOAT_EQ(_title->getMaxXOfListBg(), 0);
    // One tile back at -100 ends at -100 + 760 = 660, which beats both the other tiles and the
    // lower limit of 0.
    _title->getListBg()[1]->setPositionX(-100);
    EXPECT_FLOAT_EQ(_title->getMaxXOfListBg(), 660);
}

TEST_F(TitleLayerTest, StartOpensTheLoadingScreenOnce) {
    ASSERT_NE(show(), nullptr);
    // Any value other than 1 will do: it shows that pressing start sets the type back to 1.
    GameManager::getInstance()->setSampleType(3);
    _host.takeCalls();
    takeEffects();
    auto* start = dynamic_cast<engine::MenuItem*>(mainButton(0));
    ASSERT_NE(start, nullptr);
    tapNode(start);

    EXPECT_FALSE(start->isEnabled());
    EXPECT_TRUE(musicCalled("stopMusic"));
    EXPECT_EQ(takeEffects(), std::vector<std::string>{"SE_Button.mp3"});
    EXPECT_EQ(GameManager::getInstance()->getSampleType(), 1);
    // The start event goes out before the loading screen reports its own entry.
    EXPECT_EQ(_host.takeCalls(), (Calls{"reportFlurryWithEvent(T_GAME_START)", "onSceneEnter(8)"}));
    auto* loading = dynamic_cast<LoadingLayer*>(child(T::kTagOverlay));
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->getLocalZOrder(), 28);
    expectAt(loading, {284, 160}, "loading screen");

    // With the loading screen gone, a second press of start does nothing.
    _title->removeChild(loading);
    tapNode(start);
    EXPECT_EQ(child(T::kTagOverlay), nullptr) << "the start button disabled itself";
    EXPECT_TRUE(_host.calls().empty());
}

TEST_F(TitleLayerTest, GachaAndSelectionOpenAsOverlaysAndRefreshTheCoinsWhenClosed) {
    // 25 coins are enough for a draw, so the badge exists at first and its disappearance can be
    // observed.
    GameManager::getInstance()->setTotalCoins(25);
    ASSERT_NE(show(), nullptr);
    ASSERT_NE(_title->getGachaAlert(), nullptr);
    _host.takeCalls();
    takeEffects();

    tapNode(mainButton(1));
    auto* gacha = dynamic_cast<GachaLayer*>(child(T::kTagOverlay));
    ASSERT_NE(gacha, nullptr);
    EXPECT_EQ(gacha->getLocalZOrder(), 28);
    expectAt(gacha, {284, 160}, "gacha");
    EXPECT_EQ(takeEffects(), std::vector<std::string>{"SE_Button.mp3"});
    EXPECT_EQ(_host.takeCalls(), Calls{"onSceneEnter(6)"});

    // Spent elsewhere down to 19: closing the gacha refreshes the label and drops the badge.
    GameManager::getInstance()->setTotalCoins(19);
    engine::Node* back = gacha->getChildByTag(GachaLayer::kTagBackMenu);
    // The back menu's position is in the gacha's space, so the gacha itself does the conversion to
    // the screen.
    _harness.tap(gacha->convertToWorldSpace(back->getPosition()));
    _harness.advanceFrames(1);
    EXPECT_EQ(child(T::kTagOverlay), nullptr) << "the gacha removed itself";
    EXPECT_EQ(label(T::kTagCoinLabel).getString(), "19");
    // The badge is hidden, not removed, so the pointer stays valid and the badge can be shown
    // again.
    EXPECT_FALSE(_title->getGachaAlert()->isVisible());
    // Closing an overlay counts as coming back to the title, so the title's screen is reported
    // once more.
    EXPECT_EQ(_host.takeCalls(), Calls{"onSceneEnter(1)"});
    takeEffects();

    tapNode(mainButton(2));
    auto* select = dynamic_cast<SelectCharacter*>(child(T::kTagOverlay));
    ASSERT_NE(select, nullptr);
    expectAt(select, {284, 160}, "ball selection");
    EXPECT_EQ(takeEffects(), std::vector<std::string>{"SE_Button.mp3"});
    EXPECT_EQ(_host.takeCalls(), Calls{"onSceneEnter(7)"});
}

TEST_F(TitleLayerTest, CoinRefreshWithEnoughCoinsKeepsTheBadgeAndSurvivesAMissingLabel) {
    GameManager::getInstance()->setTotalCoins(40);
    ASSERT_NE(show(), nullptr);
    _host.takeCalls();
    // Exactly the price of a draw, the lowest total at which the badge may stay.
    GameManager::getInstance()->setTotalCoins(20);
    // The first refresh comes through the event and the second by a direct call. Both must do the
    // same work, which is why the title's screen is reported twice at the end.
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(
        "event_custom_update_coins");
    EXPECT_EQ(label(T::kTagCoinLabel).getString(), "20");
    EXPECT_TRUE(_title->getGachaAlert()->isVisible());

    // With the label gone, the refresh must still go on to the badge: 3 coins do not pay for a
    // draw, so it has to disappear.
    _title->removeChildByTag(T::kTagCoinLabel);
    GameManager::getInstance()->setTotalCoins(3);
    _title->updateCoinLabel();
    EXPECT_FALSE(_title->getGachaAlert()->isVisible());
    EXPECT_EQ(_host.takeCalls(), (Calls{"onSceneEnter(1)", "onSceneEnter(1)"}));
}

TEST_F(TitleLayerTest, SoundToggleSwitchesEffectsAndMusicTogether) {
    ASSERT_NE(show(), nullptr);
    _host.takeCalls();
    // The title's music has already started, so the record is emptied before looking for what the
    // tap causes.
    _audioBackend->clearCalls();
    qvtest::LogCapture log;
    SoundManager* sound = SoundManager::getInstance();

    // One tap moves the toggle from state 0 to state 1 and turns effects and music off together,
    // although the sound manager keeps them as two settings.
    tapNode(&soundToggle());
    EXPECT_EQ(soundToggle().getSelectedIndex(), 1u);
    EXPECT_FALSE(sound->isSoundEnable());
    EXPECT_FALSE(sound->isBackgroundMusicEnable());
    EXPECT_TRUE(musicCalled("stopMusic"));
    EXPECT_EQ(_host.takeCalls(), Calls{"reportFlurryWithEvent(T_SOUND_OFF)"});
    EXPECT_TRUE(log.contains("soundTouched toggle.selected:1"));
    EXPECT_TRUE(_settings.storedBool(SoundManager::kSoundStateKey, false) ||
                !sound->isSoundEnable());
    _audioBackend->clearCalls();

    // The second tap goes back to state 0, and the music has to start again by itself without the
    // title being entered anew.
    tapNode(&soundToggle());
    EXPECT_EQ(soundToggle().getSelectedIndex(), 0u);
    EXPECT_TRUE(sound->isSoundEnable());
    EXPECT_TRUE(sound->isBackgroundMusicEnable());
    EXPECT_TRUE(musicCalled("playMusic", "BGM_Title.mp3"));
    EXPECT_EQ(_host.takeCalls(), Calls{"reportFlurryWithEvent(T_SOUND_ON)"});
    EXPECT_TRUE(log.contains("soundTouched toggle.selected:0"));

    // A sender that is not a toggle changes nothing.
    _title->soundTouched(mainButton(0));
    // The call above passes a main button as the sender. The state must stay on and no event may
    // reach the host.
    EXPECT_TRUE(sound->isSoundEnable());
    EXPECT_TRUE(_host.calls().empty());
}

TEST_F(TitleLayerTest, RankingAndReviewButtonsCallTheHost) {
    ASSERT_NE(show(), nullptr);
    _host.takeCalls();
    takeEffects();

    tapNode(sideButton(1));
    EXPECT_EQ(takeEffects(), std::vector<std::string>{"SE_Button.mp3"});
    // The comparison includes the order: the leaderboard first, then the event, then the
    // advertisement.
    EXPECT_EQ(_host.takeCalls(),
              (Calls{"rankingShowLeaderBoard(1)", "reportFlurryWithEvent(T_WORLD_RANKING)",
                     "showInterstitialAdEveryTime()"}));

    tapNode(sideButton(2));
    EXPECT_TRUE(takeEffects().empty()) << "the review button is silent";
    EXPECT_EQ(_host.takeCalls(), Calls{"launchWebView(review)"});
}

TEST_F(TitleLayerTest, ShareWithPermissionCapturesTheScreenAndSendsIt) {
    PixelRenderer pixels;
    // The director keeps only a pointer, so the renderer on this stack must be detached again
    // before the test ends.
    _harness.director().setRenderer(&pixels);
    // With the permission already held, the share goes straight to the capture and the host is not
    // asked to request anything.
    _host.permissionHeld = true;
    ASSERT_NE(show(), nullptr);
    _host.takeCalls();
    takeEffects();

    tapNode(sideButton(3));
    EXPECT_EQ(takeEffects(), std::vector<std::string>{"SE_Button.mp3"});
    // The capture finishes on a later frame, not during the tap, so the frames have to run before
    // the calls are compared.
    _harness.advanceFrames(2);
    const std::string shot = engine::FileUtils::getInstance()->writableFilePath("result.png");
    ASSERT_FALSE(shot.empty());
    // The indicator is shown while the capture runs and hidden before the picture is sent, so it
    // does not stay over the screen of another app.
    EXPECT_EQ(_host.takeCalls(),
              (Calls{"reportFlurryWithEvent(T_TWITTER)", "permissionCheckExternalStorage()",
                     "showIndicator()", "hideIndicator()",
                     "launchTwitterWithImage(" + kShareMessage + "," + shot + ")"}));
    EXPECT_TRUE(std::filesystem::exists(shot));
    // The picture is a real file, removed so that the existence check of a later run cannot pass
    // on an old one.
    std::filesystem::remove(shot);
    _harness.director().setRenderer(nullptr);
}

TEST_F(TitleLayerTest, AFailedCaptureSendsTheTextAlone) {
    // No PixelRenderer is installed here, so there are no pixels to read back. The indicator must
    // still be hidden, and the message goes out without a picture.
    _host.permissionHeld = true;
    ASSERT_NE(show(), nullptr);
    _host.takeCalls();
    tapNode(sideButton(3));
    _harness.advanceFrames(2);
    EXPECT_EQ(_host.takeCalls(),
              (Calls{"reportFlurryWithEvent(T_TWITTER)", "permissionCheckExternalStorage()",
                     "showIndicator()", "hideIndicator()",
                     "launchTwitterWithMessage(" + kShareMessage + ")"}));
}

TEST_F(TitleLayerTest, ShareWithoutPermissionWaitsForTheHostsAnswer) {
    PixelRenderer pixels;
    _harness.director().setRenderer(&pixels);
    ASSERT_NE(show(), nullptr);
    engine::EventDispatcher* events = _harness.director().getEventDispatcher();

    // The host cannot even ask: the text goes alone.
    _host.takeCalls();
    // Neither permissionHeld nor permissionRequested is set, so the check fails and the request
    // cannot be made. The text is sent within the tap itself, as no capture is needed.
    tapNode(sideButton(3));
    EXPECT_EQ(_host.takeCalls(),
              (Calls{"reportFlurryWithEvent(T_TWITTER)", "permissionCheckExternalStorage()",
                     "requestPermissionExternalStorage()",
                     "launchTwitterWithMessage(" + kShareMessage + ")"}));

    // The host asks the player; nothing more until the answer arrives.
    _host.permissionRequested = true;
    tapNode(sideButton(3));
    // Gives a message that comes too early the time to appear in the comparison below.
    _harness.advanceFrames(2);
    EXPECT_EQ(_host.takeCalls(),
              (Calls{"reportFlurryWithEvent(T_TWITTER)", "permissionCheckExternalStorage()",
                     "requestPermissionExternalStorage()"}));

    events->dispatchCustomEvent("PermissionsResultExternalStorage");
    EXPECT_TRUE(_host.takeCalls().empty()) << "an answer without data is ignored";
    // A refusal sends the text at once, while a grant starts the capture and therefore needs
    // frames before its calls can be read.
    events->dispatchCustomEvent("PermissionsResultExternalStorage", engine::Value(false));
    EXPECT_EQ(_host.takeCalls(), Calls{"launchTwitterWithMessage(" + kShareMessage + ")"});
    events->dispatchCustomEvent("PermissionsResultExternalStorage", engine::Value(true));
    _harness.advanceFrames(2);
    const Calls granted = _host.takeCalls();
    ASSERT_EQ(granted.size(), 3u);
    EXPECT_EQ(granted[0], "showIndicator()");
    EXPECT_EQ(granted[1], "hideIndicator()");
    // Searching backwards from position 0 finds the text only at the very start, so this checks
    // the beginning of the call and leaves the file's path open.
    EXPECT_EQ(granted[2].rfind("launchTwitterWithImage(" + kShareMessage + ",", 0), 0u);
    std::filesystem::remove(engine::FileUtils::getInstance()->writableFilePath("result.png"));
    _harness.director().setRenderer(nullptr);
}

TEST_F(TitleLayerTest, ACaptureFinishingAfterTheTitleLeftIsStillSafe) {
    _host.permissionHeld = true;
    ASSERT_NE(show(), nullptr);
    // Starts the capture directly, then the scene is replaced before a frame can run. The capture
    // thus finishes when the title is no longer on the screen.
    _title->tweetWithPermission(true);
    _harness.runScene(engine::Scene::create());
    // The title may be freed during the next frames, so the pointer is dropped before they run.
    _title = nullptr;
    _harness.advanceFrames(3);
    // There are no pixels to read, so the message goes out as text, and exactly once, although its
    // title has left.
    EXPECT_EQ(_host.countCalls("launchTwitterWithMessage"), 1);
}

// Popup frames at content scale 2 in points: popup 360 x 220, install 120 x 36, close 32 x 32.
TEST_F(TitleLayerTest, HouseAdPopupOpensOnRequestAndCloses) {
    ASSERT_NE(show(), nullptr);
    engine::EventDispatcher* events = _harness.director().getEventDispatcher();
    events->dispatchCustomEvent("housead");

    engine::Menu* blocker = &menu(T::kTagHouseAdBlocker);
    ASSERT_NE(blocker, nullptr);
    EXPECT_EQ(blocker->getLocalZOrder(), 29);
    // The blocker covers the title without being seen. Its opacity passes down to its child, so
    // the child's displayed opacity is checked as well.
    EXPECT_EQ(blocker->getOpacity(), 0);
    EXPECT_TRUE(blocker->isCascadeOpacityEnabled());
    EXPECT_EQ(blocker->getChildren().front()->getDisplayedOpacity(), 0);
    expectAt(blocker, {284, 160}, "touch blocker");
    // The popup stands at half the height, 160, but its buttons are placed from a reference box
    // centred at 0.55 x 320 = 176. With a popup 220 high that box runs from 66 to 286.
    expectAt(child(T::kTagHouseAdPopup), {284, 160}, "popup");
    engine::Node* popupItem = menu(T::kTagHouseAdPopup).getChildByTag(T::kTagHouseAdPopupItem);
    ASSERT_NE(popupItem, nullptr);
    EXPECT_FLOAT_EQ(popupItem->getScale(), 1.0f);
    // The reference box spans x 104..464, y 66..286.
    expectAt(child(T::kTagHouseAdInstall), {104 + 0.55f * 120, 66 + 0.3f * 36}, "install");
    // The close button would stand on the logo (box bottom 260) at the popup's corner: it
    // keeps to the popup's right edge, 2 points under the logo.
    expectAt(child(T::kTagHouseAdClose), {464, 260 - 2 - 16}, "close");
    auto* closeItem = dynamic_cast<MenuItemSpriteFrame*>(
        menu(T::kTagHouseAdClose).getChildByTag(T::kTagHouseAdCloseItem));
    ASSERT_NE(closeItem, nullptr);
    EXPECT_EQ(closeItem->getSelectedColor(), engine::Color3B::gray());

    // The invisible blocker takes taps meant for the title's buttons.
    _host.takeCalls();
    // Aims at the ranking button, which would call the host if the tap came through.
    tapNode(sideButton(1));
    EXPECT_TRUE(_host.calls().empty());

    tapNode(closeItem);
    EXPECT_EQ(_host.takeCalls(), Calls{"onSceneEnter(1)"});
    // The install button is removed outright, while the three menus stay as empty nodes and are
    // checked in the loop below.
    EXPECT_EQ(child(T::kTagHouseAdInstall), nullptr);
    for (int tag : {29, 30, 33}) {
        ASSERT_NE(child(tag), nullptr) << "the emptied menu stays";
        EXPECT_EQ(child(tag)->getChildrenCount(), 0u);
    }
    // An empty blocker must no longer swallow taps, so the same tap that was stopped before now
    // reaches the ranking button.
    tapNode(sideButton(1));
    EXPECT_EQ(_host.countCalls("rankingShowLeaderBoard"), 1) << "the title takes taps again";

    // A second request builds a popup that its own buttons close again.
    events->dispatchCustomEvent("housead");
    _host.takeCalls();
    tapNode(menu(T::kTagHouseAdPopup).getChildByTag(T::kTagHouseAdPopupItem));
    // The removal waits 0.005 s: it comes within the frame of the tap.
    EXPECT_EQ(_host.takeCalls(), (Calls{"launchWebView(housead)", "onSceneEnter(1)"}));
    EXPECT_EQ(child(T::kTagHouseAdInstall), nullptr);
    for (int tag : {29, 30, 33}) EXPECT_EQ(child(tag)->getChildrenCount(), 0u);
    // Counts the children with the blocker's tag. The second popup has to replace the emptied menu
    // of the first one; otherwise one more would be left behind with every request.
    int blockers = 0;
    for (const engine::Node* node : _title->getChildren()) blockers += node->getTag() == 29;
    EXPECT_EQ(blockers, 1) << "no leftovers pile up";
}

TEST_F(TitleLayerTest, HouseAdPopupShrinksOnNearlySquareScreens) {
    useFrame(1024, 768);
    ASSERT_NE(show(), nullptr);
    // Builds the popup by a direct call, without going through the event.
    _title->addHouseAdLayout();
    const engine::Size window = _title->getWindowSize();
    const Vec2 c{window.width / 2, window.height / 2};
    engine::Node* popupItem = menu(T::kTagHouseAdPopup).getChildByTag(T::kTagHouseAdPopupItem);
    EXPECT_FLOAT_EQ(popupItem->getScale(), 0.9f);
    EXPECT_FLOAT_EQ(child(T::kTagHouseAdInstall)->getScale(), 0.9f);
    // Half of the 360 x 220 popup at 0.9 is 162 x 99. The reference box is again centred at 0.55
    // of the height, and the offsets of the install button shrink with the same 0.9.
    const float boxLeft = c.x - 0.9f * 180;
    const float boxBottom = 0.55f * window.height - 0.9f * 110;
    expectAt(child(T::kTagHouseAdInstall),
             {boxLeft + 0.55f * 0.9f * 120, boxBottom + 0.3f * 0.9f * 36}, "install");
    expectAt(child(T::kTagHouseAdClose),
             {c.x + 0.9f * 180, 0.55f * window.height + 0.9f * 110 - 0.5f * 0.9f * 32}, "close");
    expectAt(child(T::kTagHouseAdPopup), {c.x, 0.5f * window.height}, "popup");
}

// The logo narrows with the screen, the best score and the coin total do not: on nearly
// square screens with a long best score the logo shrinks about its middle to clear them.
// Where they do not meet it keeps the device scale.
TEST_F(TitleLayerTest, TheLogoClearsTheBestScoreAndCoinsAtEveryShape) {
    // The screens run from wide to square, with short and long numbers. On 1440 x 1440 a best
    // score of 10 leaves room for the logo and 1234 does not, so it is the width of the text
    // together with the shape that decides.
    const struct {
        engine::Size frame;
        long long best;
        int coins;
        bool keepsItsScale;
    } cases[] = {
        {{1136, 640}, 9999999, 9999999, true},  {{2436, 1125}, 9999999, 9999999, true},
        {{1024, 768}, 99999, 99999, true},      {{1440, 1440}, 10, 500, true},
        {{1440, 1440}, 1234, 99, false},        {{1440, 1440}, 12345, 12345, false},
        {{2208, 1768}, 12345, 12345, true},     {{2208, 1768}, 1234567, 99, false},
        {{1024, 768}, 9999999, 9999999, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame.width << " x " << c.frame.height << ", best "
                                        << c.best << ", coins " << c.coins);
        // Frame, score and coins all have to be set before show, since the logo's size is worked
        // out from them when the title is built.
        useFrame(c.frame.width, c.frame.height);
        PrivateUserDefault::setNormalBestScore(1, c.best);
        GameManager::getInstance()->setTotalCoins(c.coins);
        ASSERT_NE(show(), nullptr);
        const engine::Size v = visible();
        const engine::Node& logo = must(child(T::kTagLogo));
        const engine::Rect logoBox = logo.getBoundingBox();

        for (int tag : {T::kTagBestLabel, T::kTagCoinLabel, T::kTagCoinIcon}) {
            const engine::Rect other = must(child(tag)).getBoundingBox();
            EXPECT_FALSE(logoBox.intersectsRect(other))
                << "tag " << tag << " x " << other.getMinX() << ".." << other.getMaxX()
                << ", logo right " << logoBox.getMaxX();
        }
        EXPECT_FLOAT_EQ(logo.getPositionX(), v.width / 2);
        // The distance from the top uses the logo's own scaled height, so a smaller logo moves up.
        // Its centre is 0.7 of its height below the top edge, which leaves a gap of 0.2.
        EXPECT_NEAR(logo.getPositionY(), v.height - 0.7f * logoBox.size.height, 1e-3f);
        // The scale the logo would have with nothing in its way, so a smaller one shows that it
        // gave way to the labels.
        const float deviceScale = GameManager::getInstance()->getLandscapeDeviceScale();
        if (c.keepsItsScale)
            EXPECT_FLOAT_EQ(logo.getScale(), deviceScale);
        else
            EXPECT_LT(logo.getScale(), deviceScale);
    }
}

// The close button stands on the popup's top-right corner, except where the logo (scaled
// with the screen's width) comes down that far: there it keeps to the popup's right edge
// just under the logo. At no shape does it meet the logo or leave the popup's edge.
TEST_F(TitleLayerTest, TheHouseAdCloseButtonClearsTheLogoAtEveryShape) {
    const struct {
        engine::Size frame;
        bool onTheCorner;
    } cases[] = {
        {{2048, 1536}, true},  {{1024, 768}, true},   {{1280, 800}, true},   {{1136, 640}, false},
        {{1920, 1080}, false}, {{2340, 1080}, false}, {{2436, 1125}, false}, {{2560, 1080}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame.width << " x " << c.frame.height);
        useFrame(c.frame.width, c.frame.height);
        ASSERT_NE(show(), nullptr);
        _title->addHouseAdLayout();
        // On 1136 x 640 the corner would put the button's centre at 286 - 16 = 270 and its lower
        // edge at 254, overlapping the logo that ends at 260. The button therefore moves down to
        // 242, and the row expects false.
        const engine::Rect popupBox = qvtest::buttonBoxOf(must(child(T::kTagHouseAdPopup)));
        const engine::Node& close = must(child(T::kTagHouseAdClose));
        const engine::Rect closeBox = qvtest::buttonBoxOf(close);
        const engine::Size closeSize = closeBox.size;
        const engine::Rect logo = must(child(T::kTagLogo)).getBoundingBox();

        EXPECT_FALSE(closeBox.intersectsRect(logo))
            << "close y " << closeBox.getMinY() << ".." << closeBox.getMaxY() << ", logo bottom "
            << logo.getMinY();
        EXPECT_FLOAT_EQ(close.getPositionX(), popupBox.getMaxX()) << "on the right edge";
        // However far the logo pushes it down, the button's lower edge must stay between the
        // bottom and the top of the popup.
        EXPECT_GE(closeBox.getMinY(), popupBox.getMinY());
        EXPECT_LE(closeBox.getMinY(), popupBox.getMaxY());
        // The corner: the reference box 0.05 of the height above the popup, less half the
        // button.
        const float cornerY =
            popupBox.getMaxY() + 0.05f * _title->getWindowSize().height - closeSize.height / 2;
        // Compares two truth values, so a button that stands on the corner where it should have
        // moved fails just like the opposite case.
        EXPECT_EQ(std::fabs(close.getPositionY() - cornerY) < 1e-3f, c.onTheCorner)
            << "close y " << close.getPositionY() << ", corner " << cornerY;
    }
}

// On nearly square screens the popup, even at 0.9, would be wider than the screen and its
// close button would hang past the right side: there both keep whole on the screen, the
// button still on the popup and clear of the logo. Elsewhere the popup keeps its scale.
TEST_F(TitleLayerTest, TheHouseAdAndItsCloseButtonStayWholeOnScreenAtEveryShape) {
    const struct {
        engine::Size frame;
        float popupScale;  // 0 where it shrinks to the screen's width
    } cases[] = {
        {{1136, 640}, 1.0f},  {{2436, 1125}, 1.0f}, {{2048, 1536}, 0.9f},
        {{2208, 1768}, 0.9f}, {{1280, 1024}, 0.9f}, {{1440, 1440}, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame.width << " x " << c.frame.height);
        useFrame(c.frame.width, c.frame.height);
        ASSERT_NE(show(), nullptr);
        _title->addHouseAdLayout();
        const engine::Size window = _title->getWindowSize();
        // Everything the player has to see or tap must fit inside this rectangle. The popup, the
        // close button and the install button are checked against all four sides.
        const engine::Rect screen{0, 0, window.width, window.height};
        const engine::Node& popupItem =
            must(menu(T::kTagHouseAdPopup).getChildByTag(T::kTagHouseAdPopupItem));
        const engine::Rect popupBox = qvtest::buttonBoxOf(must(child(T::kTagHouseAdPopup)));
        const engine::Rect closeBox = qvtest::buttonBoxOf(must(child(T::kTagHouseAdClose)));
        const engine::Rect installBox = must(child(T::kTagHouseAdInstall)).getBoundingBox();
        const engine::Rect logo = must(child(T::kTagLogo)).getBoundingBox();

        for (const engine::Rect& box : {popupBox, closeBox, installBox}) {
            EXPECT_GE(box.getMinX(), screen.getMinX());
            EXPECT_LE(box.getMaxX(), screen.getMaxX());
            EXPECT_GE(box.getMinY(), screen.getMinY());
            EXPECT_LE(box.getMaxY(), screen.getMaxY());
        }
        // Keeps the other conditions honest: a button moved far away would also be on the screen
        // and clear of the logo.
        EXPECT_TRUE(closeBox.intersectsRect(popupBox)) << "the button stays on the popup";
        EXPECT_FALSE(closeBox.intersectsRect(logo));
        if (c.popupScale > 0.0f) {
            EXPECT_FLOAT_EQ(popupItem.getScale(), c.popupScale);
        } else {
            // The exact scale depends on the screen's width, so only the limit is checked, and
            // that the install button shrinks by the same factor as the popup.
            EXPECT_LT(popupItem.getScale(), 0.9f);
            EXPECT_FLOAT_EQ(child(T::kTagHouseAdInstall)->getScale(), popupItem.getScale());
        }
    }
}

TEST_F(TitleLayerTest, LeavingDropsItsListenersAndTheLastTitleUnloadsItsSheet) {
    ASSERT_NE(show(), nullptr);
    engine::EventDispatcher* events = _harness.director().getEventDispatcher();
    // Replaces the title with an empty scene, and the frames below let it be freed.
    _harness.runScene(engine::Scene::create());
    _title = nullptr;
    _harness.advanceFrames(2);
    _host.takeCalls();
    // The three events the title listens to. With the title gone none of them may cause a call to
    // the host.
    events->dispatchCustomEvent("housead");
    events->dispatchCustomEvent("event_custom_update_coins");
    events->dispatchCustomEvent("PermissionsResultExternalStorage", engine::Value(true));
    _harness.advanceFrames(2);
    EXPECT_TRUE(_host.calls().empty());
    // Looking up one frame of the sheet shows whether the sheet is still loaded.
    EXPECT_EQ(engine::SpriteFrameCache::getInstance()->findSpriteFrame("title_back.png"), nullptr);

    // While two titles live, the first one going keeps the sheet for the second.
    engine::RefPtr<TitleLayer> first(TitleLayer::create());
    engine::RefPtr<TitleLayer> second(TitleLayer::create());
    ASSERT_TRUE(first && second);
    // Gives up only this test's hold on the first title. The release pool may still hold it until
    // the next frame, so the sheet is not checked before that.
    first.reset();
    _harness.advanceFrames(1);  // the release pool lets go of both
    EXPECT_NE(engine::SpriteFrameCache::getInstance()->findSpriteFrame("title_back.png"), nullptr);
    // With the second title no title needs the sheet any more, so now it has to be unloaded.
    second.reset();
    _harness.advanceFrames(1);
    EXPECT_EQ(engine::SpriteFrameCache::getInstance()->findSpriteFrame("title_back.png"), nullptr);
}

// What shows the title's life begins when the title shows, halfway through the fade that
// brings it in, not when the fade is over: the landscape already moves under the fade.
TEST_F(TitleLayerTest, AFadeShowsTheTitleAlreadyMovingAndPlaying) {
    // The fade needs a scene to start from, so an empty one runs first.
    _harness.runScene(engine::Scene::create());
    _harness.advanceFrames(1);
    _title = TitleLayer::create();
    ASSERT_NE(_title, nullptr);
    _harness.runScene(engine::TransitionFade::create(0.8f, _title));
    // The fade lasts 0.8 s, so the title shows from 0.4 s on and has been visible for about 0.15 s
    // here. At 150 points a second that is some 22 points of scrolling, enough for the 10 points
    // required below.
    _harness.advanceSeconds(0.55f);
    ASSERT_NE(dynamic_cast<engine::TransitionFade*>(_harness.director().getRunningScene()), nullptr)
        << "the fade is still under way";
    EXPECT_TRUE(_title->isRunning());
    EXPECT_EQ(_host.calls(), Calls{"onSceneEnter(1)"});
    EXPECT_TRUE(musicCalled("playMusic", "BGM_Title.mp3"));
    EXPECT_LT(_title->getScrollContainer()->getPositionX(), 284.0f - 10.0f) << "scrolling";
    EXPECT_NE(_title->getBall()->getRotation(), 0.0f) << "rolling";
    // Brings the total to 1.05 s, past the end of the fade, when the title is the running scene
    // itself.
    _harness.advanceSeconds(0.5f);
    EXPECT_EQ(_harness.director().getRunningScene(), _title);
    // The end of the fade must not count as a second visit.
    EXPECT_EQ(_host.calls(), Calls{"onSceneEnter(1)"}) << "reported once";
}

// Each picture of the title is optional: a sheet without it costs one line naming the
// frame, and the title shows, scrolls and works without that element.
TEST_F(TitleLayerTest, AMissingPictureIsNamedOnceAndLeftOut) {
    struct Case {
        const char* frame;
        // A plain function pointer, which the lambdas below convert to because they capture
        // nothing.
        bool (*absent)(const TitleLayer&);
    };
    const Case cases[] = {
        {"title_icon_alert.png",
         [](const TitleLayer& t) {
             // Only the badge is missing; all three main buttons, including the one that would
             // carry it, must be there.
             return !t.getGachaAlert() &&
                    t.getChildByTag(T::kTagMainMenu)->getChildren().size() == 3;
         }},
        {"title_back.png", [](const TitleLayer& t) { return t.getListBg().empty(); }},
        {"title_ball.png", [](const TitleLayer& t) { return !t.getBall(); }},
        {"title_title.png", [](const TitleLayer& t) { return !t.getChildByTag(T::kTagLogo); }},
        {"title_icon_coin.png",
         [](const TitleLayer& t) { return !t.getChildByTag(T::kTagCoinIcon); }},
        {"title_btn_start.png",
         [](const TitleLayer& t) {
             return t.getChildByTag(T::kTagMainMenu)->getChildren().size() == 2;
         }},
        {"title_btn_sound_off.png",
         [](const TitleLayer& t) {
             // The toggle needs the pictures of both its states. Without one of them it is left
             // out as a whole, and the other three side buttons remain.
             const engine::Node* side = t.getChildByTag(T::kTagSideMenu);
             return side->getChildren().size() == 3 && !side->getChildByTag(T::kTagSoundToggle);
         }},
        {"title_btn_rebiew.png",
         [](const TitleLayer& t) {
             return t.getChildByTag(T::kTagSideMenu)->getChildren().size() == 3;
         }},
    };
    GameManager::getInstance()->setTotalCoins(57);  // the badge is due
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        // The reduced sheet is put in place before the title is created and before the log is
        // captured, so only the title's own messages are counted.
        ASSERT_TRUE(qvtest::loadSheetWithout(T::kSheet, c.frame));
        qvtest::LogCapture log;
        _title = TitleLayer::create();
        ASSERT_NE(_title, nullptr);
        _harness.runScene(_title);
        // Two seconds of running also prove that scrolling and jumping go on without the missing
        // node, and that the problem is not logged again with every frame.
        _harness.advanceSeconds(2.0f);
        EXPECT_EQ(log.problemCount(), 1u);
        EXPECT_TRUE(log.contains(c.frame));
        EXPECT_TRUE(c.absent(*_title));
        EXPECT_EQ(_harness.director().getRunningScene(), _title);
        EXPECT_TRUE(musicCalled("playMusic", "BGM_Title.mp3"));
        ASSERT_NE(child(T::kTagBestLabel), nullptr);
        // The rest of the screen still answers: the gacha opens.
        engine::Node* gacha = mainButton(mainButtonCount() - 2);
        tapNode(gacha);
        EXPECT_NE(dynamic_cast<GachaLayer*>(child(T::kTagOverlay)), nullptr);
        // The title has to leave before the next round, as the last one to go unloads the sheet
        // that the next round replaces.
        _harness.runScene(engine::Scene::create());
        _title = nullptr;
        _harness.advanceFrames(2);
    }
}

// The house advertisement without one of its pictures: one line naming it; without the
// popup's own picture there is nothing to show, otherwise the popup still opens its page
// and goes.
TEST_F(TitleLayerTest, AHouseAdPictureMissingIsNamedOnceAndLeftOut) {
    for (const char* frame : {"ad_btn_install.png", "ad_btn_close.png", "ad_pop.png"}) {
        SCOPED_TRACE(frame);
        ASSERT_TRUE(qvtest::loadSheetWithout("housead_image.plist", frame));
        ASSERT_NE(show(), nullptr);
        // Captured only after the title has been shown, so that the count covers the popup alone.
        qvtest::LogCapture log;
        _harness.director().getEventDispatcher()->dispatchCustomEvent("housead");
        EXPECT_EQ(log.problemCount(), 1u);
        EXPECT_TRUE(log.contains(frame));
        // Turned into a string because comparing two character pointers would compare addresses,
        // not text.
        if (std::string(frame) == "ad_pop.png") {
            EXPECT_EQ(child(T::kTagHouseAdPopup), nullptr);
            continue;
        }
        _host.takeCalls();
        tapNode(menu(T::kTagHouseAdPopup).getChildByTag(T::kTagHouseAdPopupItem));
        EXPECT_EQ(_host.takeCalls(), (Calls{"launchWebView(housead)", "onSceneEnter(1)"}));
        // The menu itself stays as an empty node, as it does after a popup with all its pictures
        // is closed.
        EXPECT_EQ(child(T::kTagHouseAdPopup)->getChildrenCount(), 0u) << "gone";
    }
}

// Without its sheet the title still shows: its labels, the music, the visit reported.
TEST_F(TitleLayerTest, WithoutItsSheetTheTitleStillShows) {
    // Leaves only the folders for fonts and sounds, so the labels and the music can still be found
    // but the title's sheet cannot.
    engine::FileUtils::getInstance()->setSearchPaths({"fonts", "sounds"});
    qvtest::LogCapture log;
    // Thirty frames give a message that repeats with every update the chance to show up as a
    // duplicate.
    ASSERT_NE(show(30), nullptr);
    EXPECT_TRUE(log.contains(T::kSheet));
    // Every problem is named once.
    std::vector<std::string> problems;
    for (const qvtest::LogCapture::Line& line : log.lines())
        if (line.level >= engine::LogLevel::Warning) problems.push_back(line.message);
    // Sorting brings equal messages next to each other, which adjacent_find needs since it
    // compares neighbours only. Reaching the end means that there was no pair.
    std::sort(problems.begin(), problems.end());
    EXPECT_EQ(std::adjacent_find(problems.begin(), problems.end()), problems.end());
    EXPECT_EQ(label(T::kTagBestLabel).getString(), "Best 0");
    // The menus and the strip are still usable objects without pictures; they are simply empty.
    EXPECT_TRUE(menu(T::kTagMainMenu).getChildren().empty());
    EXPECT_TRUE(_title->getListBg().empty());
    EXPECT_EQ(_host.calls(), Calls{"onSceneEnter(1)"});
    EXPECT_TRUE(musicCalled("playMusic", "BGM_Title.mp3"));
}

}  // namespace
