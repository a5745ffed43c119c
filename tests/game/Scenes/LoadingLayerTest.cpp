/*
 * Drives the loading panel through scripted frames and taps, checking its layout, its timing and
 * who owns the play scene it builds. The fixture puts a touch probe and the panel into a title
 * scene; tests then advance time, tap, and read the panel's state, the running scene and the
 * recorded host and audio calls. The timeline is shared: the play scene is built at about 0.9 s,
 * OK is enabled about 1.5 s later, and pressing it fades to that scene. Panel and probe belong to
 * the title, so they may be read only until the fade has finished.
 */
#include "Scenes/LoadingLayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "Game/GameScene.h"
#include "Utils/GameManager.h"
#include "Utils/MenuItemSpriteFrame.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/core/TransitionFade.h"
#include "engine/sprite/Sprite.h"
#include "engine/sprite/SpriteFrame.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/ui/Menu.h"
#include "tests/game/support/NodeChecks.h"
#include "tests/game/support/ScreenFixture.h"
#include "tests/game/support/TestFrames.h"
#include "tests/game/support/TouchProbe.h"
#include "tests/support/LogCapture.h"

namespace {

using engine::Vec2;

// Serves as both tag and z-order. The probe sits at z-order 1, so the panel is above it and a
// touch on the probe means the panel let it through.
constexpr int kOverlayTag = 28;

using qvtest::centreOf;
using qvtest::TouchProbe;

/// The screens' fixture with the sheets the panel and the play scene draw from; a plain
/// scene stands in for the title, with a touch probe under a loading panel added as the
/// title adds it.
class LoadingLayerTest : public qvtest::ScreenFixture {
protected:
    // A fatal failure here keeps the test body from running, so no test works with sheets that
    // failed to load.
    void SetUp() override {
        ASSERT_TRUE(loadSheets({"main_gameimage.plist", "help_gameimage.plist"}));
    }

    /// Runs a new title stand-in with the panel over it; the panel has entered.
    LoadingLayer* openPanel() {
        // Each call replaces both raw pointers, so a test that opens several panels can only reach
        // the latest title and probe through the fixture.
        _title = engine::Scene::create();
        _probe = TouchProbe::create();
        _title->addChild(_probe, 1);
        LoadingLayer* panel = LoadingLayer::create();
        // ASSERT_NE cannot be used in a function that returns a value, so the failure is recorded
        // here and null is returned for the caller to assert on.
        EXPECT_NE(panel, nullptr);
        if (!panel) return nullptr;
        const engine::Size visible = _harness.director().getVisibleSize();
        panel->setPosition(visible.width / 2, visible.height / 2);
        _title->addChild(panel, kOverlayTag, kOverlayTag);
        _harness.runScene(_title);
        // When another scene is already running, the new title waits as pending until the next
        // frame. Without this step the panel would not have entered yet, and the times counted by
        // the tests would be off by a frame.
        if (_harness.director().hasPendingScene()) _harness.advanceFrames(1);
        return panel;
    }
    /// Frames until the OK button is enabled (at most `limitSeconds`); -1 when it never is.
    int framesUntilEnabled(LoadingLayer* panel, float limitSeconds) {
        // The limit becomes a frame count at 60 frames per second: 2.0 s gives 120 frames. The
        // panel must have an OK button, since the condition dereferences it on each check.
        return _harness.advanceUntil([panel] { return panel->getOkButton()->isEnabled(); },
                                     static_cast<int>(std::lround(limitSeconds * 60)));
    }

    // Owned by the scene graph: valid while the title is shown.
    engine::Scene* _title = nullptr;
    TouchProbe* _probe = nullptr;
};

TEST_F(LoadingLayerTest, LaysOutThePanelFromTheVisibleSizeAndDeviceScale) {
    // The device scale follows the frame's shape against 1136 x 640.
    for (const engine::Size frame :
         {engine::Size{1136, 640}, engine::Size{960, 640}, engine::Size{1280, 600}}) {
        SCOPED_TRACE(testing::Message() << frame.width << " x " << frame.height);
        // The harness and its design resolution have to be in place before the scale is read and
        // the panel is created, because the expected positions come from this director's visible
        // size.
        qvtest::ScenarioHarness sized(frame);
        sized.setDesignResolution(568, 320);
        const float s = GameManager::getInstance()->getLandscapeDeviceScale();
        LoadingLayer* panel = LoadingLayer::create();
        ASSERT_NE(panel, nullptr);
        EXPECT_FLOAT_EQ(panel->getLayoutScale(), s);
        const engine::Size visible = sized.director().getVisibleSize();
        EXPECT_EQ(panel->getContentSize(), visible);
        EXPECT_EQ(panel->getAnchorPoint(), Vec2(0.5f, 0.5f));
        const float W = visible.width, H = visible.height;

        engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
        // One number serves as tag and z-order for each sprite: it finds the child by tag, and the
        // child's z-order is then compared with the same value.
        const struct {
            int zOrder;
            const char* frame;
        } sprites[] = {{0, "main_back.png"},
                       {1, "loading_gauge_1.png"},
                       {2, "loading_gauge.png"},
                       {3, "loading_img_1.png"},
                       {4, "loading_text.png"}};
        for (const auto& expected : sprites) {
            auto* sprite = dynamic_cast<engine::Sprite*>(panel->getChildByTag(expected.zOrder));
            ASSERT_NE(sprite, nullptr) << expected.frame;
            EXPECT_EQ(sprite->getLocalZOrder(), expected.zOrder);
            EXPECT_EQ(sprite->getSpriteFrame(), frames->getSpriteFrameByName(expected.frame))
                << expected.frame;
        }
        auto* back = dynamic_cast<engine::Sprite*>(panel->getChildByTag(0));
        EXPECT_EQ(back->getPosition(), Vec2(W / 2, H / 2));
        EXPECT_FLOAT_EQ(back->getScaleX(), 1.0f);

        auto* gauge = dynamic_cast<engine::Sprite*>(panel->getChildByTag(1));
        const engine::Rect gaugeBox = gauge->getBoundingBox();
        EXPECT_FLOAT_EQ(gauge->getScaleX(), s);
        // Measured with the scaled box. On a 568 x 320 view, a gauge 200 wide and 20 high would be
        // placed at x = 568 - 150 = 418 and y = 160 - 40 = 120.
        EXPECT_NEAR(gauge->getPositionX(), W - 0.75f * gaugeBox.size.width, 1e-3f);
        EXPECT_NEAR(gauge->getPositionY(), H / 2 - 2 * gaugeBox.size.height, 1e-3f);

        engine::Sprite* bar = panel->getGaugeBar();
        ASSERT_EQ(bar, panel->getChildByTag(2));
        // Anchored at the middle of its left edge, so raising the horizontal scale extends the bar
        // to the right while its left end stays put.
        EXPECT_EQ(bar->getAnchorPoint(), Vec2(0.0f, 0.5f));
        EXPECT_FLOAT_EQ(bar->getScaleX(), 0.0f);  // empty
        EXPECT_FLOAT_EQ(bar->getScaleY(), s);
        // Taken from the content size because the bar starts at horizontal scale 0, where its
        // bounding box has no width. Starting half this full width left of the gauge's middle
        // leaves the full bar centred in the gauge.
        const float barWidth = bar->getContentSize().width * s;
        EXPECT_NEAR(bar->getPositionX(), gaugeBox.getMidX() - barWidth / 2, 1e-3f);
        EXPECT_NEAR(bar->getPositionY(), gaugeBox.getMidY(), 1e-3f);

        auto* picture = dynamic_cast<engine::Sprite*>(panel->getChildByTag(3));
        EXPECT_FLOAT_EQ(picture->getScaleX(), s);
        EXPECT_NEAR(picture->getPositionX(), gaugeBox.getMidX(), 1e-3f);
        // The offset uses the unscaled picture height, unlike the caption's below, which uses the
        // scaled bounding box. The two agree only when the device scale is 1.
        EXPECT_NEAR(picture->getPositionY(), H / 2 + 0.25f * picture->getContentSize().height,
                    1e-3f);
        auto* caption = dynamic_cast<engine::Sprite*>(panel->getChildByTag(4));
        EXPECT_FLOAT_EQ(caption->getScaleX(), s);
        EXPECT_NEAR(caption->getPositionX(), gaugeBox.getMidX(), 1e-3f);
        EXPECT_NEAR(caption->getPositionY(),
                    picture->getPositionY() + picture->getBoundingBox().size.height, 1e-3f);

        auto* menu = dynamic_cast<engine::Menu*>(panel->getChildByTag(5));
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->getLocalZOrder(), 5);
        MenuItemSpriteFrame* ok = panel->getOkButton();
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(ok->getParent(), menu);
        EXPECT_FALSE(ok->isEnabled());
        EXPECT_FLOAT_EQ(ok->getScaleX(), s);
        EXPECT_NEAR(menu->getPositionX(), gaugeBox.getMidX(), 1e-3f);
        EXPECT_NEAR(menu->getPositionY(),
                    gaugeBox.getMidY() - 1.1f * ok->getBoundingBox().size.height, 1e-3f);
        const engine::SpriteFrame* okFrame = frames->getSpriteFrameByName("loading_btn_ok.png");
        // All three states draw the same frame, so the grey tint checked after the loop is what
        // sets the disabled button apart.
        for (engine::Node* image :
             {ok->getNormalImage(), ok->getSelectedImage(), ok->getDisabledImage()}) {
            auto* sprite = dynamic_cast<engine::Sprite*>(image);
            ASSERT_NE(sprite, nullptr);
            EXPECT_EQ(sprite->getSpriteFrame(), okFrame);
        }
        EXPECT_EQ(ok->getDisabledImage()->getColor(), engine::Color3B::gray());
        // The picture flips between its two frames for as long as it is shown.
        EXPECT_EQ(picture->getNumberOfRunningActions(), 1u);
    }
}

TEST_F(LoadingLayerTest, GaugeFillsWhileThePlaySceneIsBuiltAndOkWaitsForTheFullGauge) {
    LoadingLayer* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(_host.calls(), (std::vector<std::string>{"onSceneEnter(8)"}));
    const float s = panel->getLayoutScale();
    engine::Sprite* bar = panel->getGaugeBar();

    // Stops 0.05 s short of the build at 0.9 s: the bar is part way through its first fill and
    // there is no play scene yet.
    _harness.advanceSeconds(0.85f);
    EXPECT_EQ(panel->getPreparedScene(), nullptr);
    EXPECT_GT(bar->getScaleX(), 0.25f * s);
    EXPECT_LT(bar->getScaleX(), LoadingLayer::kFirstFillRatio * s);
    // Moves to 0.95 s, just past the build. The scene now exists but has not entered, and OK stays
    // disabled because the gauge is not full.
    _harness.advanceSeconds(0.1f);
    GameScene* prepared = panel->getPreparedScene();
    ASSERT_NE(prepared, nullptr);
    EXPECT_EQ(prepared->getGameMode(), GameMode::Normal);
    EXPECT_FALSE(prepared->isRunning());
    EXPECT_FALSE(panel->getOkButton()->isEnabled());

    // 0.95 s have run; the button follows 1.5 s after the build at 0.9 s.
    const int frames = framesUntilEnabled(panel, 2.0f);
    ASSERT_GT(frames, 0);
    // The 57 is the 0.95 s already run, at 60 frames per second. Enabling is expected at 2.4 s,
    // which is frame 144, so about 87 more frames; the tolerance of 2.5 frames accepts 85 to 89.
    EXPECT_NEAR((57 + frames) / 60.0f, 0.9f + 1.5f, 2.5f / 60.0f);
    EXPECT_NEAR(bar->getScaleX(), s, 0.02f * s);
    // The bar may still be a step short when the button turns on, hence the 2% tolerance above.
    // Two more frames let it reach the exact full scale.
    _harness.advanceFrames(2);
    EXPECT_FLOAT_EQ(bar->getScaleX(), s);
    EXPECT_FLOAT_EQ(bar->getScaleY(), s);
    EXPECT_EQ(_harness.scene(), _title);  // nothing leaves before OK
}

TEST_F(LoadingLayerTest, TouchesNeverReachTheTitleAndTheDisabledButtonDoesNothing) {
    LoadingLayer* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    const Vec2 okCentre = centreOf(panel->getOkButton());
    const engine::Size visible = _harness.director().getVisibleSize();
    // Covers the disabled button itself, two opposite corners and the middle of the screen, so a
    // gap in the panel's touch blocking would show up in the probe's count.
    for (const Vec2 at : {okCentre, Vec2(5, 5), Vec2(visible.width / 2, visible.height / 2),
                          Vec2(visible.width - 5, visible.height - 5)}) {
        _harness.tap(at);
    }
    EXPECT_EQ(_probe->touches, 0);
    EXPECT_EQ(audioCount("playEffect"), 0);  // the disabled button played nothing
    // Runs past the 2.4 s at which OK is enabled, which shows that the early tap on the button was
    // not remembered and acted on later.
    _harness.advanceSeconds(3.0f);
    EXPECT_EQ(_harness.scene(), _title);
    EXPECT_EQ(_probe->touches, 0);
}

TEST_F(LoadingLayerTest, OkPlaysTheButtonSoundAndFadesOverToThePreparedScene) {
    LoadingLayer* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    // Just past the 2.4 s at which OK becomes enabled.
    _harness.advanceSeconds(2.5f);
    ASSERT_TRUE(panel->getOkButton()->isEnabled());
    // Taken before the tap, since the panel gives up its pointer when OK is pressed. The reference
    // also keeps the scene valid for the comparisons after the fade.
    engine::RefPtr<GameScene> prepared(panel->getPreparedScene());
    ASSERT_TRUE(prepared);

    _harness.tap(centreOf(panel->getOkButton()));
    EXPECT_EQ(audioFiles("playEffect"), (std::vector<std::string>{"SE_Button.mp3"}));
    EXPECT_EQ(panel->getPreparedScene(), nullptr);  // handed to the director
    EXPECT_FALSE(panel->getOkButton()->isEnabled());
    EXPECT_NE(dynamic_cast<engine::TransitionFade*>(_harness.director().getRunningScene()),
              nullptr);
    // A second press during the fade starts nothing more.
    _harness.tap(centreOf(panel->getOkButton()));
    EXPECT_EQ(audioCount("playEffect"), 1);

    EXPECT_EQ(_probe->touches, 0);  // the title goes with the fade

    // The transition itself is the running scene until the fade ends; the extra 0.1 s lets the
    // director switch to the play scene.
    _harness.advanceSeconds(LoadingLayer::kFadeSeconds + 0.1f);
    EXPECT_EQ(_harness.director().getRunningScene(), prepared.get());
    EXPECT_TRUE(prepared->isRunning());
}

// Holds a reference to each play scene, three started and one abandoned, and finally expects a
// count of 1 on each. A higher count would mean that the director, a panel or a transition still
// keeps a finished scene alive.
TEST_F(LoadingLayerTest, PlayScenesDoNotPileUpOverManyStartsOrAnAbandonedPanel) {
    std::vector<engine::RefPtr<GameScene>> played;
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        // From the second round on, this replaces the play scene left running by the round before,
        // as going back to the title would.
        LoadingLayer* panel = openPanel();
        ASSERT_NE(panel, nullptr);
        _harness.advanceSeconds(2.5f);
        played.emplace_back(panel->getPreparedScene());
        ASSERT_TRUE(played.back());
        _harness.tap(centreOf(panel->getOkButton()));
        _harness.advanceSeconds(1.0f);
        ASSERT_EQ(_harness.director().getRunningScene(), played.back().get());
    }
    // A panel whose title goes away before OK drops the scene it built.
    LoadingLayer* abandoned = openPanel();
    ASSERT_NE(abandoned, nullptr);
    // Falls between the build at 0.9 s and the enabling of OK at 2.4 s, so the panel still owns
    // the scene when its title is replaced.
    _harness.advanceSeconds(1.0f);
    played.emplace_back(abandoned->getPreparedScene());
    ASSERT_TRUE(played.back());
    _harness.runScene(engine::Scene::create());
    // Gives the director frames to make the switch and let go of the old title, and with it the
    // panel, before references are counted.
    _harness.advanceFrames(2);

    for (const engine::RefPtr<GameScene>& scene : played) {
        ASSERT_TRUE(scene);
        EXPECT_FALSE(scene->isRunning());
        EXPECT_EQ(scene->getReferenceCount(), 1u)
            << "something besides the test holds a play scene";
    }
}

// A picture the sheet lacks is named once and left out; the loading sequence runs all the
// same and prepares the run.
TEST_F(LoadingLayerTest, AMissingPictureIsNamedOnceAndTheRunStillPrepared) {
    struct Case {
        const char* frame;
        // Tells whether the panel left out the part drawn from this frame. The lambdas capture
        // nothing, so they convert to plain function pointers.
        bool (*absent)(const LoadingLayer&);
    };
    const Case cases[] = {
        {"loading_gauge_1.png",
         [](const LoadingLayer& l) { return !l.getChildByTag(LoadingLayer::kGaugeFrameZOrder); }},
        {"loading_gauge.png", [](const LoadingLayer& l) { return !l.getGaugeBar(); }},
        {"loading_text.png",
         [](const LoadingLayer& l) { return !l.getChildByTag(LoadingLayer::kCaptionZOrder); }},
        {"loading_btn_ok.png", [](const LoadingLayer& l) { return !l.getOkButton(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        ASSERT_TRUE(qvtest::loadSheetWithout("main_gameimage.plist", c.frame));
        // Starts after the sheet is loaded and before the panel is created, so the single expected
        // problem is the one reported while the panel is built.
        qvtest::LogCapture log;
        LoadingLayer* panel = openPanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(log.problemCount(), 1u);
        EXPECT_TRUE(log.contains(c.frame));
        EXPECT_TRUE(c.absent(*panel));
        _harness.advanceSeconds(2.5f);
        EXPECT_NE(panel->getPreparedScene(), nullptr);
        if (MenuItemSpriteFrame* ok = panel->getOkButton()) {
            EXPECT_TRUE(ok->isEnabled());
        }
        engine::RefPtr<GameScene> prepared(panel->getPreparedScene());
        // Saved now because the panel may be gone after the fade, when the last check needs the
        // answer.
        const bool hasOk = panel->getOkButton() != nullptr;
        _harness.tap({5, 5});
        EXPECT_EQ(_probe->touches, 0) << "the panel still keeps the title from touches";
        // Without OK a tap anywhere goes on (the panel goes with the title); with it, only OK
        // does.
        _harness.advanceSeconds(LoadingLayer::kFadeSeconds + 0.1f);
        // Both sides must match. With loading_btn_ok.png missing, hasOk is false and the prepared
        // scene must be running; in the other cases the tap at (5, 5) misses OK and the prepared
        // scene must not be running.
        EXPECT_EQ(_harness.director().getRunningScene() == prepared.get(), !hasOk);
    }
}

// Without the OK button's picture the player is not stuck: once the run is ready a tap
// anywhere does what OK does, once; before that, taps do nothing.
TEST_F(LoadingLayerTest, WithoutItsOkPictureATapAnywhereGoesOnOnceReady) {
    ASSERT_TRUE(qvtest::loadSheetWithout("main_gameimage.plist", "loading_btn_ok.png"));
    LoadingLayer* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->getOkButton(), nullptr);
    const Vec2 anywhere{40, 280};

    _harness.tap(anywhere);  // the gauge is still filling
    // Passes the build but not the further wait, so the next tap meets a prepared scene that may
    // not be started yet.
    _harness.advanceSeconds(LoadingLayer::kFirstFillSeconds + 0.2f);
    ASSERT_NE(panel->getPreparedScene(), nullptr);
    _harness.tap(anywhere);  // built, but the gauge is not full yet
    // Waits a whole fade, so that a transition wrongly started by either early tap would have
    // finished and changed the scene checked next.
    _harness.advanceSeconds(LoadingLayer::kFadeSeconds + 0.1f);
    EXPECT_EQ(_harness.scene(), _title);
    EXPECT_EQ(audioCount("playEffect"), 0);

    // Added to the time already run, this full wait puts the panel beyond the point where a tap is
    // accepted.
    _harness.advanceSeconds(LoadingLayer::kButtonWaitSeconds);
    engine::RefPtr<GameScene> prepared(panel->getPreparedScene());
    ASSERT_TRUE(prepared);
    _harness.tap(anywhere);
    EXPECT_NE(dynamic_cast<engine::TransitionFade*>(_harness.director().getRunningScene()),
              nullptr);
    _harness.tap(anywhere);  // during the fade
    EXPECT_EQ(audioFiles("playEffect"), (std::vector<std::string>{"SE_Button.mp3"}));
    // Read before the fade ends, because the probe is destroyed along with the title.
    EXPECT_EQ(_probe->touches, 0);
    // The title and the panel go with the fade.
    _harness.advanceSeconds(LoadingLayer::kFadeSeconds + 0.1f);
    EXPECT_EQ(_harness.director().getRunningScene(), prepared.get());
}

}  // namespace
