// The once-per-frame pass over the course objects: coins, enemies, scenery and the walls.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Game/Object/PRKit/PRFilledPolygon.h"
#include "Utils/GameManager.h"
#include "engine/render/Texture2D.h"
#include "tests/game/Game/FieldFixture.h"

namespace {

using engine::Vec2;

// The fixture fixes the ball at one known point, so each test can place its objects by distance
// from `_ballAt`. Distances then decide the outcome alone, apart from the current course.
class ObjectsPassTest : public qvtest::FieldFixture {
protected:
    void SetUp() override {
        // The base set-up must come first, because it prepares `_ball` and `_field`. A fatal
        // failure inside it leaves only that function, so the check after it keeps this one from
        // using a ball that may not exist.
        FieldFixture::SetUp();
        if (HasFatalFailure()) return;
        _ball->setPosition(_ballAt);
    }
    // Runs the pass directly and advances no frame, so what changes between two checks around a
    // single call is the pass's own work.
    void pass() const { _field->checkCollisionForPlayerWithObjects(); }
    FilledPolygon* addPolygon(int course, float x) {
        FilledPolygon* polygon =
            FilledPolygon::create(_texture.get(), {{0, 0}, {10, 0}, {0, 10}}, false);
        // ASSERT macros need a function returning void, so a failed creation is recorded here and
        // null is returned by hand.
        EXPECT_NE(polygon, nullptr);
        if (!polygon) return nullptr;
        polygon->setPosition(x, 0);
        _field->addChild(polygon);
        // Being a child of the field is not enough: the polygon is also registered under its
        // course, and the pass picks scenery by course. The order of calls sets the index within
        // the course that the tests refer to.
        _field->addFilledPolygon(course, polygon);
        return polygon;
    }

    const Vec2 _ballAt{400, 300};
    // Four bytes for each of 16 x 16 pixels make 1024. Members are initialised in the order of
    // declaration, so the pixels must stand before the texture that reads them.
    const std::vector<uint8_t> _pixels = std::vector<uint8_t>(16 * 16 * 4, 200);
    engine::RefPtr<engine::Texture2D> _texture{
        engine::Texture2D::createWithRgba(_pixels.data(), 16, 16, true)};
};

TEST_F(ObjectsPassTest, CoinsOfTheCurrentCourseAreCollectedOnceWhenTheBallFliesClose) {
    // The two coins beside the ball bracket the collecting distance: 0.6 of the ball's width is
    // taken, 0.66 is not.
    engine::Sprite* near = addCoin(1, _ballAt + Vec2{0.6f * ballWidth(), 0});
    engine::Sprite* far = addCoin(1, _ballAt + Vec2{501, 0});
    engine::Sprite* atTheEdge = addCoin(1, _ballAt + Vec2{-500, 0});
    engine::Sprite* passedBy = addCoin(1, _ballAt + Vec2{0.66f * ballWidth(), 0});
    // This coin lies right on the ball, so only its course keeps it from being collected in the
    // first pass.
    engine::Sprite* otherCourse = addCoin(2, _ballAt);
    pass();
    EXPECT_EQ(GameManager::getInstance()->getTotalCoin(), 1);
    EXPECT_EQ(effectsPlayed("SE_Coin.mp3"), 1);
    // One step of the fade, from 255 to 254, marks a coin as collected; coins left alone keep 255.
    EXPECT_EQ(near->getOpacity(), 254);
    EXPECT_FALSE(far->isVisible());
    EXPECT_TRUE(atTheEdge->isVisible()) << "500 away is still near";
    EXPECT_TRUE(passedBy->isVisible());
    EXPECT_EQ(passedBy->getOpacity(), 255);
    EXPECT_EQ(otherCourse->getOpacity(), 255);

    // It flies up and fades while the ball stays beside it; it is not counted again.
    const Vec2 home = near->getPosition();
    for (int frame = 0; frame < 30; ++frame) {
        _harness.advanceFrames(1);
        pass();
    }
    EXPECT_EQ(GameManager::getInstance()->getTotalCoin(), 1);
    EXPECT_EQ(effectsPlayed("SE_Coin.mp3"), 1);
    EXPECT_FALSE(near->isVisible());
    EXPECT_EQ(near->getPosition(), home) << "back in place, hidden, for the course's next lap";

    // In course 2 its own coins count.
    _field->setCurrentCourse(2);
    // The total carries on from course 1, so the second coin brings it to 2.
    pass();
    EXPECT_EQ(GameManager::getInstance()->getTotalCoin(), 2);
    EXPECT_EQ(otherCourse->getOpacity(), 254);
}

TEST_F(ObjectsPassTest, EnemiesNearTheBallMoveAndKillItOnContactFarOnesStopAndHide) {
    EnemySprite* touching = addEnemy(1, _ballAt);
    EnemySprite* far = addEnemy(1, _ballAt + Vec2{601, 0});
    EnemySprite* atTheEdge = addEnemy(1, _ballAt + Vec2{600, 0});
    // Placed exactly like the touching enemy, so its standing still can only come from its course.
    EnemySprite* otherCourse = addEnemy(2, _ballAt + Vec2{0, 0});
    pass();
    EXPECT_TRUE(atTheEdge->isVisible()) << "600 away is still near";
    EXPECT_TRUE(atTheEdge->getIsMoving());
    EXPECT_TRUE(touching->isVisible());
    EXPECT_TRUE(touching->getIsMoving());
    EXPECT_FALSE(far->isVisible());
    EXPECT_FALSE(far->getIsMoving());
    EXPECT_FALSE(otherCourse->getIsMoving()) << "course 1 tests its own enemies only";
    EXPECT_FALSE(_ball->getIsAlive());
    EXPECT_EQ(_scene->getHeartsLeft(), 2);
    EXPECT_TRUE(touching->getPauseMovement()) << "enemies freeze with the lost ball";

    // An enemy out of range stops.
    _ball->setPosition(_ballAt);
    // Now 700 to the left, while the far enemy above was 601 to the right, so both sides of the
    // 600 limit are covered.
    touching->setPositionX(_ballAt.x - 700);
    pass();
    EXPECT_FALSE(touching->getIsMoving());
    EXPECT_FALSE(touching->isVisible());
}

TEST_F(ObjectsPassTest, EachCourseLooksAtItsNeighboursEnemiesAndScenery) {
    // Three of each per course, all near the ball; which ones the pass reaches shows in
    // which ones start moving or are made visible.
    std::vector<std::vector<EnemySprite*>> enemies(3);
    std::vector<std::vector<FilledPolygon*>> polygons(3);
    for (int course = 1; course <= 3; ++course)
        for (int i = 0; i < 3; ++i) {
            // The offsets run from (100, 200) to (200, 200), about 224 to 283 from the ball. That
            // is well inside 600, so range never decides here, only the lists the pass goes
            // through.
            enemies[course - 1].push_back(addEnemy(course, _ballAt + Vec2{100.0f + 50 * i, 200}));
            polygons[course - 1].push_back(addPolygon(course, _ballAt.x));
        }
    // Courses count from 1 and indices from 0, so {3, 2} is the last object of course 3. The
    // vectors above start at 0, hence `course - 1` when they are used.
    struct Reached {
        int course, index;
    };
    struct Case {
        int current;
        std::vector<Reached> enemies, polygons;
    };
    // Courses 1 and 4 expect the same objects. Enemies and scenery have different neighbours: from
    // course 2 both lists include the first object of course 3, but only scenery adds the last one
    // of course 1.
    const std::vector<Case> cases = {
        {1, {{1, 0}, {1, 1}, {1, 2}}, {{1, 0}, {1, 1}, {1, 2}, {2, 0}, {3, 2}}},
        {4, {{1, 0}, {1, 1}, {1, 2}}, {{1, 0}, {1, 1}, {1, 2}, {2, 0}, {3, 2}}},
        {2, {{2, 0}, {2, 1}, {2, 2}, {3, 0}}, {{2, 0}, {2, 1}, {2, 2}, {3, 0}, {1, 2}}},
        {3, {{3, 0}, {3, 1}, {3, 2}, {2, 1}, {1, 0}}, {{3, 0}, {3, 1}, {3, 2}, {2, 1}, {1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        for (int course = 0; course < 3; ++course)
            for (int i = 0; i < 3; ++i) {
                // Every object starts each case stopped or hidden. Without this, those reached in
                // the previous case would still be moving or visible and would pass for reached
                // now.
                enemies[course][i]->stopMove();
                polygons[course][i]->setVisible(false);
            }
        _field->setCurrentCourse(c.current);
        pass();
        for (int course = 1; course <= 3; ++course)
            for (int i = 0; i < 3; ++i) {
                auto reached = [&](const std::vector<Reached>& list) {
                    for (const Reached r : list)
                        if (r.course == course && r.index == i) return true;
                    return false;
                };
                // Comparing with the expected value catches both errors: an object that was missed
                // and one that should have been left alone.
                EXPECT_EQ(enemies[course - 1][i]->getIsMoving(), reached(c.enemies))
                    << "enemy " << course << "/" << i;
                EXPECT_EQ(polygons[course - 1][i]->isVisible(), reached(c.polygons))
                    << "polygon " << course << "/" << i;
            }
    }
    EXPECT_TRUE(_ball->getIsAlive()) << "none of them was touching the ball";

    // Scenery is shown up to 3.5 view widths away, and hidden beyond.
    const float shownReach = 3.5f * _field->getVisibleSize().width;
    _field->setCurrentCourse(1);
    polygons[0][0]->setPositionX(_ballAt.x + shownReach);
    pass();
    EXPECT_TRUE(polygons[0][0]->isVisible());
    polygons[0][0]->setPositionX(_ballAt.x + shownReach + 1);
    pass();
    EXPECT_FALSE(polygons[0][0]->isVisible());
}

TEST_F(ObjectsPassTest, WallsShowNearTheBallTellItsCourseAndKillOnContact) {
    _field->setSegmentWindow(100);
    // The ball at height 300 gets walls at 500 and 100, and its x of 400 lies within their span of
    // 200 to 900.
    const float wallGap = 200;
    LineObject* start = addCourseLine(4, wallPoints(-900, -300, 200));
    LineObject* top = addCourseLine(1, wallPoints(200, 900, _ballAt.y + wallGap));
    LineObject* bottom = addCourseLine(1, wallPoints(200, 900, _ballAt.y - wallGap));
    LineObject* top2 = addCourseLine(2, wallPoints(1000, 1700, 500));
    LineObject* bottom2 = addCourseLine(2, wallPoints(1000, 1700, 100));
    // Deliberately the wrong course: the pass must work out course 1 from the walls around the
    // ball.
    _field->setCurrentCourse(2);
    pass();
    EXPECT_EQ(_field->getCourses().current, 1) << "the ball lies within course 1's walls";
    EXPECT_TRUE(top->isVisible());
    EXPECT_TRUE(bottom->isVisible());
    EXPECT_TRUE(top2->isVisible()) << "ahead within 0.65 of the view";
    EXPECT_FALSE(start->isVisible()) << "behind, beyond 0.35 of the view";
    EXPECT_TRUE(_ball->getIsAlive());

    // Over the start line.
    _ball->setPositionX(-500);
    // At -500 the ball is within the start line's span of -900 to -300, and course 2 now begins
    // 1500 ahead.
    pass();
    EXPECT_EQ(_field->getCourses().current, 4);
    EXPECT_FALSE(top2->isVisible());
    EXPECT_FALSE(bottom2->isVisible()) << "the partner follows";

    // Course 2: within its range, and only the walls' stored points count, not the nodes.
    top2->setPositionX(-5000);
    // The ball is inside the stored span of 1000 to 1700, while the moved node sits thousands of
    // points away. Judging by the node's position would hide the wall.
    _ball->setPositionX(1200);
    pass();
    EXPECT_EQ(_field->getCourses().current, 2);
    EXPECT_TRUE(top2->isVisible());

    // Half a point short of a wall's reach (half the ball's width less 3): still in play.
    _ball->setPosition(_ballAt.x, _ballAt.y - wallGap + ballWidth() / 2 - 2.5f);
    // With a ball 60 wide the reach would be 27. The ball's centre is now 27.5 above the lower
    // wall, so it survives; the next position, at 26.5, is inside the reach.
    _field->setCurrentCourse(1);
    pass();
    EXPECT_TRUE(_ball->getIsAlive());

    // Close enough to a wall: lost.
    _ball->setPosition(_ballAt.x, _ballAt.y - wallGap + ballWidth() / 2 - 3.5f);
    _field->setCurrentCourse(1);
    pass();
    EXPECT_FALSE(_ball->getIsAlive());
    EXPECT_EQ(_scene->getHeartsLeft(), 2) << "one heart, however many samples touch";
}

}  // namespace
