#include "Scenes/PauseLayer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "Scenes/PauseDelegate.h"
#include "Utils/GameManager.h"
#include "Utils/MenuItemSpriteFrame.h"
#include "Utils/SoundManager.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/core/TransitionFade.h"
#include "engine/io/FileUtils.h"
#include "engine/sprite/Sprite.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/ui/Menu.h"
#include "tests/game/support/NodeChecks.h"
#include "tests/game/support/RecordingHost.h"
#include "tests/game/support/SettingsSandbox.h"
#include "tests/game/support/TestFrames.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScenarioHarness.h"

namespace {

using engine::Vec2;
using qvtest::centreOf;
using Calls = std::vector<std::string>;

constexpr int kPauseMenuTag = 304;
constexpr int kPauseButtonTag = 12;

/// Where the play scene's pause button sits: the top right corner.
engine::Rect kPauseButtonArea(engine::Size window) {
    return {{window.width - 80, window.height - 80}, {80, 80}};
}

/// Claims the touches that reach it within `area` (everywhere when empty): the play field
/// and the pause button behind the menu.
class TouchProbe : public engine::Layer {
public:
    static TouchProbe* create(engine::Rect area = {}) {
        auto* probe = new (std::nothrow) TouchProbe();
        const bool ok = probe && probe->init();
        if (ok) {
            probe->area = area;
            probe->setTouchEnabled(true);
        }
        return engine::createdOrNull(probe, ok);
    }
    bool onTouchBegan(engine::Touch* touch, engine::Event*) override {
        if (area.size.width > 0 && !area.containsPoint(touch->getLocation())) return false;
        ++touches;
        return true;
    }
    engine::Rect area;
    int touches = 0;
};

/// What the play scene does around its pause menu, reduced to what the menu relies on: it
/// opens the menu at most once with the engine paused, resumes the engine when the run
/// goes on, and fades to a title scene when the run is left. Each choice it receives is
/// recorded with what the world looked like at that moment.
class PlaySceneStandIn : public engine::Scene, public PauseDelegate {
public:
    struct Choice {
        std::string name;
        Calls hostCalls;            // host calls made before the choice arrived
        bool layerShown = false;    // the pause menu was still in the scene
        bool titleEnabled = false;  // the title button could still be pressed
    };

    static PlaySceneStandIn* create() {
        auto* scene = new (std::nothrow) PlaySceneStandIn();
        const bool ok = scene && scene->init();
        if (ok) {
            scene->field = TouchProbe::create();
            scene->addChild(scene->field, 1, 1);
            const engine::Size window = engine::Director::getInstance()->getWinSize();
            scene->pauseButton = TouchProbe::create(kPauseButtonArea(window));
            scene->addChild(scene->pauseButton, kPauseButtonTag, kPauseButtonTag);
        }
        return engine::createdOrNull(scene, ok);
    }

    void pauseGame(bool flag) {
        if (getChildByTag(kPauseMenuTag)) return;
        PauseLayer* layer = PauseLayer::create(this, flag);
        if (!layer) return;
        addChild(layer, kPauseMenuTag, kPauseMenuTag);
        engine::Director::getInstance()->pause();
    }
    PauseLayer* pauseLayer() const {
        return dynamic_cast<PauseLayer*>(getChildByTag(kPauseMenuTag));
    }

    void restartTouched() override {
        record("restartTouched");
        engine::Director::getInstance()->resume();
    }
    void titleTouched() override {
        record("titleTouched");
        engine::Director* director = engine::Director::getInstance();
        director->resume();
        director->replaceScene(engine::TransitionFade::create(0.8f, titleScene.get()));
    }
    void moreAppsTouched() override { record("moreAppsTouched"); }

    qvtest::RecordingHost* host = nullptr;
    engine::RefPtr<engine::Scene> titleScene;
    TouchProbe* field = nullptr;
    TouchProbe* pauseButton = nullptr;
    std::vector<Choice> choices;

private:
    void record(const std::string& name) {
        Choice choice{name, host ? host->calls() : Calls{}, pauseLayer() != nullptr, false};
        PauseLayer* layer = pauseLayer();
        if (layer && layer->getMenu()) {
            auto* title = dynamic_cast<engine::MenuItem*>(
                layer->getMenu()->getChildByTag(PauseLayer::kTitleButtonTag));
            choice.titleEnabled = title && title->isEnabled();
        }
        choices.push_back(std::move(choice));
    }
};

/// A fresh installation with a recording host and a silent audio backend, the game's
/// resource folders, and the frames dropped again at the end.
class GameServices {
public:
    GameServices() : installed(host) {
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setResourceRoot("Resources");
        files->setSearchPaths({"images", "data"});
        auto backend = std::make_unique<engine::NullAudioBackend>(true);
        audioBackend = backend.get();
        audio().setBackend(std::move(backend));
        audio().setFileResolver([](const std::string& name) { return name; });
    }
    ~GameServices() {
        audio().setBackend(nullptr);
        audio().setFileResolver({});
        engine::SpriteFrameCache::destroyInstance();
    }
    GameServices(const GameServices&) = delete;
    GameServices& operator=(const GameServices&) = delete;

    static engine::AudioPlayer& audio() { return *engine::AudioPlayer::getInstance(); }
    static bool loadSheet() {
        return engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
            "main_gameimage.plist");
    }

    qvtest::SettingsSandbox settings;
    qvtest::RecordingHost host;
    qvtest::RecordingHost::Installed installed;
    engine::NullAudioBackend* audioBackend = nullptr;
};

engine::MenuItem* titleButton(const PauseLayer* layer) {
    return dynamic_cast<engine::MenuItem*>(
        layer->getMenu()->getChildByTag(PauseLayer::kTitleButtonTag));
}
engine::MenuItem* backButton(const PauseLayer* layer) {
    return dynamic_cast<engine::MenuItem*>(layer->getMenu()->getChildren().at(1));
}

/// A play scene stand-in on a headless 1136 x 640 director.
class PauseLayerTest : public ::testing::Test {
protected:
    static engine::AudioPlayer& audio() { return GameServices::audio(); }

    /// A running play scene with its pause menu open, as the pause button opens it.
    PlaySceneStandIn* openOverPlayScene() {
        _play = PlaySceneStandIn::create();
        _play->host = &_host;
        _play->titleScene = engine::Scene::create();
        _harness.runScene(_play);
        _harness.advanceFrames(1);
        _play->pauseGame(false);
        _harness.advanceFrames(1);
        return _play;
    }
    /// An effect playing when the menu handles a press, to see that the press stops it
    /// (looped, so that it is still playing then: headless, a single play is over at once).
    unsigned playProbeEffect() {
        const unsigned id = SoundManager::getInstance()->playSound("SE_Coin.mp3", true, 1, 0, 1);
        EXPECT_TRUE(audio().isEffectPlaying(id));
        return id;
    }
    std::vector<std::string> audioCallNames() const {
        std::vector<std::string> names;
        for (const engine::AudioCall& call : _services.audioBackend->calls())
            names.push_back(call.name);
        return names;
    }

    qvtest::ScenarioHarness _harness{{1136, 640}};
    GameServices _services;
    qvtest::RecordingHost& _host = _services.host;
    PlaySceneStandIn* _play = nullptr;
};

TEST(PauseLayerLayoutTest, BuildsTheDimmerAndTheButtonRowForTheWindow) {
    GameServices services;
    struct Case {
        engine::Size frame;
        float deviceScale;
    };
    // The buttons follow the frame's aspect ratio over 1136 x 640.
    const Case cases[] = {
        {{1136, 640}, 1.0f}, {{960, 640}, 960.0f / 1136.0f}, {{1280, 600}, 1280.0f / 1065.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame.width << " x " << c.frame.height);
        qvtest::ScenarioHarness sized(c.frame);
        sized.runScene(engine::Scene::create());
        ASSERT_TRUE(GameServices::loadSheet());
        ASSERT_NEAR(GameManager::getInstance()->getLandscapeDeviceScale(), c.deviceScale, 1e-3f);

        PlaySceneStandIn* delegate = PlaySceneStandIn::create();
        PauseLayer* layer = PauseLayer::create(delegate, false);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->getDelegate(), delegate);
        const engine::Size window = sized.director().getWinSize();

        auto* dimmer = dynamic_cast<engine::LayerColor*>(layer->getChildByTag(1));
        ASSERT_NE(dimmer, nullptr);
        EXPECT_EQ(dimmer->getLocalZOrder(), 1);
        EXPECT_EQ(dimmer->getColor(), (engine::Color3B{0, 0, 0}));
        EXPECT_EQ(dimmer->getOpacity(), 128);
        EXPECT_EQ(dimmer->getContentSize(), window);

        engine::Menu* menu = layer->getMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->getLocalZOrder(), 7);
        ASSERT_EQ(menu->getChildren().size(), 2u);
        auto* title = dynamic_cast<MenuItemSpriteFrame*>(titleButton(layer));
        auto* back = dynamic_cast<MenuItemSpriteFrame*>(backButton(layer));
        ASSERT_NE(title, nullptr);
        ASSERT_NE(back, nullptr);
        engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
        const struct {
            MenuItemSpriteFrame* button;
            const char* frame;
        } buttons[] = {{title, "pause_btn_title.png"}, {back, "pause_btn_back.png"}};
        for (const auto& b : buttons) {
            SCOPED_TRACE(b.frame);
            const auto* normal = dynamic_cast<engine::Sprite*>(b.button->getNormalImage());
            const auto* pressed = dynamic_cast<engine::Sprite*>(b.button->getSelectedImage());
            ASSERT_NE(normal, nullptr);
            ASSERT_NE(pressed, nullptr);
            EXPECT_EQ(normal->getSpriteFrame(), frames->getSpriteFrameByName(b.frame));
            EXPECT_EQ(pressed->getSpriteFrame(), frames->getSpriteFrameByName(b.frame));
            EXPECT_NEAR(b.button->getScaleX(), c.deviceScale, 1e-4f);
            EXPECT_NEAR(b.button->getScaleY(), c.deviceScale, 1e-4f);
        }

        // Title left of back, 22.5 points apart, on one row.
        const engine::Rect titleBox = title->getBoundingBox();
        const engine::Rect backBox = back->getBoundingBox();
        EXPECT_NEAR(backBox.getMinX() - titleBox.getMaxX(), 22.5f, 1e-3f);
        EXPECT_FLOAT_EQ(titleBox.getMidY(), backBox.getMidY());
        EXPECT_NEAR(menu->getPositionX(), window.width - 2.5f * titleBox.size.width, 1e-3f);
        EXPECT_NEAR(menu->getPositionY(), window.height / 2 - titleBox.size.height / 2, 1e-3f);

        // A child under the menu's tag that is not a menu is no menu.
        layer->removeChild(menu, true);
        layer->addChild(engine::Node::create(), 7, 7);
        EXPECT_EQ(layer->getMenu(), nullptr);
    }
}

// A button whose picture is missing is named once and left out, and the other still
// works; with neither, there is no menu (which would hold the run frozen behind it).
TEST_F(PauseLayerTest, AMissingButtonIsLeftOutAndBothMissingYieldNoLayer) {
    const char* const frames[] = {PauseLayer::kTitleButtonFrame, PauseLayer::kBackButtonFrame};
    for (const char* missing : frames) {
        SCOPED_TRACE(missing);
        ASSERT_TRUE(qvtest::loadSheetWithout("main_gameimage.plist", missing));
        qvtest::LogCapture log;
        PauseLayer* layer = PauseLayer::create(nullptr, false);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(log.problemCount(), 1u);
        EXPECT_TRUE(log.contains(missing));
        ASSERT_EQ(layer->getMenu()->getChildren().size(), 1u);
        const bool titleLeft = layer->getMenu()->getChildByTag(PauseLayer::kTitleButtonTag);
        EXPECT_EQ(titleLeft, std::string(missing) != PauseLayer::kTitleButtonFrame);
    }
    for (const char* frame : frames)
        engine::SpriteFrameCache::getInstance()->removeSpriteFrameByName(frame);
    qvtest::LogCapture log;
    EXPECT_EQ(PauseLayer::create(nullptr, false), nullptr);
    EXPECT_TRUE(log.contains("pause_btn_title.png"));
    EXPECT_TRUE(log.contains("pause_btn_back.png"));
}

// Back resumes, whether the menu was opened by the pause button or by the application going
// to the background: sound stops, the host hears "play scene", the delegate is told while
// the menu is still up, and then the menu is gone. A second quick press resumes nothing more.
TEST_F(PauseLayerTest, BackContinuesTheRunOnceAndCloses) {
    ASSERT_TRUE(GameServices::loadSheet());
    struct Case {
        const char* name;
        bool fromBackground;
        bool bothTapsInOneFrame;
    };
    const Case cases[] = {
        {"pause button, taps in two frames", false, false},
        {"pause button, taps in one frame", false, true},
        {"background, taps in two frames", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _play = PlaySceneStandIn::create();
        _play->host = &_host;
        _harness.runScene(_play);
        _harness.advanceFrames(1);
        _play->pauseGame(false);
        if (c.fromBackground) {
            // Away: the loop stops; back: the engine stays paused behind the open menu.
            _harness.director().pause();
            _harness.director().stopAnimation();
            _harness.advanceFrames(3);
            _harness.director().startAnimation();
            _harness.director().pause();
        }
        _harness.advanceFrames(1);
        PauseLayer* layer = _play->pauseLayer();
        ASSERT_NE(layer, nullptr);
        ASSERT_TRUE(_harness.director().isPaused());
        const Vec2 back = centreOf(backButton(layer));
        const unsigned effect = playProbeEffect();
        _host.takeCalls();

        if (c.bothTapsInOneFrame) {
            _harness.touchDown(back);
            _harness.touchUp(back);
            _harness.touchDown(back);
            _harness.touchUp(back);
            _harness.advanceFrames(1);
        } else {
            _harness.tap(back);
            _harness.tap(back);
        }

        ASSERT_EQ(_play->choices.size(), 1u);
        const PlaySceneStandIn::Choice& choice = _play->choices[0];
        EXPECT_EQ(choice.name, "restartTouched");
        EXPECT_EQ(choice.hostCalls, Calls{"onSceneEnter(0)"});
        EXPECT_TRUE(choice.layerShown) << "the menu closes after telling its delegate";
        EXPECT_FALSE(audio().isEffectPlaying(effect));
        EXPECT_EQ(_host.calls(), Calls{"onSceneEnter(0)"});
        EXPECT_EQ(_play->pauseLayer(), nullptr);
        EXPECT_FALSE(_harness.director().isPaused());
        EXPECT_EQ(_play->field->touches, 1) << "the second tap reaches the run again";
        EXPECT_EQ(_play->pauseButton->touches, 0);
        EXPECT_EQ(audioCallNames().back(), "stopAllEffects") << "the menu plays nothing itself";
    }
}

TEST_F(PauseLayerTest, TitleLeavesTheRunOnceWithOneTransition) {
    ASSERT_TRUE(GameServices::loadSheet());
    struct Case {
        const char* name;
        std::function<void(qvtest::ScenarioHarness&, PauseLayer*)> pressTwice;
    };
    const Case cases[] = {
        {"taps in two frames",
         [](qvtest::ScenarioHarness& h, PauseLayer* layer) {
             const Vec2 title = centreOf(titleButton(layer));
             h.tap(title);
             h.tap(title);
         }},
        {"taps in one frame",
         [](qvtest::ScenarioHarness& h, PauseLayer* layer) {
             const Vec2 title = centreOf(titleButton(layer));
             for (int i = 0; i < 2; ++i) {
                 h.touchDown(title);
                 h.touchUp(title);
             }
             h.advanceFrames(1);
         }},
        {"handler called without a button",
         [](qvtest::ScenarioHarness&, PauseLayer* layer) {
             engine::RefPtr<PauseLayer> keep(layer);
             layer->titleTouched(nullptr);
             layer->titleTouched(nullptr);
             const engine::MenuItem* title = titleButton(layer);
             ASSERT_NE(title, nullptr);
             EXPECT_FALSE(title->isEnabled());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openOverPlayScene();
        PauseLayer* layer = _play->pauseLayer();
        ASSERT_NE(layer, nullptr);
        engine::Scene* title = _play->titleScene.get();
        const unsigned effect = playProbeEffect();
        _host.takeCalls();

        c.pressTwice(_harness, layer);

        ASSERT_EQ(_play->choices.size(), 1u);
        const PlaySceneStandIn::Choice& choice = _play->choices[0];
        EXPECT_EQ(choice.name, "titleTouched");
        EXPECT_EQ(choice.hostCalls, Calls{"onSceneEnter(1)"}) << "the ad comes after the delegate";
        EXPECT_TRUE(choice.layerShown);
        EXPECT_FALSE(choice.titleEnabled) << "the button is disabled before the delegate is told";
        EXPECT_FALSE(audio().isEffectPlaying(effect));
        EXPECT_EQ(_host.takeCalls(), (Calls{"onSceneEnter(1)", "showInterstitialAdEveryTime()"}));
        EXPECT_EQ(_play->pauseLayer(), nullptr);

        _harness.advanceSeconds(1.0f);
        EXPECT_EQ(_harness.director().getRunningScene(), title)
            << "one fade, to the title the delegate chose";
    }
}

// While the menu is up nothing behind it gets a touch: not the run, not the pause button,
// not even a tap between the menu's buttons; and the menu stays.
TEST_F(PauseLayerTest, TouchesOffTheButtonsDoNothing) {
    ASSERT_TRUE(GameServices::loadSheet());
    openOverPlayScene();
    PauseLayer* layer = _play->pauseLayer();
    ASSERT_NE(layer, nullptr);
    const engine::Rect titleBox = titleButton(layer)->getBoundingBox();
    const Vec2 menuAt = layer->getMenu()->getPosition();
    const engine::Rect backBox = backButton(layer)->getBoundingBox();
    const Vec2 between = menuAt + Vec2{(titleBox.getMaxX() + backBox.getMinX()) / 2, 0};
    const engine::Size window = _harness.director().getWinSize();
    _host.takeCalls();

    const engine::Rect onScreen[] = {{menuAt + titleBox.origin, titleBox.size},
                                     {menuAt + backBox.origin, backBox.size}};
    for (const Vec2 point :
         {Vec2{10, 10}, Vec2{window.width - 10, window.height - 10}, Vec2{10, window.height / 2},
          between, Vec2{menuAt.x, menuAt.y + titleBox.size.height},
          kPauseButtonArea(window).origin + Vec2{40, 40}}) {
        SCOPED_TRACE(testing::Message() << point.x << ", " << point.y);
        for (const engine::Rect& button : onScreen) ASSERT_FALSE(button.containsPoint(point));
        _harness.tap(point);
    }
    _harness.drag({20, 20}, {window.width - 20, window.height - 20});

    EXPECT_EQ(_play->field->touches, 0);
    EXPECT_EQ(_play->pauseButton->touches, 0);
    EXPECT_TRUE(_play->choices.empty());
    EXPECT_EQ(_host.calls(), Calls{});
    EXPECT_EQ(_play->pauseLayer(), layer);
    EXPECT_TRUE(_harness.director().isPaused());

    _play->pauseGame(false);
    int menus = 0;
    for (const engine::Node* child : _play->getChildren())
        menus += dynamic_cast<const PauseLayer*>(child) ? 1 : 0;
    EXPECT_EQ(menus, 1) << "pausing again opens no second menu";
}

// Without a delegate the buttons still tell the host and close; the unbound operation
// reaches the delegate only when there is one, and the inherited play choice does nothing.
TEST_F(PauseLayerTest, WorksWithoutADelegateAndForwardsTheUnboundChoice) {
    ASSERT_TRUE(GameServices::loadSheet());
    _harness.runScene(engine::Scene::create());
    const struct {
        const char* name;
        void (PauseLayer::*press)(engine::Ref*);
        Calls hostCalls;
    } cases[] = {
        {"back", &PauseLayer::restartTouched, {"onSceneEnter(0)"}},
        {"title", &PauseLayer::titleTouched, {"onSceneEnter(1)", "showInterstitialAdEveryTime()"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PauseLayer* layer = PauseLayer::create(nullptr, false);
        ASSERT_NE(layer, nullptr);
        _harness.scene()->addChild(layer, kPauseMenuTag, kPauseMenuTag);
        _host.takeCalls();
        (layer->*c.press)(nullptr);
        EXPECT_EQ(_host.takeCalls(), c.hostCalls);
        EXPECT_EQ(_harness.scene()->getChildByTag(kPauseMenuTag), nullptr);
    }

    PauseLayer* orphan = PauseLayer::create(nullptr, false);
    orphan->moreAppsTouched(nullptr);  // nothing to tell

    PlaySceneStandIn* delegate = PlaySceneStandIn::create();
    PauseLayer* layer = PauseLayer::create(delegate, true);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getMenu()->getChildren().size(), 2u) << "the flag builds the same menu";
    layer->moreAppsTouched(nullptr);
    ASSERT_EQ(delegate->choices.size(), 1u);
    EXPECT_EQ(delegate->choices[0].name, "moreAppsTouched");
    static_cast<PauseDelegate*>(delegate)->playTouched();
    EXPECT_EQ(delegate->choices.size(), 1u);
}

}  // namespace
