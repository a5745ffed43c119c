/*
 * Drives the ball selection screen through a test harness and checks its layout, taps, closing and
 * behaviour when pictures are missing. The fixture loads the sheets and runs a scene holding a
 * touch probe; each test then sets game state or removes frames, and only afterwards opens the
 * screen, because the screen reads both while it is being built. Checks look nodes up by tag path,
 * tap at world points worked out from their boxes, and read the results from the game manager,
 * recorded audio calls, log capture and probe. Parameterised fixtures repeat the checks for other
 * frame shapes and for out-of-range stored balls.
 */
#include "Scenes/SelectCharacter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "Utils/GameManager.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/sprite/Sprite.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"
#include "tests/game/support/NodeChecks.h"
#include "tests/game/support/ScreenFixture.h"
#include "tests/game/support/TestFrames.h"
#include "tests/game/support/TouchProbe.h"
#include "tests/support/LogCapture.h"

namespace {

using engine::MenuItemSprite;
using engine::Vec2;

// Serves as both z-order and tag of the opened screen, so every lookup path below starts with it.
constexpr int kOverlayTag = SelectCharacter::kTitleOverlayZOrder;
// Sizes of the sheet's pictures, in points.
constexpr float kCellSide = 72;
// At scale 1 these give the back menu's expected place: 0.75 * 84 = 63 across, and 320 - 0.65 * 40
// = 294 up.
constexpr float kBackWidth = 84;
constexpr float kBackHeight = 40;

using qvtest::TouchProbe;

/// The screens' fixture on a frame of the test's choosing, with the game's sheets as
/// start-up loads them; the screen is opened over a touch probe as the title opens it.
class SelectCharacterTest : public qvtest::ScreenFixture {
protected:
    // The frame is set before anything is loaded or created, so layout is computed for that shape.
    // The default gives a visible area of 568 x 320 points, which the fixed coordinates in the
    // unparameterised tests rely on.
    explicit SelectCharacterTest(engine::Size frame = {1136, 640}) {
        useFrame(frame.width, frame.height);
        // The result is kept instead of asserted here, because GoogleTest's ASSERT macros cannot
        // be used in a constructor. Tests that need the full sheets assert it first.
        _sheetsLoaded = loadSheets({"main_gameimage.plist", "select_gacha.plist"});
        _scene = engine::Scene::create();
        _probe = TouchProbe::create();
        // The probe lies under the overlay, so its count rises only when a touch gets past the
        // screen.
        _scene->addChild(_probe, 0);
        _harness.runScene(_scene);
        _harness.advanceFrames(1);
    }

    /// Creates the screen and adds it, centred, over the scene.
    SelectCharacter* open() {
        // Returns null when creation fails, which callers assert on. The scene owns the result
        // once it is added: the pointer must not be used after removal unless the test retained
        // it.
        SelectCharacter* screen = SelectCharacter::create();
        if (!screen) return nullptr;
        const engine::Size visible = _harness.director().getVisibleSize();
        // With the anchor in the middle, a 568 x 320 screen placed at (284, 160) has its lower
        // left corner at the world origin, so positions inside it equal world points.
        screen->setPosition(visible.width / 2, visible.height / 2);
        _scene->addChild(screen, kOverlayTag, kOverlayTag);
        return screen;
    }
    // Finds a ball's cell by its id, which is its tag in the grid menu. Gives null when the
    // overlay, grid or cell is absent, or when the node is not a sprite item.
    MenuItemSprite* cell(int id) const {
        return dynamic_cast<MenuItemSprite*>(
            _harness.find({kOverlayTag, SelectCharacter::kTagGridMenu, id}));
    }
    engine::Node* backButton() const {
        auto* menu = _harness.find({kOverlayTag, SelectCharacter::kTagBackMenu});
        // An existing but empty back menu also gives null, which is how the tests recognise a
        // screen built without its back picture.
        return menu && !menu->getChildren().empty() ? menu->getChildren().front() : nullptr;
    }
    /// The world point in the middle of a node's box (the screen's space is the world's).
    Vec2 centreOf(const engine::Node* node) const {
        // The bounding box is in the parent's space, so it is the parent, not the node, that
        // converts the point to world space.
        const engine::Rect box = node->getBoundingBox();
        return node->getParent()->convertToWorldSpace({box.getMidX(), box.getMidY()});
    }
    // Counts only plays of the button effect with no loop and neutral pitch, pan and gain. A play
    // with other settings would be left out and show up as a count that is too low.
    int buttonSounds() const {
        return static_cast<int>(std::count_if(
            _audioBackend->calls().begin(), _audioBackend->calls().end(),
            [](const engine::AudioCall& call) {
                return call.name == "playEffect" && call.file == "SE_Button.mp3" && !call.loop &&
                       call.pitch == 1.0f && call.pan == 0.0f && call.gain == 1.0f;
            }));
    }
    // Needs an open screen that has a marker. The test with missing art asks the screen for its
    // marker instead, since there it is null.
    Vec2 markerPosition() const {
        return _harness.find({kOverlayTag, SelectCharacter::kTagChoiceMarker})->getPosition();
    }
    // The y axis points up, so the bottom edge is the box's minimum y. The result is in the node's
    // parent's space, comparable with the marker because the grid menu sits at (0, 0).
    static Vec2 bottomRight(const engine::Node* node) {
        const engine::Rect box = node->getBoundingBox();
        return {box.getMaxX(), box.getMinY()};
    }

    // The scene and probe pointers are borrowed: the fixture neither retains nor releases them.
    bool _sheetsLoaded = false;
    engine::Scene* _scene = nullptr;
    TouchProbe* _probe = nullptr;
};

// Pins the whole layout at scale 1 with plain numbers, so the tests for other shapes can express
// theirs as multiples of it.
TEST_F(SelectCharacterTest, FreshGameShowsBallOneMarkedAndElevenLockedCellsInTwoRows) {
    ASSERT_TRUE(_sheetsLoaded);
    // Capturing starts before the screen is created, since missing frames are reported while it is
    // being built.
    qvtest::LogCapture log;
    SelectCharacter* screen = open();
    ASSERT_NE(screen, nullptr);
    _harness.advanceFrames(1);
    EXPECT_EQ(log.problemCount(), 0u) << "every frame the screen names is in the sheets";
    EXPECT_EQ(_host.calls(), std::vector<std::string>{"onSceneEnter(7)"});

    EXPECT_EQ(screen->getContentSize(), engine::Size(568, 320));
    EXPECT_EQ(screen->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // Every element under its tag, at the z-order equal to it.
    for (int tag = 0; tag <= 4; ++tag) {
        engine::Node* child = screen->getChildByTag(tag);
        ASSERT_NE(child, nullptr) << "tag " << tag;
        EXPECT_EQ(child->getLocalZOrder(), tag);
    }
    EXPECT_EQ(screen->getChildByTag(SelectCharacter::kTagBackground)->getPosition(),
              Vec2(284, 160));
    EXPECT_EQ(screen->getChildByTag(SelectCharacter::kTagBackMenu)->getPosition(), Vec2(63, 294));
    EXPECT_EQ(screen->getChildByTag(SelectCharacter::kTagHeading)->getPosition(), Vec2(284, 294));
    engine::Sprite* marker = screen->getChoiceMarker();
    ASSERT_EQ(marker, screen->getChildByTag(SelectCharacter::kTagChoiceMarker));
    EXPECT_FLOAT_EQ(marker->getRotation(), -30.0f);
    // The marker's position refers to a spot 65% across and 5% up its picture, so that spot, not
    // its middle, lands on the cell's corner.
    EXPECT_EQ(marker->getAnchorPoint(), Vec2(0.65f, 0.05f));
    EXPECT_EQ(screen->getChildByTag(SelectCharacter::kTagGridMenu)->getPosition(), Vec2(0, 0));

    // Six 72-point cells 15 apart, centred; ids 1 to 6 above the middle, 7 to 12 below.
    const float columns[] = {66.5f, 153.5f, 240.5f, 327.5f, 414.5f, 501.5f};
    auto* frames = engine::SpriteFrameCache::getInstance();
    for (int id = 1; id <= 12; ++id) {
        MenuItemSprite* item = cell(id);
        ASSERT_NE(item, nullptr) << "ball " << id;
        // The upper row's bottom edge is one gap above the middle, 160 + 15 = 175, so its centre
        // is 211. The lower row's top edge is at 160, so its centre is 124.
        EXPECT_EQ(item->getPosition(), Vec2(columns[(id - 1) % 6], id <= 6 ? 211.0f : 124.0f))
            << "ball " << id;
        EXPECT_EQ(item->getBoundingBox().size, engine::Size(kCellSide, kCellSide));
        EXPECT_EQ(item->isEnabled(), id == 1) << "ball " << id;
    }
    EXPECT_EQ(screen->getChildByTag(SelectCharacter::kTagGridMenu)->getChildrenCount(), 12u);

    // Ball 1's picture sits in the middle of its cell; a locked cell shows the untinted
    // locked frame.
    MenuItemSprite* first = cell(1);
    engine::Sprite* ball = nullptr;
    // The item's children include its state pictures, so the ball is found as the child that is
    // none of the three.
    for (engine::Node* child : first->getChildren()) {
        if (child != first->getNormalImage() && child != first->getSelectedImage() &&
            child != first->getDisabledImage()) {
            ball = dynamic_cast<engine::Sprite*>(child);
        }
    }
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(first->getChildren().back(), ball) << "drawn over the cell, pressed or not";
    EXPECT_TRUE(ball->isFrameDisplayed(frames->getSpriteFrameByName("main_ball_1.png")));
    EXPECT_EQ(ball->getPosition(), Vec2(kCellSide / 2, kCellSide / 2));
    MenuItemSprite* locked = cell(2);
    ASSERT_NE(locked->getDisabledImage(), nullptr);
    EXPECT_TRUE(locked->getDisabledImage()->isVisible());
    EXPECT_FALSE(locked->getNormalImage()->isVisible());
    EXPECT_EQ(locked->getDisabledImage()->getColor(), engine::Color3B::white());
    EXPECT_TRUE(dynamic_cast<engine::Sprite*>(locked->getDisabledImage())
                    ->isFrameDisplayed(frames->getSpriteFrameByName("select_frame_2.png")));
    // An unlocked cell has exactly one child more than a locked one: the ball picture.
    EXPECT_EQ(locked->getChildrenCount(), first->getChildrenCount() - 1) << "no ball picture";

    // The cell's right edge is 66.5 + 36 = 102.5 and its bottom edge 211 - 36 = 175.
    EXPECT_EQ(markerPosition(), Vec2(102.5f, 175)) << "bottom-right of ball 1's cell";
    EXPECT_EQ(buttonSounds(), 0);
}

// The grid follows the screen's shape: cells, gaps and the back button scale by the frame
// aspect over 1136 x 640, and the grid stays centred on the visible area (where it clears
// the back button; wider shapes below).
class SelectCharacterShapeTest : public SelectCharacterTest,
                                 public ::testing::WithParamInterface<engine::Size> {
protected:
    // GetParam() may be called this early because GoogleTest sets the parameter before it
    // constructs the fixture.
    SelectCharacterShapeTest() : SelectCharacterTest(GetParam()) {}
};

TEST_P(SelectCharacterShapeTest, GridScalesWithTheLandscapeDeviceScale) {
    ASSERT_TRUE(_sheetsLoaded);
    // Ball 12 sits in the last column of the lower row, so the marker check depends on the scaling
    // of both columns and rows. The ball is not unlocked here: the marker follows the current
    // ball, locked or not.
    GameManager::getInstance()->setCurrentCharacter(12);
    SelectCharacter* screen = open();
    ASSERT_NE(screen, nullptr);
    const engine::Size visible = _harness.director().getVisibleSize();
    // Ratio of the frame's aspect to that of 1136 x 640. A 1024 x 768 frame gives 1024 / 1363.2,
    // about 0.751, hence cells of about 54 points; 2220 x 1080 gives about 1.158 and cells of
    // about 83.
    const float k = GetParam().width / (GetParam().height * 1136.0f / 640.0f);
    const float side = kCellSide * k;
    const float gap = 15 * k;
    constexpr float kTolerance = 1e-3f;

    for (int id = 1; id <= 12; ++id) {
        const engine::Rect box = cell(id)->getBoundingBox();
        EXPECT_NEAR(box.size.width, side, kTolerance) << "ball " << id;
        EXPECT_NEAR(box.size.height, side, kTolerance) << "ball " << id;
        // Balls 1 and 7 start a row and have no left neighbour, so they are skipped.
        if (id % 6 != 1) {
            EXPECT_NEAR(box.getMinX() - cell(id - 1)->getBoundingBox().getMaxX(), gap, kTolerance)
                << "gap before ball " << id;
        }
        // The upper row ends one gap above the middle, the lower row starts at it.
        EXPECT_NEAR(box.getMinY(), id <= 6 ? visible.height / 2 + gap : visible.height / 2 - side,
                    kTolerance)
            << "ball " << id;
    }
    // The left margin plus the right edge equals the visible width only when both margins match;
    // at scale 1 that is 30.5 + 537.5 = 568.
    EXPECT_NEAR(cell(1)->getBoundingBox().getMinX() + cell(6)->getBoundingBox().getMaxX(),
                visible.width, kTolerance)
        << "centred";

    engine::Node* back = backButton();
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->getScale(), k);
    const Vec2 backMenu = back->getParent()->getPosition();
    EXPECT_NEAR(backMenu.x, 0.75f * kBackWidth * k, kTolerance);
    EXPECT_NEAR(backMenu.y, visible.height - 0.65f * kBackHeight * k, kTolerance);

    const Vec2 corner = bottomRight(cell(12));
    EXPECT_NEAR(markerPosition().x, corner.x, kTolerance);
    EXPECT_NEAR(markerPosition().y, corner.y, kTolerance);
}

INSTANTIATE_TEST_SUITE_P(FrameShapes, SelectCharacterShapeTest,
                         ::testing::Values(engine::Size(1136, 640), engine::Size(1024, 768),
                                           engine::Size(2220, 1080)),
                         [](const ::testing::TestParamInfo<engine::Size>& shape) {
                             // Test names may hold only letters, digits and underscores. The cast
                             // to int drops the decimal point std::to_string would print for a
                             // float, giving names such as 1136x640.
                             return std::to_string(static_cast<int>(shape.param.width)) + "x" +
                                    std::to_string(static_cast<int>(shape.param.height));
                         });

// On screens wide enough for the scaled cells to reach the back button, the grid moves down
// just enough to clear it; its rows keep their spacing and stay on screen.
class SelectCharacterWideShapeTest : public SelectCharacterTest,
                                     public ::testing::WithParamInterface<engine::Size> {
protected:
    SelectCharacterWideShapeTest() : SelectCharacterTest(GetParam()) {}
};

TEST_P(SelectCharacterWideShapeTest, TheFirstColumnClearsTheBackButton) {
    ASSERT_TRUE(_sheetsLoaded);
    ASSERT_NE(open(), nullptr);
    const engine::Size visible = _harness.director().getVisibleSize();
    const engine::Node* backMenu = _harness.find({kOverlayTag, SelectCharacter::kTagBackMenu});
    ASSERT_NE(backMenu, nullptr);
    const engine::Rect back = qvtest::buttonBoxOf(*backMenu);
    const engine::Rect first = cell(1)->getBoundingBox();
    // At least 4 points must remain between button and cell; the small extra term only absorbs
    // float rounding.
    EXPECT_LE(first.getMaxY(), back.getMinY() - 4.0f + 1e-3f) << "below the button";
    EXPECT_GE(cell(7)->getBoundingBox().getMinY(), 0.0f) << "the lower row on screen";
    const float k = GetParam().width / (GetParam().height * 1136.0f / 640.0f);
    // Shifting just the upper row would clear the button too, but would shrink this gap, so both
    // rows must move together.
    EXPECT_NEAR(first.getMinY() - cell(7)->getBoundingBox().getMaxY(), 15 * k, 1e-3f)
        << "the rows keep their gap";
    // The right side is the upper row's centre without any shift, 160 + 15 + 36 = 211 at scale 1.
    // Being strictly below it proves that the grid really moved for these shapes.
    EXPECT_LT(cell(1)->getBoundingBox().getMidY(), visible.height / 2 + 15 * k + kCellSide * k / 2)
        << "moved down from the middle";
}

INSTANTIATE_TEST_SUITE_P(WideShapes, SelectCharacterWideShapeTest,
                         ::testing::Values(engine::Size(2560, 1200), engine::Size(2436, 1125),
                                           engine::Size(2560, 1080)),
                         [](const ::testing::TestParamInfo<engine::Size>& shape) {
                             return std::to_string(static_cast<int>(shape.param.width)) + "x" +
                                    std::to_string(static_cast<int>(shape.param.height));
                         });

TEST_F(SelectCharacterTest, TappingAnUnlockedCellChoosesItAndLockedCellsIgnoreTaps) {
    ASSERT_TRUE(_sheetsLoaded);
    GameManager* game = GameManager::getInstance();
    // Unlocking comes before open(), because cells take their locked state when the grid is built.
    // Balls 4 and 9 cover one cell in each row.
    game->setUnlockCharacter(4, true);
    game->setUnlockCharacter(9, true);
    SelectCharacter* screen = open();
    ASSERT_NE(screen, nullptr);
    _harness.advanceFrames(1);
    const Vec2 firstCorner = markerPosition();

    _harness.tap(centreOf(cell(2)));
    EXPECT_EQ(game->getCurrentCharacter(), 1) << "a locked cell is not chosen";
    EXPECT_EQ(markerPosition(), firstCorner);
    EXPECT_EQ(buttonSounds(), 0);
    EXPECT_EQ(_probe->touches, 0) << "the tap stops at the screen";

    _harness.tap(centreOf(cell(9)));
    EXPECT_EQ(game->getCurrentCharacter(), 9);
    // The fallback of 0 differs from 9, so a value that was never written fails the check.
    EXPECT_EQ(_settings.storedInt(GameManager::kCurrentCharacterKey, 0), 9) << "stored at once";
    EXPECT_EQ(markerPosition(), bottomRight(cell(9)));
    EXPECT_EQ(buttonSounds(), 1);

    // Choosing the current ball again still counts as a choice.
    _harness.tap(centreOf(cell(9)));
    EXPECT_EQ(buttonSounds(), 2);
    EXPECT_EQ(game->getCurrentCharacter(), 9);

    _harness.tap(centreOf(cell(4)));
    EXPECT_EQ(game->getCurrentCharacter(), 4);
    EXPECT_EQ(markerPosition(), bottomRight(cell(4)));
    EXPECT_EQ(screen->getParent(), _scene) << "choosing keeps the screen open";

    // A handler call that does not come from an unlocked cell of the grid picks nothing.
    screen->itemTouched(cell(7));
    screen->itemTouched(nullptr);
    screen->itemTouched(screen);  // tag of the overlay, not a ball
    EXPECT_EQ(game->getCurrentCharacter(), 4);
    // Three sounds come from the taps on 9, 9 again and 4; the refused calls add none.
    EXPECT_EQ(buttonSounds(), 3);

    // Touches anywhere else on the screen (gaps, background, heading) stop there as well.
    _harness.tap({284, 160});
    _harness.tap({5, 5});
    _harness.tap({284, 300});
    EXPECT_EQ(_probe->touches, 0);
}

TEST_F(SelectCharacterTest, BallsWonWhileOpenShowUpTheNextTimeTheScreenOpens) {
    ASSERT_TRUE(_sheetsLoaded);
    SelectCharacter* screen = open();
    ASSERT_NE(screen, nullptr);
    GameManager::getInstance()->setUnlockCharacter(5, true);
    _harness.tap(centreOf(cell(5)));
    EXPECT_EQ(GameManager::getInstance()->getCurrentCharacter(), 1) << "the grid is built once";

    // The old screen leaves the scene first, so the shared tag leads lookups to the new one. From
    // here on the old pointer is not used.
    screen->removeFromParentAndCleanup(true);
    ASSERT_NE(open(), nullptr);
    _harness.tap(centreOf(cell(5)));
    EXPECT_EQ(GameManager::getInstance()->getCurrentCharacter(), 5);
}

// A stored ball outside 1 to 12 (an old or edited settings file) marks no cell.
class SelectCharacterStrayBallTest : public SelectCharacterTest,
                                     public ::testing::WithParamInterface<int> {};

// The parameters cover the values just outside each end of the range, 0 and 13, and a negative
// one.
TEST_P(SelectCharacterStrayBallTest, MarkerStaysAtItsStartWhenNoCellIsCurrent) {
    ASSERT_TRUE(_sheetsLoaded);
    GameManager::getInstance()->setCurrentCharacter(GetParam());
    SelectCharacter* screen = open();
    ASSERT_NE(screen, nullptr);
    // The marker exists even with no cell to mark; it just keeps the origin as its position.
    EXPECT_EQ(markerPosition(), Vec2(0, 0));
    EXPECT_EQ(cell(1)->isEnabled(), true);

    _harness.tap(centreOf(cell(1)));
    EXPECT_EQ(GameManager::getInstance()->getCurrentCharacter(), 1) << "a tap repairs it";
    EXPECT_EQ(markerPosition(), bottomRight(cell(1)));
}

INSTANTIATE_TEST_SUITE_P(OutOfRange, SelectCharacterStrayBallTest, ::testing::Values(0, 13, -7));

TEST_F(SelectCharacterTest, BackButtonSendsTheCoinEventOnceAndRemovesTheScreen) {
    ASSERT_TRUE(_sheetsLoaded);
    // An arbitrary non-zero total, so that a reset or an added reward would show in the check at
    // the end.
    GameManager::getInstance()->setTotalCoins(33);
    int coinEvents = 0;
    bool openWhenSent = false;
    auto* dispatcher = _harness.director().getEventDispatcher();
    engine::EventListenerCustom* listener =
        dispatcher->addCustomEventListener("event_custom_update_coins", [&](engine::EventCustom*) {
            ++coinEvents;
            // Looks the overlay up while the event is being delivered, which is the only moment
            // that can tell whether sending comes before removal.
            openWhenSent = _harness.find({kOverlayTag}) != nullptr;
        });

    SelectCharacter* screen = open();
    ASSERT_NE(screen, nullptr);
    screen->retain();  // both stay alive past the removal so the test can call and check them
    _harness.advanceFrames(1);
    auto* back = dynamic_cast<engine::MenuItem*>(backButton());
    ASSERT_NE(back, nullptr);
    back->retain();

    _harness.touchDown(centreOf(back));
    _harness.advanceFrames(1);
    _harness.touchUp(centreOf(back));
    // This touch arrives before another frame has run, when the first release has already started
    // the closing. It must not send a second event or play a second sound.
    _harness.touchDown(centreOf(back), 2);  // a second finger right behind the first
    _harness.advanceFrames(1);
    _harness.touchUp(centreOf(back), 2);
    _harness.advanceFrames(2);
    screen->close(back);  // a late call while closing changes nothing either

    EXPECT_EQ(coinEvents, 1);
    EXPECT_TRUE(openWhenSent) << "the event goes out before the screen is removed";
    EXPECT_EQ(buttonSounds(), 1);
    EXPECT_FALSE(back->isEnabled());
    EXPECT_EQ(_harness.find({kOverlayTag}), nullptr);
    EXPECT_EQ(GameManager::getInstance()->getTotalCoin(), 33) << "no coins change";
    EXPECT_EQ(_probe->touches, 0);

    // The same point was swallowed while the screen was open, so a count of 1 shows that its touch
    // handling went away with it.
    _harness.tap({284, 160});
    EXPECT_EQ(_probe->touches, 1) << "touches reach the screen below again";
    back->release();
    screen->release();
    // The callback refers to local variables, so it has to be unregistered before they go out of
    // scope.
    dispatcher->removeEventListener(listener);
}

TEST_F(SelectCharacterTest, MissingArtLeavesAClosableScreenWithoutAGrid) {
    // The fixture's constructor has already loaded this sheet, so its frames are taken out again
    // before the screen looks them up.
    engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("select_gacha.plist");
    qvtest::LogCapture log;
    SelectCharacter* screen = open();
    ASSERT_NE(screen, nullptr) << "missing pictures do not stop the screen";
    EXPECT_GT(log.problemCount(), 0u);
    EXPECT_TRUE(log.contains("select_frame_1.png"));
    EXPECT_EQ(screen->getChoiceMarker(), nullptr);
    ASSERT_NE(screen->getChildByTag(SelectCharacter::kTagGridMenu), nullptr);
    // The grid menu itself is still added, but empty, so lookups by its tag keep working.
    EXPECT_EQ(screen->getChildByTag(SelectCharacter::kTagGridMenu)->getChildrenCount(), 0u);

    // With no back button either, a tap leaves.
    _harness.tap({284, 160});
    EXPECT_EQ(_probe->touches, 0) << "an overlay to the end";
    // Removal is checked after one more frame; the tap that closes the screen is itself kept from
    // the probe.
    _harness.advanceFrames(1);
    EXPECT_EQ(_harness.find({kOverlayTag}), nullptr);
}

// Without the back button's picture the player is not stuck: a tap off the grid leaves,
// once, while taps on the cells, locked or not, stay with the screen.
TEST_F(SelectCharacterTest, WithoutItsBackPictureATapOffTheGridLeaves) {
    // Swaps in a sheet lacking just this frame before open(), so the grid and its cells are built
    // as usual and only the button is absent.
    ASSERT_TRUE(qvtest::loadSheetWithout("select_gacha.plist", "gacha_btn_back.png"));
    GameManager::getInstance()->setUnlockCharacter(3, true);
    int coinEvents = 0;
    auto* dispatcher = _harness.director().getEventDispatcher();
    engine::EventListenerCustom* listener = dispatcher->addCustomEventListener(
        "event_custom_update_coins", [&](engine::EventCustom*) { ++coinEvents; });
    SelectCharacter* screen = open();
    ASSERT_NE(screen, nullptr);
    _harness.advanceFrames(1);
    ASSERT_EQ(backButton(), nullptr);

    _harness.tap(centreOf(cell(3)));
    _harness.tap(centreOf(cell(2)));  // locked
    // The later tap on locked ball 2 neither changes the choice nor counts as a tap off the grid,
    // so the screen stays open.
    EXPECT_EQ(GameManager::getInstance()->getCurrentCharacter(), 3);
    EXPECT_NE(_harness.find({kOverlayTag}), nullptr);
    EXPECT_EQ(coinEvents, 0);

    // The grid starts at x = 30.5 and y = 88, so both fingers land in the margin below and to the
    // left of it.
    _harness.touchDown({20, 20});
    _harness.advanceFrames(1);
    _harness.touchUp({20, 20});
    _harness.touchDown({30, 20}, 2);  // a second finger right behind the first
    _harness.advanceFrames(1);
    _harness.touchUp({30, 20}, 2);
    _harness.advanceFrames(2);
    EXPECT_EQ(coinEvents, 1);
    EXPECT_EQ(_harness.find({kOverlayTag}), nullptr);
    EXPECT_EQ(_probe->touches, 0);
    dispatcher->removeEventListener(listener);
}

// A frame every cell uses is looked up once: a missing one is one line, not one per cell.
TEST_F(SelectCharacterTest, AMissingLockedFrameIsNamedOnceAndTheGridStillBuilt) {
    ASSERT_TRUE(qvtest::loadSheetWithout("select_gacha.plist", "select_frame_2.png"));
    qvtest::LogCapture log;
    SelectCharacter* screen = open();
    ASSERT_NE(screen, nullptr);
    // Eleven cells are locked and would use this frame, yet exactly one problem is logged.
    EXPECT_EQ(log.problemCount(), 1u);
    EXPECT_TRUE(log.contains("select_frame_2.png"));
    EXPECT_EQ(screen->getChildByTag(SelectCharacter::kTagGridMenu)->getChildrenCount(), 12u);
    ASSERT_NE(cell(2), nullptr);
    // Locking does not depend on the picture: the cell is still created, and disabled, without its
    // locked frame.
    EXPECT_FALSE(cell(2)->isEnabled()) << "still locked";
    ASSERT_NE(cell(1), nullptr);
    EXPECT_TRUE(cell(1)->isEnabled());
}

}  // namespace
