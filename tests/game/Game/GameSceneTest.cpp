/*
 * Runs a whole play scene under a test harness and checks what a player sees and causes: the
 * display, strokes, camera, score, coins, hearts, pausing and leaving. A test builds the scene
 * with `showPlayScene`, or with `started`, which adds the tap that begins the run, then acts
 * through touches on the harness or direct calls on the scene and its field. Time moves on through
 * the harness, so a check made straight after a direct call sees the state before any animation
 * has run. The scenes a run leaves for come from callbacks that the fixture installs before each
 * test and empties after it.
 */
#include "Game/GameScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "Game/GameLayer.h"
#include "Game/InputLayer.h"
#include "Game/Object/PlayerObject.h"
#include "Scenes/PauseLayer.h"
#include "Utils/GameManager.h"
#include "Utils/GameViewHelper.h"
#include "Utils/MenuItemSpriteFrame.h"
#include "Utils/PrivateUserDefault.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/TransitionFade.h"
#include "engine/draw/DrawNode.h"
#include "engine/draw/MotionStreak.h"
#include "engine/sprite/Sprite.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "tests/game/Game/PlayFixture.h"
#include "tests/game/support/ScreenFixture.h"
#include "tests/game/support/TestFrames.h"
#include "tests/support/LogCapture.h"

namespace {

using engine::Vec2;

// Supplies the result and title scenes a run leaves for and records each request for a result
// scene. A test can therefore tell whether a run ended, and with which mode and score, without
// building the real screens.
class GameSceneTest : public qvtest::PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        // The callbacks are set on the class, not on one scene, so they must be in place before a
        // run can end. They capture this fixture, which is why `TearDown` replaces them with empty
        // ones before the fixture is destroyed.
        GameScene::setExitScenes(
            [this](GameMode mode, int64_t score) {
                _results.push_back({mode, score});
                return _resultScene.get();
            },
            [this] { return _titleScene.get(); });
    }
    void TearDown() override { GameScene::setExitScenes({}, {}); }

    /// Shown and started by a first release.
    GameScene* started() {
        // Null when the scene could not be built; callers assert on the result before using it.
        GameScene* scene = showPlayScene();
        // This tap only starts the run. The ball stays at its start until a further stroke is
        // finished, so tests that need it moving tap or drag a second time.
        if (scene) _harness.tap({300, 300});
        return scene;
    }

    struct Result {
        GameMode mode;
        int64_t score;
    };
    // One entry per request for a result scene, so its size also shows that a run has not ended,
    // or has ended just once.
    std::vector<Result> _results;
    // Held by reference-counted pointers because the callbacks hand out raw ones: the fixture's
    // own reference keeps both scenes alive until a run leaves for them, and for the pointer
    // comparisons afterwards.
    engine::RefPtr<engine::Scene> _resultScene = engine::Scene::create();
    engine::RefPtr<engine::Scene> _titleScene = engine::Scene::create();
};

TEST_F(GameSceneTest, BuildsTheHeadsUpDisplayAndTheStartCard) {
    // Set before the scene is built, because the coin label is checked below without any coin
    // being collected.
    GameManager::getInstance()->setTotalCoins(57);
    GameScene* scene = showPlayScene(GameMode::Premium);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getGameMode(), GameMode::Premium);
    EXPECT_EQ(scene->getScore(), 0);
    EXPECT_FALSE(scene->getIsGameStart());
    EXPECT_FALSE(scene->getIsGameOver());
    EXPECT_EQ(scene->getHeartsLeft(), 3);

    struct Child {
        int tag;
        int z;
    };
    // In this scene each of these children uses the same number as tag and drawing order, so
    // changing one number in the layout means changing its partner. 302 and 303 belong to the
    // start card's group and are gone once the run starts.
    for (const Child c :
         {Child{1, 1}, Child{6, 6}, Child{7, 7}, Child{8, 8}, Child{10, 10}, Child{11, 11},
          Child{12, 12}, Child{13, 13}, Child{302, 302}, Child{303, 303}}) {
        SCOPED_TRACE(c.tag);
        engine::Node* node = scene->getChildByTag(c.tag);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->getLocalZOrder(), c.z);
    }
    EXPECT_NE(scene->getGameLayer(), nullptr);
    EXPECT_EQ(scene->getInputLayer(), scene->getGameLayer()->getInputLayer());
    ASSERT_NE(scene->getScoreLabel(), nullptr);
    EXPECT_EQ(scene->getScoreLabel()->getString(), "0");
    ASSERT_NE(scene->getScorePointerLabel(), nullptr);
    EXPECT_EQ(scene->getScorePointerLabel()->getString(), "m");
    auto* coins = dynamic_cast<engine::Label*>(scene->getChildByTag(10));
    ASSERT_NE(coins, nullptr);
    EXPECT_EQ(coins->getString(), "57");

    // Everything hangs off the score frame in the top-left corner.
    const engine::Size visible = _harness.director().getVisibleSize();
    const engine::Rect f = scene->getChildByTag(6)->getBoundingBox();
    // The frame overhangs the corner by one point to the left and one above the top edge. The
    // remaining positions are measured from this box, so moving the frame moves the whole display.
    EXPECT_FLOAT_EQ(f.getMinX(), -1);
    EXPECT_FLOAT_EQ(f.getMaxY(), visible.height + 1);
    const engine::Rect score = scene->getScoreLabel()->getBoundingBox();
    // The score is held by its right edge at 63.5 % of the frame and the unit starts at 64 %, so a
    // longer score grows to the left and never runs into the "m".
    EXPECT_NEAR(score.getMaxX(), f.getMinX() + 0.635f * f.size.width, 1e-3f);
    EXPECT_NEAR(score.getMidY(), f.getMidY(), 1e-3f);
    const engine::Rect unit = scene->getScorePointerLabel()->getBoundingBox();
    EXPECT_NEAR(unit.getMinX(), f.getMinX() + 0.64f * f.size.width, 1e-3f);
    EXPECT_NEAR(unit.getMinY(), score.getMinY() + 1.25f, 1e-3f);
    ASSERT_EQ(scene->getHeartSprites().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        engine::Sprite* heart = scene->getHeartSprites()[i];
        const engine::Size s = heart->getContentSize();
        // The step from heart to heart is 1.2 times the picture's height, not its width. Half the
        // width is added because a sprite is placed by its centre: the first heart's left edge
        // lies at 73 % of the frame.
        EXPECT_NEAR(heart->getPositionX(),
                    f.getMinX() + 0.73f * f.size.width + 1.2f * i * s.height + s.width / 2, 1e-3f);
        EXPECT_NEAR(heart->getPositionY(), f.getMidY() + 2, 1e-3f);
    }
    engine::Menu* pause = scene->getPauseMenu();
    ASSERT_NE(pause, nullptr);
    EXPECT_FALSE(pause->isEnabled()) << "no pausing before the run has started";
    // Pressed, its one image turns the engine's grey (not a grey image under a grey item).
    auto* pauseButton = dynamic_cast<MenuItemSpriteFrame*>(pause->getChildren().at(0));
    ASSERT_NE(pauseButton, nullptr);
    EXPECT_EQ(pauseButton->getSelectedImage(), nullptr);
    EXPECT_EQ(pauseButton->getSelectedColor(), engine::Color3B::gray());
    EXPECT_GT(scene->getScoreWidth().width, 0.0f);

    // The card sits above the advertisement banner.
    const engine::Rect card = scene->getChildByTag(302)->getBoundingBox();
    EXPECT_GE(card.getMinY(), 50.0f - 1e-3f);
    EXPECT_EQ(_host.countCalls("onSceneEnter"), 1);
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
}

// The start card keeps its laid-out scale wherever it fits the screen's width, and shrinks to
// fit on the nearly square shapes where even the smaller card would be cut off at both sides.
TEST_F(GameSceneTest, TheStartCardStaysWholeOnScreenAtEveryShape) {
    // A screen size in pixels, and whether the start card fits across it at the scale the layout
    // gives it.
    struct Shape {
        float width, height;
        bool fitsAtLayoutScale;
    };
    for (const Shape shape :
         {Shape{1136, 640, true}, Shape{2436, 1125, true}, Shape{2048, 1536, true},
          Shape{2208, 1768, true}, Shape{1440, 1440, false}}) {
        SCOPED_TRACE(testing::Message() << shape.width << "x" << shape.height);
        // The game's own frame, and the sheets loaded again at its scale.
        qvtest::useGameFrame(_harness, shape.width, shape.height);
        engine::SpriteFrameCache::destroyInstance();
        ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
            "main_gameimage.plist"));
        ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
            "help_gameimage.plist"));
        GameScene* scene = showPlayScene();
        ASSERT_NE(scene, nullptr);
        _harness.advanceFrames(1);  // a scene that replaces another starts a frame later
        auto* card = dynamic_cast<engine::Sprite*>(scene->getChildByTag(GameScene::kStartCardTag));
        ASSERT_NE(card, nullptr);
        const float visibleWidth = _harness.director().getVisibleSize().width;
        // The layout itself already uses a smaller card on the wide portrait-like shapes, so "not
        // shrunk" means 0.9 there and 1 elsewhere.
        const float layoutScale = GameViewHelper::isAspectRatioWidePortrait() ? 0.9f : 1.0f;
        const engine::Rect box = card->getBoundingBox();
        if (shape.fitsAtLayoutScale) {
            EXPECT_FLOAT_EQ(card->getScale(), layoutScale);
        } else {
            EXPECT_LT(card->getScale(), layoutScale);
            // A card that had to shrink fills the width up to a margin of two points on each side,
            // so its left edge lands on 2 exactly rather than merely somewhere inside the screen.
            EXPECT_NEAR(box.getMinX(), 2.0f, 1e-3f);
        }
        EXPECT_GE(box.getMinX(), 2.0f - 1e-3f);
        EXPECT_LE(box.getMaxX(), visibleWidth - 2.0f + 1e-3f);
    }
}
TEST_F(GameSceneTest, TheFirstReleaseStartsTheRunAndTheNextStrokeDropsTheBall) {
    GameScene* scene = started();
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->getIsGameStart());
    for (int tag : {13, 302, 303}) EXPECT_EQ(scene->getChildByTag(tag), nullptr) << tag;
    EXPECT_TRUE(scene->getPauseMenu()->isEnabled());
    GameLayer* field = scene->getGameLayer();
    engine::Node* hand = field->getChildByTag(GameLayer::kTutorialTag);
    ASSERT_NE(hand, nullptr);
    EXPECT_TRUE(hand->isVisible());

    // The ball waits at its start while no stroke has been finished.
    PlayerObject* ball = field->getPlayer();
    // Read after the starting tap: with the 1136-point width the ball rests at x = 397.6, and ten
    // frames must not move it.
    const Vec2 start = ball->getPosition();
    EXPECT_FLOAT_EQ(start.x, 0.35f * 1136);
    _harness.advanceFrames(10);
    EXPECT_EQ(ball->getPosition(), start);
    EXPECT_FALSE(field->getRun().playing);

    // A stroke in world points, stored in the field's own space (shifted by the camera).
    const Vec2 from{300, 200}, to{400, 150};
    _harness.drag(from, to, 4);
    EXPECT_TRUE(field->getRun().playing);
    EXPECT_EQ(field->getChildByTag(GameLayer::kTutorialTag), nullptr) << "the hand goes";
    EXPECT_TRUE(field->getStroke().active);
    // Half a point of tolerance covers the rounding of converting between world and field
    // coordinates. The difference of the two ends, checked next, is free of the camera's shift, so
    // it equals the drag itself: 100 to the right and 50 down.
    EXPECT_LT((field->getStroke().start - field->convertToNodeSpace(from)).length(), 0.5f);
    const Vec2 d = field->getStroke().end - field->getStroke().start;
    EXPECT_NEAR(d.x, 100, 0.5f);
    EXPECT_NEAR(d.y, -50, 0.5f);
    EXPECT_FALSE(field->getStrokeNode()->isEmpty());
    // Samples every 2 % up to the end point, none beyond it.
    ASSERT_GE(field->getStroke().samples.size(), 50u);
    ASSERT_LE(field->getStroke().samples.size(), 51u);
    EXPECT_EQ(field->getStroke().samples.front(), field->getStroke().start);
    for (const Vec2& s : field->getStroke().samples) {
        EXPECT_GE(s.x, field->getStroke().start.x);
        EXPECT_LE(s.x, field->getStroke().end.x);
    }

    // Falling: gravity adds -3.5 per frame to the vertical speed; nothing collides yet.
    const float vy = ball->getspeedP().y;
    const float y = ball->getPositionY();
    _harness.advanceFrames(30);
    EXPECT_NEAR(ball->getspeedP().y, vy - 30 * 3.5f, 1e-2f);
    EXPECT_LT(ball->getPositionY(), y);
    EXPECT_EQ(field->getRun().fallbackRevivePoint, field->getRun().path.second.front());
}

TEST_F(GameSceneTest, AStrokeReachesTwoHundredAndTwentyPointsAndNotOneMore) {
    GameScene* scene = started();
    ASSERT_NE(scene, nullptr);
    GameLayer* field = scene->getGameLayer();
    // The ball where the camera puts its view's origin on the field's: world and field
    // points are then the same, and the distances below are exact.
    const engine::Size v = field->getVisibleSize();
    // The camera's target is the ball's position less 35 % of the width and half the height, which
    // is zero for this spot. The zero time step makes the camera jump there at once instead of
    // easing.
    field->getPlayer()->setPosition(0.35f * v.width, 0.5f * v.height);
    field->moveCamera({}, 0.0f);
    const Vec2 start{200, 150};
    ASSERT_EQ(field->convertToNodeSpace(start), start);

    struct Case {
        Vec2 dragTo;  // from the start, after a drag to 100 points right of it
        Vec2 end;     // from the start
    };
    // The reach is a straight-line distance with 220 itself included. 132 and 176 give 17424 +
    // 30976 = 48400, exactly 220 squared, so that end is taken; 133 and 176 give 48665, just over,
    // so it is refused.
    for (const Case c :
         {Case{{219, 0}, {219, 0}}, Case{{220, 0}, {220, 0}}, Case{{221, 0}, {100, 0}},
          Case{{300, 0}, {100, 0}}, Case{{0, -220}, {0, -220}}, Case{{132, 176}, {132, 176}},
          Case{{133, 176}, {100, 0}}}) {
        SCOPED_TRACE(testing::Message() << c.dragTo.x << ", " << c.dragTo.y);
        field->touchBegan(start);
        // A first move well within reach gives the stroke a known end. A refused move must leave
        // this end in place, not pull the stroke back to the edge of the reach, which is why the
        // refused cases expect {100, 0}.
        field->touchMoved(start + Vec2{100, 0});
        field->touchMoved(start + c.dragTo);
        EXPECT_EQ(field->getStroke().end - start, c.end);
        field->touchEnded(start + c.dragTo);
        EXPECT_EQ(field->getStroke().end - start, c.end) << "the release changes nothing more";
    }
}

TEST_F(GameSceneTest, StrokesStayWithinReachAndAZeroLengthStrokeKeepsEverySample) {
    GameScene* scene = started();
    ASSERT_NE(scene, nullptr);
    GameLayer* field = scene->getGameLayer();

    // Dragged out to 300 points: the end stays at the last point within 220.
    _harness.touchDown({200, 300});
    _harness.advanceFrames(1);
    // From x = 200 these moves lie 100, 210, 250 and 300 points away. The first two are within 220
    // and the last two are ignored, so the stroke keeps an end 210 points from its start, and the
    // release at 500 does not change that.
    for (float x : {300.0f, 410.0f, 450.0f, 500.0f}) {
        _harness.touchMove({x, 300});
        _harness.advanceFrames(1);
    }
    _harness.touchUp({500, 300});
    _harness.advanceFrames(1);
    EXPECT_NEAR((field->getStroke().end - field->getStroke().start).x, 210, 0.5f);

    // A tap: start and end coincide, no sample is dropped, all at the start point. (The
    // ball is held so that the camera cannot move the field between press and release.)
    field->getPlayer()->setIsAlive(false);
    _harness.tap({700, 400});
    EXPECT_EQ(field->getStroke().end, field->getStroke().start);
    // The number of steps tried is the stroke's length in whole points plus 100. With no length
    // that is 100 steps, and since no sample can lie beyond an end that equals the start, all of
    // them stay.
    ASSERT_EQ(field->getStroke().samples.size(), 100u);
    for (const Vec2& s : field->getStroke().samples) EXPECT_EQ(s, field->getStroke().start);

    // A new press replaces the stroke start at once and clears the drawing.
    _harness.touchDown({100, 100});
    _harness.advanceFrames(1);
    EXPECT_TRUE(field->getStrokeNode()->isEmpty());
    EXPECT_LT((field->getStroke().start - field->convertToNodeSpace({100, 100})).length(), 0.5f);
    _harness.touchUp({100, 100});
    _harness.advanceFrames(1);
}

TEST_F(GameSceneTest, StrokeSamplesAreEveryStepThatStaysWithinTheStroke) {
    // The sampling stops at the first step past the end; it must keep exactly the samples a
    // pass over every step would keep. Strokes in every direction, of every length up to the
    // reach, from places whose coordinates round differently, and the degenerate ones.
    GameScene* scene = started();
    ASSERT_NE(scene, nullptr);
    GameLayer* field = scene->getGameLayer();
    // The plain reference for the sampling: it walks through every step and keeps each sample that
    // has not passed the end on either axis. It may not stop early, since that shortcut is the
    // very thing being compared.
    const auto everyStepWithin = [](Vec2 start, Vec2 end) {
        std::vector<Vec2> kept;
        const Vec2 d = end - start;
        // Always more steps than the stroke needs: at 220 points there are 320 steps, which reach
        // about 6.4 times the stroke's length, while the samples within it are used up near step
        // 50.
        const int steps = static_cast<int>(d.length()) + 100;
        float t = 0.0f;
        // `t` is summed step by step rather than computed as `k` times the step. The two round
        // differently, and near the end of a stroke that difference decides whether the last
        // sample is kept.
        for (int k = 0; k < steps; ++k, t += GameLayer::kStrokeSampleStep) {
            const Vec2 s = start + d * t;
            // When both ends share an x, both halves of the test apply and the sample must have
            // that same x. It does, because the stroke's x difference is then zero.
            const bool beyondX =
                (start.x >= end.x && s.x < end.x) || (start.x <= end.x && s.x > end.x);
            const bool beyondY =
                (start.y >= end.y && s.y < end.y) || (start.y <= end.y && s.y > end.y);
            if (!beyondX && !beyondY) kept.push_back(s);
        }
        return kept;
    };
    // Cases where rounding matters most: no length at all, a length of a thousandth, lines along
    // an axis, and lines that lean off an axis by a ten-thousandth or a tenth of a point.
    std::vector<std::pair<Vec2, Vec2>> strokes{
        {{200, 150}, {200, 150}},       {{200, 150}, {420, 150}},
        {{200, 150}, {200, -70}},       {{0.1f, 0.3f}, {0.1f, 0.3f}},
        {{1e-3f, 7}, {2e-3f, 7}},       {{-5, -5}, {-5.0001f, 215}},
        {{1000.7f, 3.3f}, {780, 3.4f}}, {{-300, 900}, {-300.5f, 899.5f}}};
    for (int i = 0; i < 72; ++i) {
        const float angle = static_cast<float>(i) * 0.0872665f;  // every 5 degrees
        // Lengths run from 3 up to at most 219, inside the reach. Multiplying by 37 before taking
        // the remainder mixes them over the directions: step 5 gives 188 points and step 6 only 8.
        const float length = 3.0f + static_cast<float>((i * 37) % 217);
        const Vec2 start{123.456f + static_cast<float>(i) * 17.1f,
                         321.9f - static_cast<float>(i) * 9.7f};
        strokes.push_back({start, start + Vec2{std::cos(angle), std::sin(angle)} * length});
    }
    for (const auto& [start, end] : strokes) {
        SCOPED_TRACE(testing::Message()
                     << start.x << "," << start.y << " to " << end.x << "," << end.y);
        // Called directly, so neither the reach check nor the camera's conversion alters the two
        // points and the reference gets exactly the same input.
        field->drawStroke(start, end);
        EXPECT_EQ(field->getStroke().samples, everyStepWithin(start, end));
    }
}

TEST_F(GameSceneTest, TheCameraSnapsOntoTheBallAndThenEasesTowardIt) {
    GameScene* scene = showPlayScene();
    ASSERT_NE(scene, nullptr);
    GameLayer* field = scene->getGameLayer();
    PlayerObject* ball = field->getPlayer();
    const engine::Size v = _harness.director().getVisibleSize();
    // Set up on the ball: drawn at 35 % of the width, half the height.
    const Vec2 onScreen = field->convertToWorldSpace(ball->getPosition());
    EXPECT_NEAR(onScreen.x, 0.35f * v.width, 1e-3f);
    EXPECT_NEAR(onScreen.y, 0.5f * v.height, 1e-3f);

    // Each call covers 2.75 / 60 of the remaining distance, whatever dt is.
    ball->setPosition(ball->getPosition() + Vec2{120, -60});
    for (float dt : {1.0f / 60, 1.0f / 20}) {
        const engine::Vec3 before = field->getCamera()->getCenter();
        const Vec2 target{ball->getPositionX() - 0.35f * v.width,
                          ball->getPositionY() - 0.5f * v.height};
        field->moveCamera({}, dt);
        const engine::Vec3 after = field->getCamera()->getCenter();
        EXPECT_NEAR(after.x, before.x + (target.x - before.x) * 2.75f / 60, 1e-3f);
        EXPECT_NEAR(after.y, before.y + (target.y - before.y) * 2.75f / 60, 1e-3f);
        EXPECT_FLOAT_EQ(field->getCamera()->getEye().z, 1.0f);
    }
    // A zero time step is the request to jump: the remaining distance, of which the two calls
    // above covered only a small part, is closed in one go.
    field->moveCamera({}, 0.0f);
    const Vec2 snapped = field->convertToWorldSpace(ball->getPosition());
    EXPECT_NEAR(snapped.x, 0.35f * v.width, 1e-3f);
    EXPECT_NEAR(snapped.y, 0.5f * v.height, 1e-3f);

    // During play the view follows a falling ball: it ends closer to the middle than a
    // camera that stood still would leave it. The course is taken away so the ball falls
    // freely instead of landing on the start line.
    field->clearCourse();
    // The first tap starts the run; the second finishes a stroke without length, which is enough
    // to release the ball.
    _harness.tap({300, 300});
    _harness.tap({300, 300});
    _harness.advanceFrames(60);
    const Vec2 followed = field->convertToWorldSpace(ball->getPosition());
    const float fallen = snapped.y - ball->getPositionY();
    EXPECT_GT(followed.y, 0.5f * v.height - fallen);
    // Each frame covers only a share of the distance, so the camera trails a ball that keeps
    // falling and the ball stays below the middle of the view.
    EXPECT_LT(followed.y, 0.5f * v.height);
}

TEST_F(GameSceneTest, TheScoreCountsOneStepPerFrameOfFortyPointsAndCuesANewBestOnce) {
    // A low best score, so that the few steps gained below are enough to pass it and set off the
    // cue.
    PrivateUserDefault::setNormalBestScore(1, 3);
    GameScene* scene = started();
    ASSERT_NE(scene, nullptr);
    GameLayer* field = scene->getGameLayer();
    PlayerObject* ball = field->getPlayer();
    _harness.tap({300, 300});  // the first stroke: the ball moves
    ASSERT_TRUE(field->getRun().playing);
    const int64_t before = scene->getScore();

    struct Step {
        float pointsPerFrame;
        int64_t gained;
    };
    // Speeds in points per frame at 1/60 s frames.
    for (const Step s : {Step{39.0f, 0}, Step{45.0f, 1}, Step{400.0f, 1}, Step{-80.0f, 0}}) {
        SCOPED_TRACE(s.pointsPerFrame);
        // Speeds are per second, so a frame of 1/60 s moves the ball by `pointsPerFrame`. No
        // vertical speed is given, since only the way to the right scores.
        ball->setspeedP({s.pointsPerFrame * 60, 0});
        // Moves the scoring mark to the ball, so each case measures one frame's advance alone.
        // Without it, the 39 points of the first case would carry over into the second. The
        // 400-point frame shows that a long leap still gains a single step.
        field->setLastScoredX(ball->getPositionX());
        const int64_t at = scene->getScore();
        _harness.advanceFrames(1);
        EXPECT_EQ(scene->getScore() - at, s.gained);
    }
    // Moving left did not lower the mark: the ball must first make up the way back.
    ball->setspeedP({60 * 50, 0});
    _harness.advanceFrames(3);
    EXPECT_EQ(scene->getScore(), before + 2 + 1);
    field->setLastScoredX(ball->getPositionX());
    // With the mark back on the ball, 50 points a frame is enough to score in each of the four
    // frames.
    _harness.advanceFrames(4);
    EXPECT_EQ(scene->getScore(), before + 2 + 1 + 4);
    EXPECT_EQ(scene->getScoreLabel()->getString(), std::to_string(scene->getScore()));
    EXPECT_EQ(effectsPlayed("SE_Hiscore.mp3"), 1) << "played once, when passing 3";
}

TEST_F(GameSceneTest, NoNewBestCueWithoutABestScoreAndNoScoreBeforeTheStart) {
    GameScene* scene = showPlayScene();
    ASSERT_NE(scene, nullptr);
    scene->addScore(5);
    EXPECT_EQ(scene->getScore(), 0) << "nothing counts before the run has started";
    // Two taps again: the first starts the run, so that points count, and the second sets the ball
    // moving.
    _harness.tap({300, 300});
    _harness.tap({300, 300});
    scene->getGameLayer()->getPlayer()->setspeedP({60 * 50, 0});
    _harness.advanceFrames(10);
    EXPECT_EQ(scene->getScore(), 10);
    EXPECT_EQ(effectsPlayed("SE_Hiscore.mp3"), 0);
}

TEST_F(GameSceneTest, LongScoresShrinkToTheWidthOfFourDigits) {
    GameScene* scene = started();
    ASSERT_NE(scene, nullptr);
    engine::Label* score = scene->getScoreLabel();
    engine::Label* unit = scene->getScorePointerLabel();
    scene->addScore(9999);
    EXPECT_FLOAT_EQ(score->getScale(), 1.0f);
    scene->addScore(1234567);
    // The sum of both additions, 9999 + 1234567, so the earlier `addScore(5)` rule applies here
    // too: the points count because the run has started.
    EXPECT_EQ(score->getString(), "1244566");
    EXPECT_LT(score->getScale(), 1.0f);
    // The drawn width is the content width times the scale. It must come down to the width
    // reserved for the score, so a long number fills the same space instead of growing over the
    // frame.
    EXPECT_NEAR(score->getContentSize().width * score->getScale(), scene->getScoreWidth().width,
                1e-2f);
    EXPECT_FLOAT_EQ(unit->getScale(), score->getScale());
    // The unit's small lift of 1.25 points shrinks with the score, which keeps the two standing on
    // the same line at every scale.
    EXPECT_NEAR(unit->getPositionY(), score->getBoundingBox().getMinY() + 1.25f * score->getScale(),
                1e-3f);
}

TEST_F(GameSceneTest, CoinsGoToTheBankAtOnce) {
    GameManager::getInstance()->setTotalCoins(10);
    GameScene* scene = started();
    ASSERT_NE(scene, nullptr);
    scene->addCoin(1);
    scene->addCoin(2);
    EXPECT_EQ(dynamic_cast<engine::Label*>(scene->getChildByTag(10))->getString(), "13");
    // Read from the stored settings while the run is still going: 10 + 1 + 2 is already saved, so
    // coins do not depend on how the run ends.
    EXPECT_EQ(_settings.storedInt(GameManager::kTotalCoinsKey, 0), 13);
}

TEST_F(GameSceneTest, BestScoresRankThreeDeepPerModeAndTiesStayBelow) {
    // A table of three scores before and after, the score offered to it, and the rank it should
    // get, where 0 means it did not enter.
    struct Case {
        std::vector<int64_t> ranking;
        int64_t score;
        int rank;
        std::vector<int64_t> after;
    };
    // A score must be strictly greater than an entry to take its place. Against {50, 30, 10}, a 50
    // does not beat the first entry but beats the 30, so it takes rank 2, the 30 moves to rank 3
    // and the 10 is lost.
    const Case cases[] = {
        {{0, 0, 0}, 7, 1, {7, 0, 0}},         // the first best of a mode
        {{50, 30, 10}, 40, 2, {50, 40, 30}},  // rank 3's old entry drops out
        {{50, 30, 10}, 50, 2, {50, 50, 30}},  // equal to rank 1: becomes rank 2
        {{50, 30, 10}, 10, 0, {50, 30, 10}},  // equal to rank 3: not ranked
        {{50, 30, 10}, 99, 1, {99, 50, 30}}, {{0, 0, 0}, 0, 0, {0, 0, 0}},
    };
    for (GameMode mode : {GameMode::Normal, GameMode::Premium}) {
        const GameMode other = mode == GameMode::Normal ? GameMode::Premium : GameMode::Normal;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(mode) << " score " << c.score);
            for (int r = 1; r <= 3; ++r) {
                GameScene::setBestPoint(mode, r, c.ranking[r - 1]);
                // Fills the other mode's table with a value that a mix-up between the two tables
                // would overwrite.
                GameScene::setBestPoint(other, r, 5);
            }
            EXPECT_EQ(GameScene::insertIntoRanking(mode, c.score), c.rank);
            for (int r = 1; r <= 3; ++r) {
                EXPECT_EQ(GameScene::getBestPoint(mode, r), c.after[r - 1]) << "rank " << r;
                EXPECT_EQ(GameScene::getBestPoint(other, r), 5) << "other table untouched";
            }
        }
    }
    // An unknown mode reads 0 and writes nothing.
    const auto unknown = static_cast<GameMode>(7);
    GameScene::setBestPoint(unknown, 1, 100);
    EXPECT_EQ(GameScene::getBestPoint(unknown, 1), 0);
    EXPECT_EQ(GameScene::insertIntoRanking(unknown, 100), 1) << "reads 0, so it ranks...";
    EXPECT_EQ(GameScene::getBestPoint(unknown, 1), 0) << "...but nothing is stored";
}

TEST_F(GameSceneTest, LosingHeartsRevivesUntilTheLastThenOffersOrEnds) {
    // `ends` is true when losing the last heart finishes the run, false when the run is held open
    // for a continue.
    struct Case {
        int64_t best;
        int64_t score;
        int continuesUsed;
        bool ends;
    };
    // A continue needs a best score, a score no more than 20 below it, and no continue used so far
    // in the run. The last case is close enough at 95 against 100 and ends only because of the
    // third condition.
    const Case cases[] = {
        {0, 50, 0, true},      // no best score: never a continue
        {100, 80, 0, false},   // exactly best - 20: offered
        {100, 79, 0, true},    // best - 21: not offered
        {100, 150, 0, false},  // beaten: offered
        {100, 95, 1, true},    // continue already used
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "best " << c.best << " score " << c.score);
        PrivateUserDefault::setNormalBestScore(1, c.best);
        _results.clear();
        GameScene* scene = started();
        ASSERT_NE(scene, nullptr);
        scene->setScore(c.score);
        // Uses up a continue without ending the run: one heart is lost, its animation is given
        // time to finish, and the heart is given back. The run goes on with three hearts but with
        // the continue counted.
        for (int i = 0; i < c.continuesUsed; ++i) {
            scene->decreaseOnceHeart();
            _harness.advanceSeconds(2.5f);
            scene->reviveOnceHeart();
        }
        EXPECT_EQ(scene->getContinuesUsed(), c.continuesUsed);

        scene->decreaseOnceHeart();
        EXPECT_EQ(scene->getHeartsLeft(), 2) << "taken at once, before the animation";
        _harness.advanceSeconds(1.3f);
        // Hearts go from the right, so the third picture is the first to vanish. It is hidden by
        // its visibility while its opacity is back at full, so showing it again needs no other
        // repair.
        EXPECT_FALSE(scene->getHeartSprites()[2]->isVisible());
        EXPECT_EQ(scene->getHeartSprites()[2]->getOpacity(), 255);
        auto* fade = scene->getChildByTag(GameScene::kReviveFadeTag);
        ASSERT_NE(fade, nullptr) << "hearts left: the screen fades for the revival";
        EXPECT_EQ(fade->getLocalZOrder(), 305);
        _harness.advanceSeconds(1.5f);
        EXPECT_EQ(fade->getOpacity(), 0);

        scene->decreaseOnceHeart();
        _harness.advanceSeconds(2.5f);
        scene->decreaseOnceHeart();
        EXPECT_EQ(scene->getHeartsLeft(), 0);
        _harness.advanceSeconds(1.3f);
        // Whether the run is over is decided when the last heart's animation finishes, but the
        // result scene is asked for later, so `_results` is checked only after another second.
        EXPECT_EQ(scene->getIsGameOver(), c.ends);
        _harness.advanceSeconds(1.0f);
        EXPECT_EQ(_results.size(), c.ends ? 1u : 0u);
        if (c.ends) {
            EXPECT_EQ(_results[0].score, c.score);
            EXPECT_GE(_host.countCalls("rankingReportScore"), 1);
            _harness.advanceSeconds(0.5f);
            EXPECT_EQ(_harness.director().getRunningScene(), _resultScene.get());
        }
        // Takes this case's scene off the screen, whether it has ended or still waits for a
        // continue, so that it cannot run on into the next case. The two frames let the
        // replacement take effect.
        engine::Director::getInstance()->replaceScene(engine::Scene::create());
        _harness.advanceFrames(2);
    }
}

TEST_F(GameSceneTest, AWatchedVideoGivesOneHeartBack) {
    PrivateUserDefault::setNormalBestScore(1, 100);
    GameScene* scene = started();
    ASSERT_NE(scene, nullptr);
    scene->setScore(90);  // within reach of the best: the continue is offered, the run stays
    for (int i = 0; i < 3; ++i) {
        scene->decreaseOnceHeart();
        // Long enough for the heart's animation and the fade of a revival to finish before the
        // next heart is taken.
        _harness.advanceSeconds(2.5f);
    }
    ASSERT_EQ(scene->getHeartsLeft(), 0);
    ASSERT_FALSE(scene->getIsGameOver());
    scene->reviveOnceHeart();
    // One heart comes back, not the full three, and it is the leftmost picture that shows again.
    EXPECT_EQ(scene->getHeartsLeft(), 1);
    EXPECT_TRUE(scene->getHeartSprites()[0]->isVisible());
    EXPECT_FALSE(scene->getHeartSprites()[1]->isVisible());
    EXPECT_EQ(scene->getContinuesUsed(), 1);
}

TEST_F(GameSceneTest, PausingTwiceOpensOneMenuAndBackResumesTheRun) {
    GameScene* scene = started();
    ASSERT_NE(scene, nullptr);
    scene->pauseGame(false);
    // The second call finds the menu already open and must do nothing. The children are counted by
    // type below, since a lookup by tag would find one menu even if there were two.
    scene->pauseGame(false);
    int menus = 0;
    for (engine::Node* child : scene->getChildren())
        if (dynamic_cast<PauseLayer*>(child)) ++menus;
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(scene->getChildByTag(304)->getLocalZOrder(), 304);
    EXPECT_TRUE(_harness.director().isPaused());
    EXPECT_FALSE(scene->getPauseMenu()->isEnabled());
    // Touches on the field are switched off with the pause button, so a press on the menu cannot
    // also draw a stroke. Resuming must turn both on again.
    EXPECT_FALSE(scene->getInputLayer()->isTouchEnabled());
    EXPECT_GE(_host.countCalls("onSceneEnter"), 2);

    scene->restartTouched();
    EXPECT_FALSE(_harness.director().isPaused());
    EXPECT_TRUE(scene->getPauseMenu()->isEnabled());
    EXPECT_TRUE(scene->getInputLayer()->isTouchEnabled());
    EXPECT_FALSE(scene->getIsGameOver());
}

// The host hears of the play scene and its music starts as soon as the scene shows,
// halfway through the fade from the loading screen, not when the fade is over.
TEST_F(GameSceneTest, AFadeShowsThePlaySceneWithItsMusicAlreadyPlaying) {
    // Gives the fade a scene to start from, so that the play scene arrives through a real
    // transition.
    _harness.runScene(engine::Scene::create());
    _harness.advanceFrames(1);
    GameScene* scene = GameScene::createWithGameMode(GameMode::Normal);
    ASSERT_NE(scene, nullptr);
    _harness.runScene(engine::TransitionFade::create(0.8f, scene));
    // The fade changes scenes at its half, 0.4 s in, and ends at 0.8 s. At 0.55 s the play scene
    // is therefore showing while the transition is still the running scene; the further 0.5 s take
    // it past the end.
    _harness.advanceSeconds(0.55f);
    ASSERT_NE(dynamic_cast<engine::TransitionFade*>(_harness.director().getRunningScene()), nullptr)
        << "the fade is still under way";
    EXPECT_EQ(_host.calls(), std::vector<std::string>{"onSceneEnter(0)"});
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    _harness.advanceSeconds(0.5f);
    EXPECT_EQ(_harness.director().getRunningScene(), scene);
    // The end of the fade must not announce the scene a second time.
    EXPECT_EQ(_host.countCalls("onSceneEnter"), 1);
}

TEST_F(GameSceneTest, ThePauseButtonTurnsGreyWhilePressed) {
    GameScene* scene = started();
    ASSERT_NE(scene, nullptr);
    engine::Menu* menu = scene->getPauseMenu();
    ASSERT_NE(menu, nullptr);
    auto* button = dynamic_cast<MenuItemSpriteFrame*>(menu->getChildren().at(0));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getSelectedColor(), engine::Color3B::gray());

    // The button's position is relative to its menu, while touches are given in world points.
    const Vec2 at = menu->convertToWorldSpace(button->getPosition());
    _harness.touchDown(at);
    _harness.advanceFrames(1);
    EXPECT_EQ(button->getColor(), engine::Color3B::gray());
    _harness.touchUp(at);
    _harness.advanceFrames(1);
    EXPECT_EQ(button->getColor(), engine::Color3B::white());
    // A release on the button also triggers it, so the pause menu must be there.
    EXPECT_NE(scene->getChildByTag(GameScene::kPauseLayerTag), nullptr);
}

// A picture of the heads-up display or the start card that the sheet lacks is named once
// and left out; the run still starts and its score still shows.
TEST_F(GameSceneTest, AMissingPictureIsNamedOnceAndLeftOut) {
    // The sheet and picture to leave out, and a check that the part of the display drawn from it
    // is really gone.
    struct Case {
        const char* sheet;
        const char* frame;
        bool (*absent)(const GameScene&);
    };
    const Case cases[] = {
        {"main_gameimage.plist", "main_score.png",
         [](const GameScene& s) { return !s.getChildByTag(GameScene::kScoreFrameTag); }},
        {"main_gameimage.plist", "icon_heart_on.png",
         [](const GameScene& s) { return s.getHeartSprites().empty(); }},
        {"main_gameimage.plist", "main_frame_pause.png",
         [](const GameScene& s) { return !s.getPauseMenu(); }},
        {"main_gameimage.plist", "main_back.png",
         // nothing below the play field
         [](const GameScene& s) { return s.getChildren().front() == s.getGameLayer(); }},
        {"help_gameimage.plist", "help_bg.png",
         [](const GameScene& s) { return !s.getChildByTag(GameScene::kStartCardTag); }},
    };
    // The game's geometry, where the score frame is 260 x 34 points.
    _harness.director().setContentScaleFactor(2.0f);
    _harness.setDesignResolution(568, 320);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        // Both sheets are loaded again for each case, so the picture left out by the previous one
        // is back and cannot add a second problem to the log.
        for (const char* sheet : {"main_gameimage.plist", "help_gameimage.plist"})
            ASSERT_TRUE(
                qvtest::loadSheetWithout(sheet, std::string(sheet) == c.sheet ? c.frame : ""));
        // Starts listening before the scene is built, so a message given during building or on the
        // first tap is counted; one in total is allowed.
        qvtest::LogCapture log;
        GameScene* scene = started();
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(log.problemCount(), 1u);
        EXPECT_TRUE(log.contains(c.frame));
        EXPECT_TRUE(c.absent(*scene));
        EXPECT_TRUE(scene->getIsGameStart());
        // The score keeps its place in the top-left corner, frame or not.
        engine::Label* score = scene->getScoreLabel();
        ASSERT_NE(score, nullptr);
        // The numbers follow from a frame of 260 x 34 points at the corner of a 320-point-high
        // screen: the right edge at -1 + 165.1 = 164.1 and the middle at 321 - 17 = 304. They are
        // written out because one of the cases has no frame to measure.
        EXPECT_NEAR(score->getBoundingBox().getMaxX(), -1 + 0.635f * 260, 0.5f);
        EXPECT_NEAR(score->getBoundingBox().getMidY(), 321 - 17, 0.5f);
        // Losing a heart must also work when there are no heart pictures to animate.
        scene->decreaseOnceHeart();
        _harness.advanceSeconds(2.5f);
        EXPECT_EQ(scene->getHeartsLeft(), 2);
    }
}

// With no pause menu to show, pausing would freeze the run for good: it goes on instead.
TEST_F(GameSceneTest, APauseMenuThatCannotBeBuiltLeavesTheRunGoing) {
    GameScene* scene = started();
    ASSERT_NE(scene, nullptr);
    // Taken out only after the run has started, so the play scene itself is complete and just the
    // pause menu fails to build.
    for (const char* frame : {"pause_btn_title.png", "pause_btn_back.png"})
        engine::SpriteFrameCache::getInstance()->removeSpriteFrameByName(frame);
    // Forgets the calls made while the scene came up, so the count of zero below speaks for the
    // pause attempt alone.
    _host.takeCalls();
    scene->pauseTouched(nullptr);
    EXPECT_EQ(scene->getChildByTag(GameScene::kPauseLayerTag), nullptr);
    EXPECT_FALSE(_harness.director().isPaused());
    EXPECT_TRUE(scene->getPauseMenu()->isEnabled());
    EXPECT_EQ(_host.countCalls("onSceneEnter"), 0);
}

TEST_F(GameSceneTest, LeavingForTheTitleSavesNoScore) {
    GameScene* scene = started();
    ASSERT_NE(scene, nullptr);
    // Would take first place in the empty ranking, so the 0 read at the end shows that leaving
    // this way skips the ranking.
    scene->setScore(40);
    scene->pauseGame(false);
    scene->titleTouched();
    EXPECT_TRUE(scene->getIsGameOver());
    // The pause must be lifted before leaving; while the director stood still, the change to the
    // title scene could not play out.
    EXPECT_FALSE(_harness.director().isPaused());
    EXPECT_TRUE(_settings.storedBool(PrivateUserDefault::kIsEnding, false));
    _harness.advanceSeconds(1.0f);
    EXPECT_EQ(_harness.director().getRunningScene(), _titleScene.get());
    EXPECT_EQ(GameScene::getBestPoint(GameMode::Normal, 1), 0);
    EXPECT_TRUE(_results.empty());
}

TEST_F(GameSceneTest, StreakColoursFollowTheChosenBall) {
    EXPECT_EQ(GameLayer::motionStreakColorFor(1), (engine::Color3B{229, 255, 213}));
    EXPECT_EQ(GameLayer::motionStreakColorFor(7), (engine::Color3B{255, 233, 187}));
    EXPECT_EQ(GameLayer::motionStreakColorFor(12), (engine::Color3B{206, 206, 206}));
    // The values just outside the known range of 1 to 12, and a negative one, fall back to white.
    for (int unknown : {0, 13, -1})
        EXPECT_EQ(GameLayer::motionStreakColorFor(unknown), engine::Color3B::white());
    // Chosen before the scene is built, so the streak made along with the field already carries
    // this ball's colour.
    GameManager::getInstance()->setCurrentCharacter(3);
    GameScene* scene = showPlayScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->getGameLayer()->getMotionStreak(), nullptr);
    EXPECT_EQ(scene->getGameLayer()->getMotionStreak()->getColor(),
              (engine::Color3B{213, 239, 255}));
}

}  // namespace
