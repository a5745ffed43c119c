// The leapfrogging of the three courses of the shipped level: which course moves, where
// it lands, and that everything of it moves together.
#include <gtest/gtest.h>

#include <vector>

#include "Game/GameLayer.h"
#include "Game/Object/EnemySprite.h"
#include "Game/Object/LineObject.h"
#include "Game/Object/PRKit/PRFilledPolygon.h"
#include "Game/Object/PlayerObject.h"
#include "engine/actions/Fade.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/Move.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"
#include "engine/sprite/Sprite.h"
#include "tests/game/level/LevelFixture.h"

namespace {

using engine::Vec2;

constexpr float kTolerance = 1e-2f;

/// Every x that moves with course `course`.
std::vector<float> courseXs(const GameLayer& field, int course) {
    const GameLayer::Courses& courses = field.getCourses();
    const auto c = static_cast<size_t>(course - 1);
    std::vector<float> xs;
    for (int wall : {2 * course - 1, 2 * course}) {
        const auto w = static_cast<size_t>(wall);
        xs.push_back(courses.lines[w]->getPositionX());
        for (const Vec2& p : courses.linePoints[w]) xs.push_back(p.x);
    }
    for (LineObject* line : courses.bufferLines[c]) xs.push_back(line->getPositionX());
    for (const Vec2& p : courses.savePoints[c]) xs.push_back(p.x);
    for (EnemySprite* enemy : courses.enemies[c]) xs.push_back(enemy->getPositionX());
    for (FilledPolygon* polygon : courses.polygons[c]) xs.push_back(polygon->getPositionX());
    for (engine::Sprite* coin : courses.coins[c]) xs.push_back(coin->getPositionX());
    return xs;
}

class CourseRecyclingTest : public qvtest::LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        field = makeField();
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(field->getCourses().recyclable);
        lapLength = lastX(5) - firstX(1);
        for (int c = 1; c <= 3; ++c) loaded[c - 1] = courseXs(*field, c);
    }

    float firstX(int entry) const {
        return field->getCourses().linePoints[static_cast<size_t>(entry)].front().x;
    }
    float lastX(int entry) const {
        return field->getCourses().linePoints[static_cast<size_t>(entry)].back().x;
    }

    /// Shows the walls of every course but `hidden` and runs the step once with the ball
    /// moving at `vx`. The hidden walls are out of range, so, as the objects pass does for
    /// such walls, their reset-position flags are cleared first.
    void recycleWithHidden(int hidden, float vx) {
        for (size_t i = 1; i < field->getCourses().lines.size(); ++i) {
            LineObject* wall = field->getCourses().lines[i];
            wall->setVisible(wall->getlineCourse() != hidden);
            if (!wall->isVisible()) wall->setisResetPosition(false);
        }
        field->getPlayer()->setspeedP({vx, 0});
        field->recycleCourses();
    }

    /// Every x of course `course` is its loaded value plus `laps` lap lengths.
    void expectCourseAt(int course, float laps) {
        const std::vector<float> now = courseXs(*field, course);
        const std::vector<float>& before = loaded[static_cast<size_t>(course - 1)];
        ASSERT_EQ(now.size(), before.size());
        for (size_t i = 0; i < now.size(); ++i)
            ASSERT_NEAR(now[i], before[i] + laps * lapLength, kTolerance)
                << "course " << course << ", x " << i;
    }

    /// The wall nodes still draw where the collision code believes the walls are.
    void expectWallsConsistent() {
        for (size_t i = 0; i < field->getCourses().lines.size(); ++i) {
            const std::vector<Vec2> drawn = field->getCourses().lines[i]->getPolylinePoints();
            const std::vector<Vec2>& stored = field->getCourses().linePoints[i];
            ASSERT_EQ(drawn.size(), stored.size());
            for (size_t k = 0; k < drawn.size(); ++k)
                ASSERT_NEAR(drawn[k].x, stored[k].x, kTolerance) << "line " << i << ", point " << k;
        }
    }

    void expectCounters(int nextCourse, int lapCount) {
        EXPECT_EQ(field->getCourses().next, nextCourse);
        EXPECT_EQ(field->getCourses().lap, lapCount);
    }

    GameLayer* field = nullptr;
    float lapLength = 0;
    std::vector<float> loaded[3];
};

TEST_F(CourseRecyclingTest, NothingMovesAtRestBackwardAtTheStartOrWhileBusy) {
    // Three courses of 2432, 2816 and 3200 points.
    EXPECT_NEAR(lapLength, 8448.0f, kTolerance);
    struct Case {
        const char* what;
        int hidden;
        float vx;
        bool busy;
    };
    for (const Case& c :
         {Case{"at rest", 1, 0.0f, false}, Case{"at rest, all hidden", -1, 0.0f, false},
          Case{"backward at the start", 3, -80.0f, false},
          Case{"backward, all hidden", -1, -80.0f, false}, Case{"busy", 1, 80.0f, true}}) {
        SCOPED_TRACE(c.what);
        field->setRecyclingBusy(c.busy);
        if (c.hidden == -1) {
            for (size_t i = 1; i < field->getCourses().lines.size(); ++i)
                field->getCourses().lines[i]->setVisible(false);
            field->getPlayer()->setspeedP({c.vx, 0});
            field->recycleCourses();
        } else {
            recycleWithHidden(c.hidden, c.vx);
        }
        for (int course = 1; course <= 3; ++course) expectCourseAt(course, 0);
        expectCounters(1, 0);
    }
}

TEST_F(CourseRecyclingTest, ForwardEachCourseLeavesBehindIsSetAfterTheLast) {
    struct Step {
        int course;  // the one left behind
        int nextCourse, lapCount;
    };
    int laps[3] = {0, 0, 0};
    for (const Step& s : {Step{1, 2, 1}, Step{2, 3, 2}, Step{3, 1, 3}, Step{1, 2, 4}}) {
        SCOPED_TRACE(testing::Message() << "course " << s.course << " left behind");
        const int ahead = s.course == 1 ? 3 : s.course - 1;
        const float aheadEnd = lastX(2 * ahead - 1);
        recycleWithHidden(s.course, 120.0f);
        ++laps[s.course - 1];
        for (int c = 1; c <= 3; ++c) expectCourseAt(c, static_cast<float>(laps[c - 1]));
        // It begins where the course that was ahead ends.
        EXPECT_NEAR(firstX(2 * s.course - 1), aheadEnd, kTolerance);
        EXPECT_NEAR(firstX(2 * s.course), lastX(2 * ahead), kTolerance);
        expectCounters(s.nextCourse, s.lapCount);
        expectWallsConsistent();
        EXPECT_TRUE(
            field->getCourses().lines[static_cast<size_t>(2 * s.course - 1)]->getisResetPosition());
        // In its new place the course is ahead and no longer left behind: running the step
        // again with the same walls hidden moves nothing more.
        recycleWithHidden(s.course, 120.0f);
        expectCourseAt(s.course, static_cast<float>(laps[s.course - 1]));
        expectCounters(s.nextCourse, s.lapCount);
    }
}

TEST_F(CourseRecyclingTest, TurningBackUndoesTheMovesCourseByCourse) {
    // Course 1 moved ahead, then the ball turns back: course 1 is set in front of course 2
    // again, exactly where it was loaded.
    recycleWithHidden(1, 120.0f);
    expectCounters(2, 1);
    recycleWithHidden(1, -120.0f);
    expectCounters(1, 0);
    for (int c = 1; c <= 3; ++c) expectCourseAt(c, 0);
    EXPECT_NEAR(lastX(1), firstX(3), kTolerance);
    EXPECT_NEAR(lastX(2), firstX(4), kTolerance);
    expectWallsConsistent();

    // After a full cycle, turning back brings course 3 in front of course 1, then course 2
    // in front of course 3.
    recycleWithHidden(1, 120.0f);
    recycleWithHidden(2, 120.0f);
    recycleWithHidden(3, 120.0f);
    expectCounters(1, 3);
    recycleWithHidden(3, -120.0f);
    expectCounters(3, 2);
    expectCourseAt(3, 0);
    EXPECT_NEAR(lastX(5), firstX(1), kTolerance);
    EXPECT_NEAR(lastX(6), firstX(2), kTolerance);
    recycleWithHidden(2, -120.0f);
    expectCounters(2, 1);
    expectCourseAt(2, 0);
    EXPECT_NEAR(lastX(3), firstX(5), kTolerance);
    expectCourseAt(1, 1);
    expectWallsConsistent();
}

TEST_F(CourseRecyclingTest, AMovedCourseStartsOverItsEnemiesAndCoins) {
    EnemySprite* enemy = field->getCourses().enemies[0][0];
    enemy->startMove();
    harness.advanceFrames(20);
    // A coin taken just before: half way through its fly-up, which would end by putting it
    // back where it was taken and hiding it.
    engine::Sprite* coin = field->getCourses().coins[0][0];
    const Vec2 takenAt = coin->getPosition();
    coin->setOpacity(254);
    coin->runAction(
        engine::Sequence::create(engine::Spawn::create(engine::MoveBy::create(0.3f, Vec2{0, 30}),
                                                       engine::FadeOut::create(0.3f)),
                                 engine::CallFunc::create([coin, takenAt] {
                                     coin->setPosition(takenAt);
                                     coin->setVisible(false);
                                 })));
    harness.advanceFrames(9);
    const float coinX = coin->getPositionX();

    recycleWithHidden(1, 120.0f);
    EXPECT_FALSE(enemy->getIsMoving());
    ASSERT_NE(enemy->getBox(), nullptr);
    // The box is back at the start of its path, at the enemy's new place.
    EXPECT_NEAR(enemy->getBox()->getPositionX(), enemy->getPositionX(), kTolerance);

    harness.advanceFrames(30);
    EXPECT_EQ(coin->getOpacity(), 255);
    EXPECT_TRUE(coin->isVisible());
    EXPECT_NEAR(coin->getPositionX(), coinX + lapLength, kTolerance);
    for (engine::Sprite* other : field->getCourses().coins[0]) {
        EXPECT_EQ(other->getOpacity(), 255);
        EXPECT_TRUE(other->isVisible());
    }
}

// Driven by the objects pass: course 1 moves ahead in the first pass after the ball is so
// far into course 2 that course 1's walls are out of range behind it, and not before.
TEST_F(CourseRecyclingTest, TheObjectsPassMovesCourseOneOnceTheBallHasLeftIt) {
    PlayerObject* ball = field->getPlayer();
    ball->setIsAlive(false);  // walls and enemies are not what is tested here
    ball->setspeedP({120, 0});
    const float outOfRange = lastX(2) + 0.35f * field->getVisibleSize().width + field->getCourses().segmentWindow;
    const float courseOneStart = firstX(1);
    bool moved = false;
    for (float px = outOfRange - 100; px < outOfRange + 60; px += 20) {
        ball->setPosition(px, 400);
        field->checkCollisionForPlayerWithObjects();
        field->recycleCourses();
        if (!moved && firstX(1) != courseOneStart) {
            moved = true;
            EXPECT_GT(px, outOfRange);
            EXPECT_LE(px, outOfRange + 20 + kTolerance);
        }
    }
    ASSERT_TRUE(moved);
    expectCourseAt(1, 1);
    expectCourseAt(2, 0);
    expectCourseAt(3, 0);
    expectCounters(2, 1);
    EXPECT_EQ(field->getCourses().current, 2);
    expectWallsConsistent();
}

}  // namespace
