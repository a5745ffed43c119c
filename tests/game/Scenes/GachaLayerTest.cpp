#include "Scenes/GachaLayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <initializer_list>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "Utils/GameManager.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/sprite/Sprite.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "tests/game/support/NodeChecks.h"
#include "tests/game/support/ScreenFixture.h"
#include "tests/game/support/TestFrames.h"
#include "tests/game/support/TouchProbe.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScenarioHarness.h"

namespace {

using engine::Vec2;
using G = GachaLayer;

constexpr int kOverlayZ = 28;
constexpr engine::Color4B kDarkText{26, 24, 23, 255};

using qvtest::expectAt;
using qvtest::TouchProbe;

/// The screens' fixture with the gacha's sheet, a touch probe under the gacha and a record
/// of the coins the screen below would show; draws come from a queue the test fills.
class GachaLayerTest : public qvtest::ScreenFixture {
protected:
    GachaLayerTest() {
        loadSheets({"select_gacha.plist"});
        GachaLayer::setRandomSource([this] {
            ++_drawsUsed;
            if (_draws.empty()) return 0u;
            const uint32_t value = _draws.front();
            _draws.pop_front();
            return value;
        });
        _harness.runScene(engine::Scene::create());
        _probe = TouchProbe::create();
        _harness.scene()->addChild(_probe, 0);
        engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
            "event_custom_update_coins", [this](engine::EventCustom*) {
                // What the screen below would show after refreshing.
                _coinsSeenBelow.push_back(GameManager::getInstance()->getTotalCoin());
            });
    }
    ~GachaLayerTest() override { GachaLayer::setRandomSource({}); }

    /// Opens the gacha as the title does: centred on the visible size, over the screen.
    GachaLayer* open() {
        GachaLayer* gacha = GachaLayer::create();
        if (!gacha) return nullptr;
        const engine::Size visible = _harness.director().getVisibleSize();
        gacha->setPosition(Vec2{visible.width / 2, visible.height / 2});
        _harness.scene()->addChild(gacha, kOverlayZ, kOverlayZ);
        _harness.advanceFrames(1);
        return gacha;
    }

    static void own(std::initializer_list<int> balls) {
        for (int ball : balls) GameManager::getInstance()->setUnlockCharacter(ball, true);
    }
    static void ownRange(int first, int last) {
        for (int ball = first; ball <= last; ++ball)
            GameManager::getInstance()->setUnlockCharacter(ball, true);
    }

    engine::Node* child(int tag) const { return _gacha->getChildByTag(tag); }
    engine::Sprite* sprite(int tag) const { return dynamic_cast<engine::Sprite*>(child(tag)); }
    bool shows(int tag, const std::string& frame) const {
        return sprite(tag)->isFrameDisplayed(
            engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame));
    }
    Vec2 worldCentre(int tag) const {
        const engine::Rect box = child(tag)->getBoundingBox();
        return _gacha->convertToWorldSpace(Vec2{box.getMidX(), box.getMidY()});
    }
    Vec2 buttonAt(int menuTag) const {
        return _gacha->convertToWorldSpace(child(menuTag)->getPosition());
    }

    /// A tap on the machine; afterwards one frame of the draw has passed.
    void tapMachine() {
        _harness.tap(worldCentre(G::kTagBody));
        _framesSinceTap = 1;
    }
    void advanceToSecondsSinceTap(double seconds) {
        const int target = static_cast<int>(std::lround(seconds * 60.0));
        ASSERT_GE(target, _framesSinceTap);
        _harness.advanceFrames(target - _framesSinceTap);
        _framesSinceTap = target;
    }
    /// Whether `prompt` blinks: it shows and hides within one blink of 1.25 s.
    bool blinks(engine::Node* prompt) {
        bool seenShown = false;
        bool seenHidden = false;
        for (int frame = 0; frame < 76; ++frame) {
            _harness.advanceFrames(1);
            (prompt->isVisible() ? seenShown : seenHidden) = true;
        }
        return seenShown && seenHidden && prompt->getNumberOfRunningActions() == 1;
    }
    std::deque<uint32_t> _draws;
    int _drawsUsed = 0;
    TouchProbe* _probe = nullptr;
    GachaLayer* _gacha = nullptr;
    std::vector<int> _coinsSeenBelow;
    int _framesSinceTap = 0;
};

using Effects = std::vector<std::string>;

// The sheet's frames at content scale 2 in points: back button 84 x 40, plate 130 x 70,
// body 160 x 200, handle 44 x 44, prompt 36 x 44, ball 72 x 72, halves 50 x 100, close
// button 100 x 42.
TEST_F(GachaLayerTest, BuildsTheMachineOnTheVisibleSizeAndTellsTheHost) {
    GameManager::getInstance()->setTotalCoins(57);
    _gacha = open();
    ASSERT_NE(_gacha, nullptr);
    EXPECT_EQ(_host.calls(), std::vector<std::string>{"onSceneEnter(6)"});

    EXPECT_EQ(_gacha->getContentSize(), (engine::Size{568, 320}));
    expectAt(child(G::kTagBackground), {284, 160}, "background");
    expectAt(child(G::kTagBackMenu), {63, 290}, "back button");
    expectAt(child(G::kTagPricePlate), {457.5f, 275}, "price plate");
    expectAt(child(G::kTagBody), {284, 176}, "body");
    expectAt(child(G::kTagHandle), {284, 176 - 0.765f * 44}, "handle");
    expectAt(child(G::kTagPrompt), {204 - 3 * 36, 176}, "tap prompt");
    expectAt(child(G::kTagGlow), {284, 176}, "glow");
    expectAt(child(G::kTagBall), {284, 176}, "ball");
    expectAt(child(G::kTagHalfA), {284, 140 - 50}, "half A");
    expectAt(child(G::kTagHalfB), {284, 140 - 50}, "half B");
    EXPECT_EQ(child(G::kTagHalfA)->getAnchorPoint(), (Vec2{1, 0}));
    EXPECT_EQ(child(G::kTagHalfB)->getAnchorPoint(), (Vec2{0, 0}));
    expectAt(child(G::kTagCaption), {284, 290}, "caption");
    expectAt(child(G::kTagCloseMenu), {568 - 65, 50 + 0.65f * 42}, "close button");
    for (int tag = 0; tag <= G::kTagCloseMenu; ++tag) {
        if (tag == 1) continue;
        ASSERT_NE(child(tag), nullptr) << "tag " << tag;
        EXPECT_EQ(child(tag)->getLocalZOrder(), tag) << "tags equal z-orders";
    }

    const auto* price =
        dynamic_cast<const engine::Label*>(child(G::kTagPricePlate)->getChildren().at(0));
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(price->getString(), "20");
    EXPECT_FLOAT_EQ(price->getFontSize(), 13);
    EXPECT_EQ(price->getTextColor(), kDarkText);
    EXPECT_EQ(price->getAnchorPoint(), (Vec2{0, 0.5f}));
    expectAt(price, {0.38f * 130, 0.25f * 70}, "price");

    engine::Label* coins = _gacha->getcoinLabel();
    ASSERT_EQ(coins, child(G::kTagCoinLabel));
    EXPECT_EQ(coins->getString(), "57");
    EXPECT_EQ(coins->getTextColor(), kDarkText);
    EXPECT_EQ(coins->getAnchorPoint(), (Vec2{1, 0.5f}));
    expectAt(coins, {522.5f - 10, 275 + coins->getBoundingBox().size.height}, "coin total");

    for (int tag : {G::kTagBackground, G::kTagBackMenu, G::kTagPricePlate, G::kTagCoinLabel,
                    G::kTagBody, G::kTagHandle})
        EXPECT_TRUE(child(tag)->isVisible()) << "tag " << tag;
    EXPECT_TRUE(blinks(child(G::kTagPrompt))) << "57 coins pay for a draw";
    for (int tag : {G::kTagVeil, G::kTagGlow, G::kTagBall, G::kTagHalfA, G::kTagHalfB,
                    G::kTagCaption, G::kTagCloseMenu})
        EXPECT_FALSE(child(tag)->isVisible()) << "tag " << tag;
    EXPECT_TRUE(_gacha->gettapEnabled());

    // A tap anywhere, on the machine or beside it, stays with the gacha.
    _harness.tap({20, 20});
    _harness.tap(worldCentre(G::kTagBackground));
    EXPECT_EQ(_probe->touches, 0);
}

TEST_F(GachaLayerTest, ButtonsPlateAndCoinTextFollowTheDeviceShape) {
    useFrame(1024, 768);  // visible 426.67 x 320, device scale 0.7512
    const float scale = GameManager::getInstance()->getLandscapeDeviceScale();
    ASSERT_NEAR(scale, 0.7512f, 0.0005f);
    _gacha = open();
    ASSERT_NE(_gacha, nullptr);
    const float width = _harness.director().getVisibleSize().width;

    const engine::Node* backItem = child(G::kTagBackMenu)->getChildren().at(0);
    EXPECT_FLOAT_EQ(backItem->getScale(), scale);
    expectAt(child(G::kTagBackMenu), {0.75f * 84 * scale, 320 - 0.75f * 40 * scale}, "back");
    EXPECT_FLOAT_EQ(child(G::kTagPricePlate)->getScale(), scale);
    expectAt(child(G::kTagPricePlate),
             {width - 0.85f * 130 * scale, 320 - 0.75f * 40 * scale + 20 * scale - 35 * scale},
             "plate");
    EXPECT_NEAR(_gacha->getcoinLabel()->getFontSize(), 15 * scale, 1e-4f);
    EXPECT_FLOAT_EQ(child(G::kTagCloseMenu)->getChildren().at(0)->getScale(), scale);
    expectAt(child(G::kTagBody), {width / 2, 176}, "body");
}

TEST_F(GachaLayerTest, NineteenCoinsHideThePromptAndBuyNothing) {
    GameManager::getInstance()->setTotalCoins(19);
    _gacha = open();
    ASSERT_NE(_gacha, nullptr);
    EXPECT_FALSE(child(G::kTagPrompt)->isVisible());
    EXPECT_EQ(child(G::kTagPrompt)->getNumberOfRunningActions(), 0u);
    takeEffects();

    tapMachine();
    _harness.advanceSeconds(1);
    EXPECT_EQ(GameManager::getInstance()->getTotalCoin(), 19);
    EXPECT_EQ(_gacha->getcoinLabel()->getString(), "19");
    EXPECT_EQ(_settings.storedInt("total_quindlevarsol_coins", -1), 19);
    EXPECT_EQ(GameManager::getInstance()->getCurrentCharacter(), 1);
    EXPECT_TRUE(_gacha->gettapEnabled());
    EXPECT_EQ(takeEffects(), Effects{});
    EXPECT_EQ(_drawsUsed, 0);
}

TEST_F(GachaLayerTest, TapsBesideTheMachineBuyNothing) {
    GameManager::getInstance()->setTotalCoins(100);
    _gacha = open();
    ASSERT_NE(_gacha, nullptr);
    EXPECT_TRUE(blinks(child(G::kTagPrompt)));

    const engine::Rect body = child(G::kTagBody)->getBoundingBox();  // 204..364 x 76..276
    for (Vec2 p : {Vec2{body.getMinX() - 2, body.getMidY()}, Vec2{body.getMaxX() + 2, 150},
                   Vec2{284, body.getMaxY() + 2}, Vec2{284, body.getMinY() - 2}}) {
        _gacha->checkTapOnBox(_gacha->convertToWorldSpace(p));
        EXPECT_EQ(GameManager::getInstance()->getTotalCoin(), 100) << p.x << "," << p.y;
    }
    EXPECT_TRUE(_gacha->gettapEnabled());
    EXPECT_EQ(_drawsUsed, 0);
}

// The whole scripted draw, checked between its steps (seconds from the tap).
TEST_F(GachaLayerTest, ADrawPaysStoresThePrizeAndPlaysTheRevealOnSchedule) {
    GameManager::getInstance()->setTotalCoins(40);
    own({2, 3});
    _draws = {7, 9};  // locked ordinary balls 4..9: index 9 mod 6 = 3, ball 7
    qvtest::LogCapture log;
    _gacha = open();
    ASSERT_NE(_gacha, nullptr);
    takeEffects();

    tapMachine();
    EXPECT_EQ(_drawsUsed, 2);
    EXPECT_EQ(GameManager::getInstance()->getTotalCoin(), 20);
    EXPECT_EQ(_gacha->getcoinLabel()->getString(), "20");
    // Stored before any animation plays.
    EXPECT_EQ(_settings.storedInt("total_quindlevarsol_coins", -1), 20);
    EXPECT_TRUE(_settings.storedBool("is_unlock_character_7", false));
    EXPECT_EQ(_settings.storedInt("current_character", -1), 7);
    EXPECT_FALSE(_gacha->gettapEnabled());
    EXPECT_FALSE(child(G::kTagPrompt)->isVisible());
    EXPECT_TRUE(shows(G::kTagBall, "gacha_ball_7.png"));
    EXPECT_TRUE(shows(G::kTagHalfA, "gacha_hit_1.png"));
    for (int tag : {G::kTagHalfA, G::kTagHalfB}) {
        expectAt(child(tag), {284, 176}, "half at the body's centre");
        EXPECT_FLOAT_EQ(child(tag)->getScale(), 0.25f);
        EXPECT_FALSE(child(tag)->isVisible());
    }
    EXPECT_EQ(takeEffects(), Effects{"SE_GachaTurn.mp3"});

    advanceToSecondsSinceTap(0.4);
    EXPECT_FLOAT_EQ(child(G::kTagHandle)->getRotation(), 90) << "turned in 0.25 s";
    EXPECT_EQ(takeEffects(), Effects{});
    advanceToSecondsSinceTap(0.6);
    EXPECT_EQ(takeEffects(), Effects{"SE_GachaRoll.mp3"});
    EXPECT_TRUE(shows(G::kTagBody, "gacha_body_1.png"));
    advanceToSecondsSinceTap(0.72);
    EXPECT_TRUE(shows(G::kTagBody, "gacha_body_2.png"));
    advanceToSecondsSinceTap(1.8);
    EXPECT_TRUE(shows(G::kTagBody, "gacha_body_3.png")) << "the body keeps the last frame";
    EXPECT_FLOAT_EQ(child(G::kTagHalfA)->getScale(), 0.25f);

    // Drop from 1.85: scale 0.2 at once, shown from 2.4125, landed by 2.6.
    const float dropY = 176 - 2.69f * 25;
    advanceToSecondsSinceTap(2.3);
    for (int tag : {G::kTagHalfA, G::kTagHalfB}) {
        EXPECT_FLOAT_EQ(child(tag)->getScale(), 0.2f);
        EXPECT_FALSE(child(tag)->isVisible());
        EXPECT_LT(child(tag)->getPositionY(), 176);
    }
    advanceToSecondsSinceTap(2.5);
    EXPECT_TRUE(child(G::kTagHalfA)->isVisible());
    EXPECT_TRUE(child(G::kTagHalfB)->isVisible());
    advanceToSecondsSinceTap(2.7);
    expectAt(child(G::kTagHalfA), {284, dropY}, "half A dropped");
    expectAt(child(G::kTagHalfB), {284, dropY}, "half B dropped");

    // Rise from 2.75 to 3.5: full size, up to half a height below the body's centre.
    advanceToSecondsSinceTap(3.6);
    for (int tag : {G::kTagHalfA, G::kTagHalfB}) {
        EXPECT_FLOAT_EQ(child(tag)->getScale(), 1.0f);
        expectAt(child(tag), {284, 126}, "risen");
    }
    // Shake from 3.65 to 4.7, ending where it began.
    advanceToSecondsSinceTap(3.7);
    EXPECT_NE(child(G::kTagHalfA)->getPosition(), (Vec2{284, 126})) << "shaking";
    advanceToSecondsSinceTap(4.8);
    expectAt(child(G::kTagHalfA), {284, 126}, "after the shake");
    EXPECT_FALSE(child(G::kTagBall)->isVisible());

    // Open at 4.9: the ball shows, the halves turn apart over 0.15 s.
    advanceToSecondsSinceTap(5.0);
    EXPECT_TRUE(child(G::kTagBall)->isVisible());
    EXPECT_FALSE(child(G::kTagVeil)->isVisible());
    EXPECT_EQ(takeEffects(), Effects{});

    // Reveal at 5.05.
    advanceToSecondsSinceTap(5.2);
    EXPECT_EQ(takeEffects(), Effects{"SE_Item.mp3"});
    EXPECT_FLOAT_EQ(child(G::kTagHalfA)->getRotation(), -45);
    EXPECT_FLOAT_EQ(child(G::kTagHalfB)->getRotation(), 45);
    expectAt(child(G::kTagHalfA), {284 - 15, 126 - 0.35f * 72}, "half A open");
    expectAt(child(G::kTagHalfB), {284 + 15, 126 - 0.35f * 72}, "half B open");
    for (int tag : {G::kTagVeil, G::kTagGlow, G::kTagCaption, G::kTagCloseMenu})
        EXPECT_TRUE(child(tag)->isVisible()) << "tag " << tag;
    const float glowAngle = child(G::kTagGlow)->getRotation();
    advanceToSecondsSinceTap(6.7);
    EXPECT_NEAR(child(G::kTagGlow)->getRotation() - glowAngle, 1.5f * 60, 0.05f)
        << "the glow turns 360 degrees per 6 s";
    EXPECT_FALSE(_gacha->gettapEnabled());

    // Closing the reveal: back to the ready machine, 20 coins left so the prompt blinks.
    _harness.tap(buttonAt(G::kTagCloseMenu));
    EXPECT_EQ(takeEffects(), Effects{"SE_Button.mp3"});
    EXPECT_TRUE(_gacha->gettapEnabled());
    EXPECT_FLOAT_EQ(child(G::kTagHandle)->getRotation(), 0);
    for (int tag : {G::kTagHalfA, G::kTagHalfB}) {
        expectAt(child(tag), {284, 176}, "half back at the centre");
        EXPECT_FLOAT_EQ(child(tag)->getScale(), 0.25f);
        EXPECT_FLOAT_EQ(child(tag)->getRotation(), 0);
        EXPECT_EQ(child(tag)->getNumberOfRunningActions(), 0u);
    }
    for (int tag : {G::kTagVeil, G::kTagGlow, G::kTagBall, G::kTagHalfA, G::kTagHalfB,
                    G::kTagCaption, G::kTagCloseMenu})
        EXPECT_FALSE(child(tag)->isVisible()) << "tag " << tag;
    EXPECT_EQ(child(G::kTagGlow)->getNumberOfRunningActions(), 0u);
    EXPECT_TRUE(blinks(child(G::kTagPrompt)));
    EXPECT_TRUE(_coinsSeenBelow.empty()) << "the screen below hears of the coins on leaving";
    EXPECT_EQ(_probe->touches, 0);
    EXPECT_EQ(log.problemCount(), 0u) << "every frame, font and step was found";
}

// Which ball a draw wins, given what is owned and the two draws. Checked both through the
// choice alone and through a real tap (prize stored, half A's frame).
TEST_F(GachaLayerTest, OrdinaryBallsComeFirstThenRareOnesThenDuplicates) {
    struct Case {
        const char* what;
        std::set<int> owned;
        std::deque<uint32_t> draws;
        int expected;
        int drawsUsed;
    };
    const std::set<int> ordinary{2, 3, 4, 5, 6, 7, 8, 9};
    std::set<int> allButTen = ordinary;
    allButTen.insert({11, 12});
    std::set<int> everything = ordinary;
    everything.insert({10, 11, 12});
    const std::vector<Case> cases = {
        {"fresh: first locked ordinary", {}, {10, 0}, 2, 2},
        {"fresh: index wraps over the 8 ordinary", {}, {0, 8 * 5 + 7}, 9, 2},
        {"one ordinary left", {2, 3, 4, 5, 6, 7, 8}, {3, 123456789}, 9, 2},
        {"ordinary owned: rare by index", ordinary, {0, 4}, 11, 2},
        {"only ten locked, whatever the draws", allButTen, {0xffffffffu, 0xfffffffeu}, 10, 2},
        {"all owned: the uniform draw stands", everything, {0xffffffffu}, 0xffffffffu % 11 + 2, 1},
        {"all owned: lowest draw", everything, {11}, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int ball = 2; ball <= 12; ++ball)
            GameManager::getInstance()->setUnlockCharacter(ball, c.owned.count(ball) > 0);
        _draws = c.draws;
        _drawsUsed = 0;
        EXPECT_EQ(GachaLayer::chooseCharacter(), c.expected);
        EXPECT_EQ(_drawsUsed, c.drawsUsed);
    }

    // The rare case through the screen: ten won, its capsule is the rare one.
    for (int ball = 2; ball <= 12; ++ball)
        GameManager::getInstance()->setUnlockCharacter(ball, allButTen.count(ball) > 0);
    GameManager::getInstance()->setTotalCoins(20);
    _gacha = open();
    ASSERT_NE(_gacha, nullptr);
    _draws = {3, 99};
    tapMachine();
    EXPECT_TRUE(_settings.storedBool("is_unlock_character_10", false));
    EXPECT_EQ(_settings.storedInt("current_character", -1), 10);
    EXPECT_TRUE(shows(G::kTagHalfA, "gacha_hit_2.png"));
    EXPECT_TRUE(shows(G::kTagHalfB, "gacha_hit_3.png"));
    EXPECT_TRUE(shows(G::kTagBall, "gacha_ball_10.png"));
    EXPECT_EQ(GameManager::getInstance()->getTotalCoin(), 0);
    EXPECT_FALSE(child(G::kTagPrompt)->isVisible());

    // Twenty coins were the last: after the reveal the prompt stays hidden, no second draw.
    advanceToSecondsSinceTap(5.5);
    _harness.tap(buttonAt(G::kTagCloseMenu));
    EXPECT_TRUE(_gacha->gettapEnabled());
    EXPECT_FALSE(child(G::kTagPrompt)->isVisible());
    EXPECT_EQ(child(G::kTagPrompt)->getNumberOfRunningActions(), 0u);
    tapMachine();
    EXPECT_TRUE(_gacha->gettapEnabled());
    EXPECT_EQ(GameManager::getInstance()->getTotalCoin(), 0);
}

TEST_F(GachaLayerTest, WithEverythingOwnedADrawStillCostsAndSelectsTheDuplicate) {
    ownRange(2, 12);
    GameManager::getInstance()->setTotalCoins(25);
    GameManager::getInstance()->setCurrentCharacter(3);
    _gacha = open();
    ASSERT_NE(_gacha, nullptr);
    _draws = {11 * 4 + 10};  // ball 12
    tapMachine();
    EXPECT_EQ(_drawsUsed, 1);
    EXPECT_EQ(GameManager::getInstance()->getTotalCoin(), 5);
    EXPECT_EQ(_settings.storedInt("current_character", -1), 12);
    EXPECT_TRUE(shows(G::kTagHalfA, "gacha_hit_2.png"));
    EXPECT_FALSE(_gacha->gettapEnabled());
}

// Back and the machine are ignored from the draw until the reveal is closed; leaving sends
// the coin event once, with the coins already paid, and removes the layer.
TEST_F(GachaLayerTest, BackLeavesOnlyWhenReadyAndTellsTheScreenBelowThen) {
    GameManager::getInstance()->setTotalCoins(60);
    _gacha = open();
    ASSERT_NE(_gacha, nullptr);
    _gacha->retain();  // kept past its removal to look at it
    tapMachine();
    takeEffects();

    for (double at : {1.0, 3.0, 5.5}) {  // roll, shake, reveal
        advanceToSecondsSinceTap(at);
        _harness.tap(buttonAt(G::kTagBackMenu));
        _gacha->checkTapOnBox(worldCentre(G::kTagBody));
        EXPECT_EQ(_gacha->getParent(), _harness.scene()) << at << " s";
        EXPECT_EQ(GameManager::getInstance()->getTotalCoin(), 40) << at << " s";
    }
    EXPECT_EQ(takeEffects(), (Effects{"SE_GachaRoll.mp3", "SE_Item.mp3"}))
        << "ignored presses make no sound";
    EXPECT_TRUE(_coinsSeenBelow.empty());

    _harness.tap(buttonAt(G::kTagCloseMenu));
    takeEffects();
    auto* backItem = dynamic_cast<engine::MenuItem*>(child(G::kTagBackMenu)->getChildren().at(0));
    ASSERT_NE(backItem, nullptr);
    _harness.touchDown(buttonAt(G::kTagBackMenu));
    _harness.advanceFrames(1);
    _harness.touchUp(buttonAt(G::kTagBackMenu));
    _harness.advanceFrames(1);
    EXPECT_EQ(_coinsSeenBelow, std::vector<int>{40});
    EXPECT_EQ(takeEffects(), Effects{"SE_Button.mp3"});
    EXPECT_FALSE(backItem->isEnabled()) << "the pressed button is disabled";
    EXPECT_EQ(_gacha->getParent(), nullptr);
    EXPECT_EQ(_harness.scene()->getChildByTag(kOverlayZ), nullptr);

    _harness.tap({100, 100});
    EXPECT_EQ(_probe->touches, 1) << "touches reach the screen below again";
    _gacha->release();
}

// A picture the sheet lacks is named once and left out; the rest of the machine works: a
// draw runs to its reveal (when there is a machine to tap) and the screen still closes.
TEST_F(GachaLayerTest, AMissingPictureIsNamedOnceAndLeftOut) {
    struct Case {
        const char* frame;
        int tag;  // the element left out
    };
    const Case cases[] = {
        {"gacha_back.png", G::kTagBackground},   {"gacha_text_2.png", G::kTagPricePlate},
        {"gacha_handle.png", G::kTagHandle},     {"gacha_text_1.png", G::kTagPrompt},
        {"gacha_effect.png", G::kTagGlow},       {"gacha_ball_1.png", G::kTagBall},
        {"gacha_hit_3.png", G::kTagHalfB},       {"gacha_text_3.png", G::kTagCaption},
        {"gacha_body_1.png", G::kTagBody},       {"gacha_btn_close.png", G::kTagCloseMenu},
        {"gacha_btn_back.png", G::kTagBackMenu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        ASSERT_TRUE(qvtest::loadSheetWithout("select_gacha.plist", c.frame));
        GameManager::getInstance()->setTotalCoins(40);
        qvtest::LogCapture log;
        _gacha = open();
        ASSERT_NE(_gacha, nullptr);
        const engine::RefPtr<GachaLayer> keep(_gacha);  // to see it gone after closing
        EXPECT_EQ(log.problemCount(), 1u);
        EXPECT_TRUE(log.contains(c.frame));
        EXPECT_EQ(child(c.tag), nullptr);
        ASSERT_NE(child(G::kTagCoinLabel), nullptr);
        if (child(G::kTagBody)) {
            tapMachine();
            advanceToSecondsSinceTap(5.5);
            EXPECT_EQ(GameManager::getInstance()->getTotalCoin(), 20) << "one draw paid";
            if (engine::Node* close = child(G::kTagCloseMenu)) {
                EXPECT_TRUE(close->isVisible()) << "revealed";
                _harness.tap(buttonAt(G::kTagCloseMenu));
            } else {
                _harness.tap({100, 100});  // a tap anywhere closes the reveal
            }
            EXPECT_TRUE(_gacha->gettapEnabled()) << "ready for the next draw";
        }
        // Without the back button, a tap off the machine leaves.
        _harness.tap(child(G::kTagBackMenu) ? buttonAt(G::kTagBackMenu) : Vec2{20, 20});
        _harness.advanceFrames(1);
        EXPECT_EQ(_gacha->getParent(), nullptr) << "closed";
    }
}

// Without the back button's picture a tap off the machine leaves, but only when the back
// button would: not during a draw, and a tap on the machine still draws.
TEST_F(GachaLayerTest, WithoutItsBackPictureATapOffTheMachineLeavesWhenReady) {
    ASSERT_TRUE(qvtest::loadSheetWithout("select_gacha.plist", "gacha_btn_back.png"));
    GameManager::getInstance()->setTotalCoins(20);
    _gacha = open();
    ASSERT_NE(_gacha, nullptr);
    const engine::RefPtr<GachaLayer> keep(_gacha);
    const Vec2 offTheMachine{20, 20};

    tapMachine();
    for (double at : {1.0, 5.5}) {
        advanceToSecondsSinceTap(at);
        _harness.tap(offTheMachine);
        EXPECT_EQ(_gacha->getParent(), _harness.scene()) << at << " s";
    }
    _harness.tap(buttonAt(G::kTagCloseMenu));
    EXPECT_TRUE(_gacha->gettapEnabled());
    EXPECT_TRUE(_coinsSeenBelow.empty());

    _harness.tap(worldCentre(G::kTagBody));  // no coins left: nothing happens
    EXPECT_EQ(_gacha->getParent(), _harness.scene());
    _harness.tap(offTheMachine);
    _harness.advanceFrames(1);
    EXPECT_EQ(_gacha->getParent(), nullptr);
    EXPECT_EQ(_coinsSeenBelow, std::vector<int>{0});
    EXPECT_EQ(_probe->touches, 0);
}

// The reveal's caption is centred and the back button and the coin plate keep to the
// corners: at every common shape none of them meets another, and where they fit as laid
// out (16 : 9 and wider) the caption keeps its size.
TEST_F(GachaLayerTest, TheRevealCaptionClearsTheHeaderAtEveryShape) {
    const struct {
        engine::Size frame;
        bool fitsAsLaidOut;
    } cases[] = {
        {{1136, 640}, true},   {{1920, 1080}, true}, {{2340, 1080}, true},  {{2436, 1125}, true},
        {{2048, 1536}, false}, {{1024, 768}, false}, {{2160, 1440}, false}, {{1280, 800}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame.width << " x " << c.frame.height);
        useFrame(c.frame.width, c.frame.height);
        GameManager::getInstance()->setTotalCoins(99999);  // the widest coin text of a session
        _gacha = open();
        ASSERT_NE(_gacha, nullptr);
        const engine::Size v = visible();

        const engine::Node& back = qvtest::must(child(G::kTagBackMenu));
        const engine::Rect backBox = qvtest::buttonBoxOf(back);
        const engine::Node& caption = qvtest::must(child(G::kTagCaption));
        const engine::Rect captionBox = caption.getBoundingBox();
        expectAt(&caption, {v.width / 2, back.getPositionY()}, "caption");
        for (const engine::Rect& other : {backBox, child(G::kTagPricePlate)->getBoundingBox(),
                                          child(G::kTagCoinLabel)->getBoundingBox()}) {
            EXPECT_FALSE(captionBox.intersectsRect(other))
                << "caption x " << captionBox.getMinX() << ".." << captionBox.getMaxX()
                << " meets x " << other.getMinX() << ".." << other.getMaxX();
        }
        if (c.fitsAsLaidOut)
            EXPECT_FLOAT_EQ(caption.getScale(), 1.0f);
        else
            EXPECT_LT(caption.getScale(), 1.0f);
        _gacha->removeFromParent();
    }
}

// The tap prompt stands three of its widths left of the machine. On squarer screens that
// point lies past the left edge: there the prompt keeps whole on the screen, still clear of
// the machine; where it fits, it stays where it was laid out.
TEST_F(GachaLayerTest, TheTapPromptStaysWholeOnScreenAtEveryShape) {
    const struct {
        engine::Size frame;
        bool fitsAsLaidOut;
    } cases[] = {
        {{1136, 640}, true},   {{2436, 1125}, true},  {{1024, 768}, true},   {{1280, 800}, true},
        {{2208, 1768}, false}, {{1280, 1024}, false}, {{1440, 1440}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame.width << " x " << c.frame.height);
        useFrame(c.frame.width, c.frame.height);
        GameManager::getInstance()->setTotalCoins(20);
        _gacha = open();
        ASSERT_NE(_gacha, nullptr);
        const engine::Size v = visible();

        const engine::Node& prompt = qvtest::must(child(G::kTagPrompt));
        const engine::Rect promptBox = prompt.getBoundingBox();
        const engine::Rect bodyBox = qvtest::must(child(G::kTagBody)).getBoundingBox();
        EXPECT_GE(promptBox.getMinX(), 0.0f);
        EXPECT_LE(promptBox.getMaxX(), v.width);
        EXPECT_LT(promptBox.getMaxX(), bodyBox.getMinX()) << "clear of the machine";
        EXPECT_FLOAT_EQ(prompt.getPositionY(), bodyBox.getMidY());
        const float laidOutX = bodyBox.getMinX() - 3.0f * promptBox.size.width;
        EXPECT_EQ(std::fabs(prompt.getPositionX() - laidOutX) < 1e-3f, c.fitsAsLaidOut)
            << "prompt x " << prompt.getPositionX() << ", laid out " << laidOutX;
        _gacha->removeFromParent();
    }
}

}  // namespace
