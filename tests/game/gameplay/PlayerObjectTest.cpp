/*
 * Steps the ball by hand through update and compares its speed, position, rotation and path
 * histories with worked sums. One update runs nine sub-steps, each adding a ninth of gravity,
 * moving the ball and recording its position; the field's stroke and buffer tests follow each
 * sub-step unless the frame is applying a pending force. ProbeField replaces those two tests with
 * counters and a hook, so a test can see when they run and change the ball between sub-steps.
 * Tests that need the field take the ball from getPlayer and finish with the field's cleanup,
 * while the others create a ball on its own.
 */
#include "Game/Object/PlayerObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <new>

#include "Game/GameLayer.h"
#include "Utils/GameManager.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Scene.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "tests/game/gameplay/PlayFixture.h"

namespace {

using engine::Vec2;

/// A play field whose stroke and buffer tests are counted and can act on the ball.
class ProbeField : public GameLayer {
public:
    static ProbeField* create() {
        // The non-throwing new returns null on failure, and the && then keeps init from being
        // called on a null pointer.
        auto* field = new (std::nothrow) ProbeField();
        return engine::createdOrNull(field, field && field->init());
    }
    // Does not call the GameLayer version, so no real stroke can disturb the ball. The counter
    // goes up before the hook runs, so the hook reads the number of the current sub-step, counted
    // from 1.
    void checkCollision() override {
        ++strokeTests;
        if (onStrokeTest) onStrokeTest(*this);
    }
    void checkCollisionForPlayerWithBuffer() override { ++bufferTests; }

    int strokeTests = 0;
    int bufferTests = 0;
    std::function<void(ProbeField&)> onStrokeTest;
};

class PlayerObjectTest : public qvtest::PlayFixture {};

TEST_F(PlayerObjectTest, StartsAsTheChosenBallAtHalfSize) {
    for (int character : {1, 3, 12}) {
        SCOPED_TRACE(character);
        GameManager::getInstance()->setCurrentCharacter(character);
        engine::RefPtr<PlayerObject> ball = PlayerObject::create();
        ASSERT_TRUE(ball);
        char name[32];
        std::snprintf(name, sizeof name, "main_ball_%d.png", character);
        EXPECT_TRUE(ball->isFrameDisplayed(
            engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name)));
        EXPECT_FLOAT_EQ(ball->getScale(), 0.5f);
        EXPECT_TRUE(ball->getIsAlive());
        EXPECT_EQ(ball->getspeedP(), Vec2{});
        EXPECT_FLOAT_EQ(ball->getGravity(), -3.5f);
        EXPECT_FALSE(ball->getisForceChange());
        EXPECT_EQ(ball->getcollisionForce(), Vec2{});
        EXPECT_EQ(ball->getprevCollisionForce(), Vec2{});
        EXPECT_FLOAT_EQ(ball->getJumpSpeed(), 0.0f);
        EXPECT_FLOAT_EQ(ball->getCollisionRadius(), 0.0f);
    }
    // A character without a picture makes no ball.
    GameManager::getInstance()->setCurrentCharacter(99);
    EXPECT_EQ(PlayerObject::create(), nullptr);
}

TEST_F(PlayerObjectTest, GravityActsPerFrameAndDistanceScalesWithTheFrameTime) {
    struct Case {
        float dt;
        Vec2 speed;
    };
    // The two balls at rest gain the same speed at 60 and 30 frames per second. The case with no
    // frame time still gains full gravity but does not move, and the last one rolls to the left.
    const Case cases[] = {{1.0f / 60, {0, 0}},
                          {1.0f / 30, {0, 0}},
                          {0.0f, {10, 0}},
                          {1.0f / 60, {90, 18}},
                          {1.0f / 60, {-45, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dt " << c.dt << " speed " << c.speed.x);
        engine::RefPtr<PlayerObject> ball = PlayerObject::create();
        ASSERT_TRUE(ball);
        ball->setPosition(100, 200);
        ball->setspeedP(c.speed);
        ball->update(c.dt);
        // Nine ninths of gravity, whatever the frame time.
        EXPECT_NEAR(ball->getspeedP().y, c.speed.y - 3.5f, 1e-4f);
        EXPECT_FLOAT_EQ(ball->getspeedP().x, c.speed.x);
        // Sub-step k moves by the speed after k + 1 ninths of gravity.
        float dy = 0;
        // From rest at 1/60 s the ninths add up to 45 / 9 = 5, so dy is -3.5 * 5 / 540, about
        // -0.032.
        for (int k = 1; k <= 9; ++k) dy += (c.speed.y - 3.5f * k / 9) * (c.dt / 9);
        // At speed 90 and 1/60 s the ball moves 1.5 points to 101.5, which the rolling rule below
        // turns into 3.75 degrees.
        EXPECT_NEAR(ball->getPositionX(), 100 + c.speed.x * c.dt, 1e-3f);
        EXPECT_NEAR(ball->getPositionY(), 200 + dy, 1e-3f);
        // Rolls clockwise (positive) to the right, 2.5 degrees per point.
        EXPECT_NEAR(ball->getRotation(), c.speed.x * c.dt * 2.5f, 1e-3f);
    }
}

TEST_F(PlayerObjectTest, ADeadBallStandsStill) {
    engine::RefPtr<ProbeField> field = ProbeField::create();
    ASSERT_TRUE(field);
    PlayerObject* ball = field->getPlayer();
    ball->setspeedP({30, 40});
    ball->setRotation(12);
    // A force is left pending on purpose: a dead ball must neither apply it nor clear the flag.
    ball->setisForceChange(true);
    ball->setcollisionForce({0, 100});
    ball->setIsAlive(false);
    const Vec2 before = ball->getPosition();
    ball->update(1.0f / 60);
    EXPECT_EQ(ball->getPosition(), before);
    EXPECT_FLOAT_EQ(ball->getRotation(), 12);
    EXPECT_EQ(ball->getspeedP(), (Vec2{30, 40}));
    EXPECT_TRUE(ball->getisForceChange());  // still pending for when it lives again
    // Empty histories and a stroke count of zero show that no sub-step ran at all, not merely that
    // the ball ended where it began.
    EXPECT_TRUE(field->getRun().path.first.empty());
    EXPECT_TRUE(field->getRun().path.second.empty());
    EXPECT_TRUE(field->getRun().path.third.empty());
    EXPECT_EQ(field->strokeTests, 0);
    field->cleanup();
}

TEST_F(PlayerObjectTest, APendingForceIsSpreadOverTheNextStepWithoutCollisionTests) {
    engine::RefPtr<ProbeField> field = ProbeField::create();
    ASSERT_TRUE(field);
    PlayerObject* ball = field->getPlayer();
    ball->setspeedP({0, 0});
    // Spread over nine sub-steps, this adds 30 to the vertical speed each time. With gravity the
    // frame ends at 266.5, and the next one, with gravity alone, at 263.
    ball->setcollisionForce({60, 270});
    ball->setisForceChange(true);

    ball->update(1.0f / 60);
    EXPECT_FALSE(ball->getisForceChange());
    EXPECT_NEAR(ball->getspeedP().x, 60, 1e-3f);
    EXPECT_NEAR(ball->getspeedP().y, 270 - 3.5f, 1e-3f);
    EXPECT_EQ(field->strokeTests, 0) << "no test runs in the frame that applies a force";
    EXPECT_EQ(field->bufferTests, 0);
    // Positions are still recorded in a force frame; only the collision tests are left out.
    EXPECT_EQ(field->getRun().path.first.size(), 9u);

    // The force is used up: the next step only adds gravity, and the tests run again,
    // stroke before buffer after every sub-step.
    ball->update(1.0f / 60);
    EXPECT_NEAR(ball->getspeedP().y, 270 - 7.0f, 1e-3f);
    EXPECT_EQ(field->strokeTests, 9);
    EXPECT_EQ(field->bufferTests, 9);
    field->cleanup();
}

TEST_F(PlayerObjectTest, AForceStoredDuringAStepWaitsForTheNextStep) {
    engine::RefPtr<ProbeField> field = ProbeField::create();
    ASSERT_TRUE(field);
    PlayerObject* ball = field->getPlayer();
    // This speed lasts two sub-steps and part of the third, until the hook sets it to zero, so
    // none of it may appear in the sums below.
    ball->setspeedP({20, -50});
    // A bounce in the third sub-step, the way the stroke test stores one.
    field->onStrokeTest = [](ProbeField& f) {
        if (f.strokeTests != 3) return;
        PlayerObject* b = f.getPlayer();
        b->setspeedP({0, 0});
        // The old force has to be saved before the next line overwrites it.
        b->setprevCollisionForce(b->getcollisionForce());
        b->setcollisionForce({0, 180});
        b->setisForceChange(true);
    };
    ball->update(1.0f / 60);
    // The flag must survive the rest of the step that set it. If update cleared it at its end, the
    // bounce would be lost.
    EXPECT_TRUE(ball->getisForceChange());
    // After the bounce only six ninths of gravity were added, and no force.
    EXPECT_NEAR(ball->getspeedP().y, -3.5f * 6 / 9, 1e-4f);
    // A force stored midway does not switch off the tests for the sub-steps that remain.
    EXPECT_EQ(field->strokeTests, 9);

    field->onStrokeTest = nullptr;
    ball->update(1.0f / 60);
    EXPECT_FALSE(ball->getisForceChange());
    // The speed left from the last step is about -2.33; adding 180 and taking off 3.5 gives about
    // 174.17.
    EXPECT_NEAR(ball->getspeedP().y, -3.5f * 6 / 9 + 180 - 3.5f, 1e-3f);
    EXPECT_EQ(field->strokeTests, 9) << "the force frame runs no test";
    field->cleanup();
}

TEST_F(PlayerObjectTest, PositionHistoriesRecordEverySubStepAndStayBounded) {
    engine::RefPtr<ProbeField> field = ProbeField::create();
    ASSERT_TRUE(field);
    PlayerObject* ball = field->getPlayer();
    // Moving steadily to the right gives later positions a larger x, which the order check at the
    // end relies on.
    ball->setspeedP({120, 0});
    size_t maxFirst = 0, maxSecond = 0, maxThird = 0;
    // Sizes are sampled inside the stroke test, after every sub-step, so a history that grew too
    // long within a frame and was trimmed by its end would still be caught.
    field->onStrokeTest = [&](ProbeField& f) {
        maxFirst = std::max(maxFirst, f.getRun().path.first.size());
        maxSecond = std::max(maxSecond, f.getRun().path.second.size());
        maxThird = std::max(maxThird, f.getRun().path.third.size());
        // The newest entry of each is where the ball is now.
        EXPECT_EQ(f.getRun().path.first.back(), f.getPlayer()->getPosition());
        EXPECT_EQ(f.getRun().path.second.back(), f.getPlayer()->getPosition());
        EXPECT_EQ(f.getRun().path.third.back(), f.getPlayer()->getPosition());
    };
    ball->update(0.0f);
    // A step with no time still records nine copies of the unmoved position.
    ASSERT_EQ(field->getRun().path.second.size(), 9u);
    for (const Vec2& p : field->getRun().path.second) EXPECT_EQ(p, ball->getPosition());

    // 300 frames make 2700 sub-steps, far beyond both limits. A length of 99 can be reached in the
    // eleventh update at the earliest, and 199 in the twenty-third.
    for (int frame = 0; frame < 300; ++frame) ball->update(1.0f / 60);
    EXPECT_EQ(maxFirst, 99u);
    EXPECT_EQ(maxSecond, 199u);
    EXPECT_EQ(maxThird, 99u);
    // The second history runs oldest to newest.
    EXPECT_LT(field->getRun().path.second.front().x, field->getRun().path.second.back().x);
    field->cleanup();
}

}  // namespace
