#include "Scenes/ClearLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "App/SceneFlow.h"
#include "Game/GameScene.h"
#include "Scenes/GachaLayer.h"
#include "Scenes/SelectCharacter.h"
#include "Scenes/TitleLayer.h"
#include "Utils/GameManager.h"
#include "Utils/PrivateUserDefault.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/base/Value.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Scene.h"
#include "engine/core/TransitionFade.h"
#include "engine/io/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/sprite/Sprite.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"
#include "tests/game/support/NodeChecks.h"
#include "tests/game/support/ScreenFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScenarioHarness.h"

namespace {

using engine::Vec2;
using C = ClearLayer;
using qvtest::expectAt;
using qvtest::must;
using Calls = std::vector<std::string>;

constexpr engine::Color4B kDarkText{26, 24, 23, 255};
constexpr engine::Color4B kBlack{0, 0, 0, 255};
constexpr float kEntranceFadeSeconds = 0.3f;
constexpr float kLeaveFadeSeconds = 0.8f;
// The sheet's frames at content scale 2, in points.
constexpr float kSmallButton = 56;
constexpr engine::Size kReplayButton{200, 56};
constexpr float kHeadingHeight = 30;
constexpr float kBadgeSide = 18;

bool showsFrame(const engine::Node* node, const char* frame) {
    const auto* sprite = dynamic_cast<const engine::Sprite*>(node);
    return sprite && sprite->isFrameDisplayed(
                         engine::SpriteFrameCache::getInstance()->findSpriteFrame(frame));
}

bool itemShowsFrame(const engine::Node* node, const char* frame) {
    const auto* item = dynamic_cast<const engine::MenuItemSprite*>(node);
    return item && showsFrame(item->getNormalImage(), frame);
}

std::string shareText(const std::string& score) {
    return "スコア:" + score + "m\n指先だけでリフティング！！\n#クインドルバソル\n";
}

/// The screens' fixture with the sheets the overlays and a new run draw from; gacha draws
/// are fixed.
class ClearLayerTest : public qvtest::ScreenFixture {
protected:
    ClearLayerTest() {
        loadSheets({"main_gameimage.plist", "help_gameimage.plist", "select_gacha.plist",
                    "housead_image.plist"});
        GachaLayer::setRandomSource([] { return 0u; });
    }
    ~ClearLayerTest() override {
        SceneFlow::uninstall();
        GachaLayer::setRandomSource({});
    }

    /// Fades from a plain scene into the result of a run, as the play scene does, and runs
    /// `seconds` from the start of the fade.
    ClearLayer* enter(GameMode mode, int64_t score,
                      float seconds = kEntranceFadeSeconds +
                                      4 * qvtest::ScenarioHarness::kFrameSeconds) {
        if (!_harness.director().getRunningScene()) {
            _harness.runScene(engine::Scene::create());
            _harness.advanceFrames(1);
        }
        engine::Scene* scene = ClearLayer::sceneWithResult(mode, score);
        if (!scene) return nullptr;
        _result = dynamic_cast<ClearLayer*>(scene->getChildByTag(C::kResultNodeTag));
        _harness.director().replaceScene(
            engine::TransitionFade::create(kEntranceFadeSeconds, scene));
        _harness.advanceSeconds(seconds);
        return _result;
    }

    engine::Node* child(int tag) const { return _result->getChildByTag(tag); }
    engine::Label& label(int tag) const { return must(dynamic_cast<engine::Label*>(child(tag))); }
    engine::Menu& menu(int tag) const { return must(dynamic_cast<engine::Menu*>(child(tag))); }
    engine::MenuItem& rowButton(size_t index) const {
        return must(
            dynamic_cast<engine::MenuItem*>(menu(C::kTagButtonRow).getChildren().at(index)));
    }
    engine::MenuItem& replayButton() const {
        return must(dynamic_cast<engine::MenuItem*>(menu(C::kTagReplayMenu).getChildren().at(0)));
    }
    static Vec2 centreOf(const engine::Node& node) {
        const engine::Rect box = node.getBoundingBox();
        return node.getParent()->convertToWorldSpace({box.getMidX(), box.getMidY()});
    }
    void tapNode(const engine::Node& node) { _harness.tap(centreOf(node)); }

    /// Backend calls as "name file", oldest first, clearing the record.
    std::vector<std::string> takeAudio() {
        std::vector<std::string> calls;
        for (const engine::AudioCall& call : _audioBackend->calls()) {
            if (call.name == "playEffect") {
                EXPECT_FALSE(call.loop);
                EXPECT_FLOAT_EQ(call.pitch, 1.0f);
                EXPECT_FLOAT_EQ(call.pan, 0.0f);
                EXPECT_FLOAT_EQ(call.gain, 1.0f);
            }
            calls.push_back(call.file.empty() ? call.name : call.name + " " + call.file);
        }
        _audioBackend->clearCalls();
        return calls;
    }
    int storedPlayCount() const {
        return _settings.storedInt(PrivateUserDefault::getKeyName("playCount"), 0);
    }

    ClearLayer* _result = nullptr;
};

// The background's scene stands at its left (the ball on the hill spans 138 to 198 points
// from the picture's left edge, the flag 236 to 291): on screens too narrow for the centred
// picture to show the ball whole, the picture is cut on the right instead, and it still
// covers the screen. Where the ball fits, the picture stays centred.
TEST_F(ClearLayerTest, TheBackgroundKeepsItsBallOnScreenAtEveryShape) {
    constexpr float kBallLeft = 138, kBallRight = 198;
    const struct {
        engine::Size frame;
        bool centred;
    } cases[] = {
        {{1136, 640}, true},   {{2436, 1125}, true},  {{1280, 800}, true},
        {{2048, 1536}, false}, {{2160, 1440}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame.width << " x " << c.frame.height);
        useFrame(c.frame.width, c.frame.height);
        ASSERT_NE(enter(GameMode::Normal, 86), nullptr);
        const engine::Size v = visible();
        const engine::Rect back = qvtest::must(child(C::kTagBackground)).getBoundingBox();
        EXPECT_GE(back.getMinX() + kBallLeft, 0.0f) << "the ball's left is cut";
        EXPECT_LE(back.getMinX() + kBallRight, v.width);
        EXPECT_LE(back.getMinX(), 0.0f);
        EXPECT_GE(back.getMaxX(), v.width) << "the picture leaves a gap on the right";
        EXPECT_EQ(back.getMidX() == v.width / 2, c.centred) << "picture centre " << back.getMidX();
        EXPECT_FLOAT_EQ(back.getMidY(), v.height / 2);
        // The cut side lies behind the buttons: the flag stays clear of the replay button.
        const engine::Rect replay = replayButton().getBoundingBox();
        const float replayLeft = menu(C::kTagReplayMenu).getPositionX() + replay.getMinX();
        EXPECT_LT(back.getMinX() + 291, replayLeft);
    }
}

// Every element of the screen where it belongs, on the common phone shape and on the
// widest one; nothing but the background reaches past the visible area.
TEST_F(ClearLayerTest, LaysOutEveryElementFromTheVisibleSizeAndTheButtons) {
    for (const engine::Size frame : {engine::Size{1136, 640}, engine::Size{2436, 1125}}) {
        SCOPED_TRACE(testing::Message() << frame.width << " x " << frame.height);
        useFrame(frame.width, frame.height);
        qvtest::LogCapture log;
        GameManager::getInstance()->setTotalCoins(57);
        PrivateUserDefault::setNormalBestScore(1, 321);
        PrivateUserDefault::setPremiumBestScore(1, 999);
        ASSERT_NE(enter(GameMode::Premium, 86), nullptr);
        const engine::Size v = visible();

        // The screen is the only child of a plain scene, and fills the window.
        engine::Scene* scene = _harness.director().getRunningScene();
        EXPECT_EQ(dynamic_cast<ClearLayer*>(scene), nullptr);
        EXPECT_EQ(scene->getChildren().size(), 1u);
        EXPECT_EQ(_result->getLocalZOrder(), C::kResultNodeTag);
        EXPECT_EQ(_result->getContentSize(), _harness.director().getWinSize());
        EXPECT_EQ(_result->getGameMode(), GameMode::Premium);
        EXPECT_EQ(_result->getScorePoint(), 86);
        EXPECT_EQ(_result->getFilePath(), "");

        for (int tag : {1, 6, 7, 8, 13, 14, 16, 18, 19}) {
            ASSERT_NE(child(tag), nullptr) << "tag " << tag;
            EXPECT_EQ(child(tag)->getLocalZOrder(), tag) << "tags equal z-orders";
        }
        EXPECT_TRUE(showsFrame(child(C::kTagBackground), "result_back.png"));
        expectAt(child(C::kTagBackground), {v.width / 2, v.height / 2}, "background");

        // Title, select, gacha, share from left to right, 0.15 of a button apart.
        const engine::Menu& row = menu(C::kTagButtonRow);
        ASSERT_EQ(row.getChildren().size(), 4u);
        const char* frames[] = {"result_btn_title.png", "result_btn_select.png",
                                "result_btn_gacha.png", "result_btn_share.png"};
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_TRUE(itemShowsFrame(&rowButton(i), frames[i])) << frames[i];
            if (i == 0) continue;
            EXPECT_NEAR(rowButton(i).getBoundingBox().getMinX() -
                            rowButton(i - 1).getBoundingBox().getMaxX(),
                        0.15f * kSmallButton, 1e-3f);
        }
        EXPECT_EQ(rowButton(0).getBoundingBox().size, (engine::Size{kSmallButton, kSmallButton}));
        expectAt(&row, {v.width - 2.5f * kSmallButton, 0.75f * kSmallButton}, "button row");
        ASSERT_EQ(menu(C::kTagReplayMenu).getChildren().size(), 1u);
        EXPECT_TRUE(itemShowsFrame(&replayButton(), "result_btn_replay.png"));
        EXPECT_EQ(replayButton().getBoundingBox().size, kReplayButton);
        const Vec2 replayAt{row.getPositionX(), row.getPositionY() + 1.75f * kSmallButton};
        expectAt(&menu(C::kTagReplayMenu), replayAt, "replay button");

        // The score over the replay button, its unit beside it, the heading above.
        const float base = replayAt.y + kReplayButton.height / 2 + 0.7f * kSmallButton;
        engine::Label& score = label(C::kTagScoreLabel);
        EXPECT_EQ(_result->getScoreLabel(), &score);
        EXPECT_EQ(score.getString(), "86");
        EXPECT_EQ(score.getFontFile(), "DozerTwo.ttf");
        EXPECT_FLOAT_EQ(score.getFontSize(), 49);
        EXPECT_EQ(score.getAnchorPoint(), (Vec2{0.5f, 0}));
        expectAt(&score, {replayAt.x, base - 3.5f}, "score");
        engine::Label& unit = label(C::kTagUnitLabel);
        EXPECT_EQ(_result->getScorePtLabel(), &unit);
        EXPECT_EQ(unit.getString(), "m");
        EXPECT_FLOAT_EQ(unit.getFontSize(), 24.5f);
        EXPECT_EQ(unit.getAnchorPoint(), (Vec2{0, 0}));
        expectAt(&unit, {score.getBoundingBox().getMaxX(), base}, "unit");
        EXPECT_TRUE(showsFrame(child(C::kTagHeading), "result_text.png"));
        // Above the score by its own height and a quarter, but never past the top of the
        // screen: the font's line box stands well above the digits.
        const float headingY = std::min(score.getBoundingBox().getMaxY() + 1.25f * kHeadingHeight,
                                        v.height - 0.75f * kHeadingHeight);
        expectAt(child(C::kTagHeading), {replayAt.x, headingY}, "heading");

        // Best of the normal table, whatever the mode, and the bank, top right.
        engine::Label& best = label(C::kTagBestLabel);
        EXPECT_EQ(best.getString(), "Best 321");
        EXPECT_FLOAT_EQ(best.getFontSize(), 12);
        EXPECT_EQ(best.getTextColor(), kDarkText);
        EXPECT_EQ(best.getHorizontalAlignment(), engine::TextHAlignment::Right);
        EXPECT_EQ(best.getAnchorPoint(), (Vec2{1, 0.5f}));
        expectAt(&best, {v.width - 2, v.height - 1.2f * best.getBoundingBox().size.height}, "best");
        engine::Label& coins = label(C::kTagCoinLabel);
        EXPECT_EQ(coins.getString(), "57");
        EXPECT_FLOAT_EQ(coins.getFontSize(), 12);
        EXPECT_EQ(coins.getTextColor(), kBlack);
        EXPECT_EQ(coins.getHorizontalAlignment(), engine::TextHAlignment::Right);
        EXPECT_EQ(coins.getAnchorPoint(), (Vec2{1, 0.5f}));
        expectAt(
            &coins,
            {v.width - 2, best.getBoundingBox().getMinY() - coins.getBoundingBox().size.height},
            "coins");
        const engine::Rect coinBox = coins.getBoundingBox();
        EXPECT_TRUE(showsFrame(child(C::kTagCoinIcon), "ending_icon_coin.png"));
        EXPECT_EQ(child(C::kTagCoinIcon)->getAnchorPoint(), (Vec2{1, 0.5f}));
        expectAt(child(C::kTagCoinIcon), {coinBox.getMinX() - 2, coinBox.getMidY() + 1},
                 "coin icon");

        // Only the score label and its unit are reachable through accessors.
        EXPECT_EQ(_result->getScoreTitleLabel(), nullptr);
        EXPECT_EQ(_result->getBestTitleLabel(), nullptr);
        EXPECT_EQ(_result->getBestLabel(), nullptr);
        EXPECT_EQ(_result->getBestPtLabel(), nullptr);
        EXPECT_EQ(_result->getNewRecord(), nullptr);

        const engine::Rect screen{0, 0, v.width, v.height};
        for (const engine::Node* node : _result->getChildren()) {
            if (node->getTag() == C::kTagBackground || node->getTag() == C::kTagButtonRow ||
                node->getTag() == C::kTagReplayMenu)
                continue;
            const engine::Rect box = node->getBoundingBox();
            EXPECT_TRUE(screen.containsPoint(box.origin) &&
                        screen.containsPoint({box.getMaxX(), box.getMaxY()}))
                << "tag " << node->getTag() << " lies off the screen";
        }
        for (const engine::Node* item : row.getChildren()) {
            const Vec2 low = row.convertToWorldSpace(item->getBoundingBox().origin);
            EXPECT_GE(low.x, 0);
            EXPECT_LE(low.x + kSmallButton, v.width);
        }
        EXPECT_EQ(log.problemCount(), 0u) << "every frame and the font were found";
    }
}

// A score wider than four digits shrinks to the width of "9999", and its unit with it.
TEST_F(ClearLayerTest, FitsTheScoreToFourDigitsWithItsUnitBeside) {
    engine::Label* probe = engine::Label::createWithTTF("9999", "DozerTwo.ttf", 49);
    ASSERT_NE(probe, nullptr);
    const float fourDigits = probe->getContentSize().width;
    struct Case {
        int64_t score;
        const char* text;
        bool shrinks;
    };
    for (const Case c : {Case{0, "0", false}, Case{9999, "9999", false},
                         Case{123456, "123456", true}, Case{-5, "-5", false}}) {
        SCOPED_TRACE(c.text);
        ASSERT_NE(enter(GameMode::Normal, c.score), nullptr);
        engine::Label& score = label(C::kTagScoreLabel);
        engine::Label& unit = label(C::kTagUnitLabel);
        EXPECT_EQ(score.getString(), c.text);
        EXPECT_EQ(unit.getString(), "m");
        const engine::Rect box = score.getBoundingBox();
        if (c.shrinks) {
            EXPECT_LT(score.getScale(), 1.0f);
            EXPECT_NEAR(box.size.width, fourDigits, 1e-3f);
        } else {
            EXPECT_FLOAT_EQ(score.getScale(), 1.0f);
        }
        EXPECT_FLOAT_EQ(unit.getScale(), score.getScale());
        EXPECT_NEAR(unit.getBoundingBox().getMinX(), box.getMaxX(), 1e-3f) << "unit beside";
        EXPECT_NEAR(box.getMidX(), menu(C::kTagReplayMenu).getPositionX(), 1e-3f);
    }
}

// The gacha button carries a pulsing badge from 20 coins, the price of a draw.
TEST_F(ClearLayerTest, TheGachaBadgeShowsFromTwentyCoinsAndPulses) {
    GameManager::getInstance()->setTotalCoins(19);
    ASSERT_NE(enter(GameMode::Normal, 5), nullptr);
    EXPECT_EQ(_result->getGachaAlert(), nullptr);
    for (const engine::Node* node : rowButton(2).getChildren())
        EXPECT_FALSE(showsFrame(node, "result_icon_alert.png"));

    GameManager::getInstance()->setTotalCoins(20);
    ASSERT_NE(enter(GameMode::Normal, 5), nullptr);
    engine::Sprite* badge = _result->getGachaAlert();
    ASSERT_NE(badge, nullptr);
    EXPECT_TRUE(showsFrame(badge, "result_icon_alert.png"));
    EXPECT_EQ(badge->getParent(), &rowButton(2));
    expectAt(badge, {kSmallButton - 0.4f * kBadgeSide, kSmallButton - 0.4f * kBadgeSide}, "badge");

    // Over one second it swings between 0.8 and 1.1, and the next second repeats it.
    float low = 10.0f;
    float high = 0.0f;
    for (int frame = 0; frame < 60; ++frame) {
        _harness.advanceFrames(1);
        low = std::min(low, badge->getScale());
        high = std::max(high, badge->getScale());
    }
    EXPECT_NEAR(low, 0.8f, 0.01f);
    EXPECT_NEAR(high, 1.1f, 0.01f);
    const float now = badge->getScale();
    _harness.advanceSeconds(1.0f);
    EXPECT_NEAR(badge->getScale(), now, 1e-3f);
    EXPECT_TRUE(badge->isVisible());
}

// Spending in the gacha down to 19 hides the badge when the gacha closes; coins won back
// later do not bring it back, and a screen opened below 20 never grows one.
TEST_F(ClearLayerTest, TheBadgeGoesWhenTheGachaSpendsBelowADrawAndStaysGone) {
    GameManager* bank = GameManager::getInstance();
    bank->setTotalCoins(39);
    ASSERT_NE(enter(GameMode::Normal, 5), nullptr);
    engine::Sprite* badge = _result->getGachaAlert();
    ASSERT_NE(badge, nullptr);
    _host.takeCalls();
    takeAudio();

    tapNode(rowButton(2));
    auto* gacha = dynamic_cast<GachaLayer*>(child(C::kTagOverlay));
    ASSERT_NE(gacha, nullptr);
    EXPECT_EQ(gacha->getLocalZOrder(), C::kTagOverlay);
    expectAt(gacha, {visible().width / 2, visible().height / 2}, "gacha");
    EXPECT_EQ(takeAudio(), Calls{"playEffect SE_Button.mp3"});
    EXPECT_EQ(_host.takeCalls(), Calls{"onSceneEnter(6)"});

    const engine::Node& body = must(gacha->getChildByTag(GachaLayer::kTagBody));
    tapNode(body);
    EXPECT_EQ(bank->getTotalCoin(), 19);
    EXPECT_TRUE(badge->isVisible()) << "the screen hears of the coins when the gacha closes";
    _harness.advanceSeconds(6.0f);
    tapNode(*must(gacha->getChildByTag(GachaLayer::kTagCloseMenu)).getChildren().at(0));
    tapNode(*must(gacha->getChildByTag(GachaLayer::kTagBackMenu)).getChildren().at(0));
    _harness.advanceFrames(2);
    EXPECT_EQ(child(C::kTagOverlay), nullptr) << "the gacha removed itself";
    EXPECT_EQ(label(C::kTagCoinLabel).getString(), "19");
    EXPECT_FALSE(badge->isVisible());
    EXPECT_EQ(_host.calls().back(), "onSceneEnter(2)");

    bank->setTotalCoins(45);
    _harness.director().getEventDispatcher()->dispatchCustomEvent("event_custom_update_coins");
    EXPECT_EQ(label(C::kTagCoinLabel).getString(), "45");
    EXPECT_FALSE(badge->isVisible()) << "a hidden badge stays hidden on this screen";

    bank->setTotalCoins(19);
    ASSERT_NE(enter(GameMode::Normal, 5), nullptr);
    bank->setTotalCoins(40);
    _harness.director().getEventDispatcher()->dispatchCustomEvent("event_custom_update_coins");
    EXPECT_EQ(label(C::kTagCoinLabel).getString(), "40");
    EXPECT_EQ(_result->getGachaAlert(), nullptr) << "no badge appears after the layout";
}

// The ball selection opens over the screen and hands it back, coins refreshed.
TEST_F(ClearLayerTest, TheBallSelectionOpensOverTheScreenAndClosesBackToIt) {
    GameManager::getInstance()->setTotalCoins(7);
    ASSERT_NE(enter(GameMode::Normal, 5), nullptr);
    _host.takeCalls();
    takeAudio();

    tapNode(rowButton(1));
    auto* select = dynamic_cast<SelectCharacter*>(child(C::kTagOverlay));
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->getLocalZOrder(), C::kTagOverlay);
    expectAt(select, {visible().width / 2, visible().height / 2}, "ball selection");
    EXPECT_EQ(_host.takeCalls(),
              (Calls{"reportFlurryWithEvent(E_OTHER_BUTTON)", "onSceneEnter(7)"}));
    EXPECT_EQ(takeAudio(), Calls{"playEffect SE_Button.mp3"});

    // While it is up, the result's buttons lie under it.
    tapNode(rowButton(3));
    EXPECT_EQ(_host.countCalls("launchTwitterWithMessage"), 0);

    engine::Menu& back =
        must(dynamic_cast<engine::Menu*>(select->getChildByTag(SelectCharacter::kTagBackMenu)));
    tapNode(*back.getChildren().front());
    _harness.advanceFrames(2);
    EXPECT_EQ(child(C::kTagOverlay), nullptr);
    EXPECT_EQ(_host.takeCalls(), Calls{"onSceneEnter(2)"});
    EXPECT_EQ(label(C::kTagCoinLabel).getString(), "7");

    tapNode(rowButton(3));
    EXPECT_EQ(_host.countCalls("launchTwitterWithMessage"), 1) << "the screen takes taps again";
}

// Share sends the score text only: the screen never has an image to attach.
TEST_F(ClearLayerTest, SharesTheScoreTextAndAnImageOnlyWhenGivenOne) {
    struct Case {
        int64_t score;
        const char* text;
    };
    for (const Case c : {Case{0, "0"}, Case{86, "86"}, Case{123456, "123456"}}) {
        SCOPED_TRACE(c.text);
        ASSERT_NE(enter(GameMode::Normal, c.score), nullptr);
        EXPECT_EQ(C::shareMessage(c.score), shareText(c.text));
        _host.takeCalls();
        takeAudio();
        tapNode(rowButton(3));
        EXPECT_EQ(_host.takeCalls(),
                  (Calls{"reportFlurryWithEvent(E_TWITTER)",
                         "launchTwitterWithMessage(" + shareText(c.text) + ")"}));
        EXPECT_EQ(takeAudio(), Calls{"playEffect SE_Button.mp3"});
    }

    // Granted with the empty path: text only. With a path: the image too.
    _result->tweetWithPermission(true);
    EXPECT_EQ(_host.takeCalls(), Calls{"launchTwitterWithMessage(" + shareText("123456") + ")"});
    _result->setFilePath("shot.png");
    _result->tweetWithPermission(true);
    EXPECT_EQ(_host.takeCalls(),
              Calls{"launchTwitterWithImage(" + shareText("123456") + ",shot.png)"});
    _result->tweetWithPermission(false);
    EXPECT_EQ(_host.takeCalls(), Calls{"launchTwitterWithMessage(" + shareText("123456") + ")"});
}

// The host's answer to a storage-permission request shares; an answer without data does
// nothing at all.
TEST_F(ClearLayerTest, APermissionAnswerSharesAndOneWithoutDataChangesNothing) {
    ASSERT_NE(enter(GameMode::Normal, 42), nullptr);
    _result->setFilePath("shot.png");
    _host.takeCalls();
    takeAudio();
    engine::EventDispatcher* events = _harness.director().getEventDispatcher();

    events->dispatchCustomEvent("PermissionsResultExternalStorage");
    _harness.advanceFrames(1);
    EXPECT_EQ(_host.takeCalls(), Calls{});
    EXPECT_EQ(takeAudio(), Calls{});
    EXPECT_EQ(_result->getFilePath(), "shot.png");

    events->dispatchCustomEvent("PermissionsResultExternalStorage", engine::Value(true));
    EXPECT_EQ(_host.takeCalls(), Calls{"launchTwitterWithImage(" + shareText("42") + ",shot.png)"});
    events->dispatchCustomEvent("PermissionsResultExternalStorage", engine::Value(false));
    EXPECT_EQ(_host.takeCalls(), Calls{"launchTwitterWithMessage(" + shareText("42") + ")"});

    // Gone from the screen, it no longer listens.
    _harness.runScene(engine::Scene::create());
    _harness.advanceFrames(2);
    events->dispatchCustomEvent("PermissionsResultExternalStorage", engine::Value(true));
    EXPECT_EQ(_host.countCalls("launchTwitter"), 0);
}

// Title and replay leave with a fade of 0.8 s; each disables itself on the first press, so
// a second tap does nothing. Replay always starts a normal run.
TEST_F(ClearLayerTest, TitleAndReplayLeaveOnceAndReplayIsAlwaysNormal) {
    struct Case {
        const char* what;
        size_t rowIndex;  // in the row, or past its end for the replay button
        Calls calls;
        bool isEnding;
    };
    const Case cases[] = {
        {"replay", 99, {"reportFlurryWithEvent(E_RETRY_BUTTON)"}, false},
        {"title",
         0,
         {"reportFlurryWithEvent(E_TITLE_BUTTON)", "showInterstitialAdEveryTime()"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrivateUserDefault::setValue(PrivateUserDefault::kIsEnding, false);
        ASSERT_NE(enter(GameMode::Premium, 77), nullptr);
        engine::MenuItem& button = c.rowIndex < 4 ? rowButton(c.rowIndex) : replayButton();
        _host.takeCalls();
        takeAudio();

        tapNode(button);
        EXPECT_FALSE(button.isEnabled());
        EXPECT_EQ(_host.takeCalls(), c.calls);
        EXPECT_EQ(takeAudio(), (Calls{"stopMusic", "playEffect SE_Button.mp3"}));
        EXPECT_EQ(_settings.storedBool(PrivateUserDefault::kIsEnding, false), c.isEnding);
        auto* fade = dynamic_cast<engine::TransitionFade*>(_harness.director().getRunningScene());
        ASSERT_NE(fade, nullptr);
        EXPECT_FLOAT_EQ(fade->getDurationSeconds(), kLeaveFadeSeconds);

        button.activate();  // what a second tap on it would do
        EXPECT_EQ(_host.takeCalls(), Calls{});
        EXPECT_EQ(takeAudio(), Calls{});
        EXPECT_EQ(_harness.director().getRunningScene(), fade) << "no second transition";

        _harness.advanceSeconds(kLeaveFadeSeconds + 0.1f);
        engine::Scene* next = _harness.director().getRunningScene();
        if (c.rowIndex < 4) {
            EXPECT_NE(dynamic_cast<TitleLayer*>(next), nullptr);
        } else {
            auto* play = dynamic_cast<GameScene*>(next);
            ASSERT_NE(play, nullptr);
            EXPECT_EQ(play->getGameMode(), GameMode::Normal)
                << "the premium run is not carried over";
        }
        _harness.runScene(engine::Scene::create());
        _harness.advanceFrames(2);
    }
}

// The end of a run reaches this screen through the play scene, which ranks the score
// first: the best label is rank 1 of the normal table with the finished run in it.
TEST_F(ClearLayerTest, TheFinishedRunArrivesRankedAndTheBestIsTheNormalRankOne) {
    SceneFlow::install();
    struct Case {
        GameMode mode;
        int64_t normalBest;
        int64_t score;
        const char* best;
    };
    const Case cases[] = {{GameMode::Normal, 100, 150, "Best 150"},
                          {GameMode::Normal, 200, 150, "Best 200"},
                          {GameMode::Normal, 0, 0, "Best 0"},
                          {GameMode::Premium, 100, 150, "Best 100"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.best);
        PrivateUserDefault::setNormalBestScore(1, c.normalBest);
        PrivateUserDefault::setPremiumBestScore(1, 0);
        GameScene* play = GameScene::createWithGameMode(c.mode);
        ASSERT_NE(play, nullptr);
        _harness.runScene(play);
        _harness.advanceFrames(2);
        play->gameStart();
        play->setScore(c.score);
        play->gameEnd(false);

        _harness.advanceSeconds(0.5f + 2 * qvtest::ScenarioHarness::kFrameSeconds);
        auto* fade = dynamic_cast<engine::TransitionFade*>(_harness.director().getRunningScene());
        ASSERT_NE(fade, nullptr) << "the run fades out";
        EXPECT_FLOAT_EQ(fade->getDurationSeconds(), 0.3f);
        _harness.advanceSeconds(0.3f);
        _result = dynamic_cast<ClearLayer*>(
            _harness.director().getRunningScene()->getChildByTag(C::kResultNodeTag));
        ASSERT_NE(_result, nullptr);
        EXPECT_EQ(_result->getGameMode(), c.mode);
        EXPECT_EQ(_result->getScorePoint(), c.score);
        EXPECT_EQ(label(C::kTagScoreLabel).getString(), std::to_string(c.score));
        EXPECT_EQ(label(C::kTagBestLabel).getString(), c.best);
    }
}

// The screen tells the host it shows as soon as it enters; the music and the counted
// visit wait for the end of the fade. The counter lives in the settings file.
TEST_F(ClearLayerTest, CountsEachVisitAfterTheFadeAndKeepsTheCountAcrossRestarts) {
    ASSERT_NE(enter(GameMode::Normal, 3, 0.2f), nullptr);  // swapped in, still fading
    EXPECT_EQ(_host.takeCalls(), Calls{"onSceneEnter(2)"});
    EXPECT_EQ(_audioBackend->calls().size(), 0u);
    EXPECT_EQ(storedPlayCount(), 0);

    _harness.advanceSeconds(0.2f);
    EXPECT_EQ(_host.takeCalls(),
              (Calls{"reportFlurryWithGameCount(1)", "showInterstitialAdWithCount(1)"}));
    ASSERT_EQ(_audioBackend->calls().size(), 1u);
    EXPECT_EQ(_audioBackend->calls()[0].name, "playMusic");
    EXPECT_EQ(_audioBackend->calls()[0].file, "BGM_Result.mp3");
    EXPECT_TRUE(_audioBackend->calls()[0].loop);
    EXPECT_EQ(storedPlayCount(), 1);

    ASSERT_NE(enter(GameMode::Premium, 3), nullptr);
    EXPECT_EQ(storedPlayCount(), 2);
    _settings.restart();
    _host.takeCalls();
    ASSERT_NE(enter(GameMode::Normal, 3), nullptr);
    EXPECT_EQ(storedPlayCount(), 3);
    EXPECT_EQ(_host.takeCalls(), (Calls{"onSceneEnter(2)", "reportFlurryWithGameCount(3)",
                                        "showInterstitialAdWithCount(3)"}));
}

// The screen brings its own sheet and takes it away again when it goes.
TEST_F(ClearLayerTest, LoadsItsSheetWithTheScreenAndUnloadsItWhenTheScreenGoes) {
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    ASSERT_EQ(frames->findSpriteFrame("result_back.png"), nullptr);
    ASSERT_NE(enter(GameMode::Normal, 3), nullptr);
    EXPECT_NE(frames->findSpriteFrame("result_back.png"), nullptr);
    EXPECT_NE(engine::TextureCache::getInstance()->getTextureForKey(C::kSheetTexture), nullptr);

    _result = nullptr;
    _harness.runScene(engine::Scene::create());
    _harness.advanceFrames(3);
    for (const char* frame : {"result_back.png", "result_btn_replay.png", "ending_icon_coin.png"})
        EXPECT_EQ(frames->findSpriteFrame(frame), nullptr) << frame;
    EXPECT_EQ(engine::TextureCache::getInstance()->getTextureForKey(C::kSheetTexture), nullptr);
    EXPECT_NE(frames->findSpriteFrame("main_back.png"), nullptr) << "other sheets stay";
}

// Without its sheet the screen still comes up: every missing frame is named in the log and
// only the elements drawn from it are left out.
TEST_F(ClearLayerTest, WithoutItsSheetTheScreenStillShowsItsTexts) {
    engine::FileUtils::getInstance()->setSearchPaths({"fonts", "sounds"});
    qvtest::LogCapture log;
    ASSERT_NE(enter(GameMode::Normal, 12), nullptr);
    EXPECT_TRUE(log.contains("ending_gameimage.plist"));
    for (const char* frame :
         {"result_back.png", "result_btn_replay.png", "result_text.png", "ending_icon_coin.png"})
        EXPECT_TRUE(log.contains(frame)) << frame;
    for (int tag : {C::kTagBackground, C::kTagHeading, C::kTagCoinIcon, C::kTagReplayMenu})
        EXPECT_EQ(child(tag), nullptr) << "tag " << tag;
    EXPECT_EQ(label(C::kTagScoreLabel).getString(), "12");
    EXPECT_EQ(label(C::kTagUnitLabel).getString(), "m");
    EXPECT_EQ(label(C::kTagBestLabel).getString(), "Best 0");
    EXPECT_EQ(label(C::kTagCoinLabel).getString(), "0");
    EXPECT_EQ(_host.countCalls("showInterstitialAdWithCount"), 1) << "the visit still counts";
}

}  // namespace
