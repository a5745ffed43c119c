/*
 * Builds path and ring enemies in a running scene, steps the harness a counted number of frames
 * and compares the position of each enemy's box with one worked out by hand. The box is a child of
 * the field, not of the enemy, so it is read in field coordinates or converted with boxInEnemy
 * when the movement itself is under test. Level points run y down while the scene runs y up, which
 * is why expected y values carry a minus sign. An enemy is configured, added to the field, built
 * and then started, in that order; stopping returns the box to its starting place. Speeds are
 * given per second and the harness runs 60 frames a second, so a one-frame step is the speed
 * divided by 60.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Game/Object/EnemySprite.h"
#include "engine/core/Scene.h"
#include "tests/game/support/SheetScene.h"
#include "tests/game/support/TestFrames.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScenarioHarness.h"

namespace {

using engine::Vec2;

constexpr float kNear = 1e-3f;
// The box is expected to carry this same z order, because it sits beside its enemy as another
// child of the field.
constexpr int kEnemyZOrder = 10;
constexpr int kEnemyTag = 10;
// The box of the game's sheet is 96 points square, shown at 0.75.
constexpr float kBoxSide = 72.0f;

using qvtest::expectNear;

/// A stand-in for the play field, placed off the origin so that field, enemy and scene
/// coordinates all differ.
class EnemySpriteTest : public qvtest::SheetSceneTest {
protected:
    EnemySpriteTest() : SheetSceneTest({"main_gameimage.plist"}) {
        _field = engine::Node::create();
        _field->setPosition({100, 50});
        _harness.scene()->addChild(_field);
    }

    /// An enemy placed at `enemyPosition` in the field, added and built as the level loader
    /// does it.
    EnemySprite* addEnemy(EnemyType type, const std::vector<Vec2>& points,
                          const std::string& ring = {}, Vec2 enemyPosition = {200, 300}) {
        EnemySprite* enemy = EnemySprite::create();
        enemy->setEnemyType(type);
        enemy->setListPoint(points);
        enemy->setNameCircle(ring);
        enemy->setPosition(enemyPosition);
        // Has to come before buildEnemy, which puts the box into the enemy's parent. An enemy
        // built without a parent raises an assertion and gets no box.
        _field->addChild(enemy, kEnemyZOrder, kEnemyTag);
        enemy->buildEnemy();
        return enemy;
    }

    // Plain pointers to nodes the field holds as children. The order of the members matters, since
    // the tests unpack them as [path, circle].
    struct Moving {
        EnemySprite* path;
        EnemySprite* circle;
    };
    /// A path enemy along `pathPoints` and a circle enemy on an 80-point ring at (600, 300),
    /// both started.
    Moving startPathAndCircle(const std::vector<Vec2>& pathPoints) {
        // The frame has to be registered before the circle enemy is built, because the radius
        // comes from the ring's size: 80 points wide gives 40.
        qvtest::addTestFrames({"ring80.png"}, 80, 80);
        Moving moving{addEnemy(ENEMY_LINE, pathPoints),
                      addEnemy(ENEMY_CIRCLE, {}, "ring80.png", {600, 300})};
        moving.path->startMove();
        moving.circle->startMove();
        return moving;
    }

    /// The box position in enemy space, where the movement arithmetic works.
    static Vec2 boxInEnemy(const EnemySprite* enemy) {
        // The box's position is relative to the field, the enemy's parent, so the enemy's
        // parent-to-node transform brings it into enemy space. With the enemy at (200, 300), a box
        // at (220, 290) becomes (20, -10), the mirrored level point (20, 10).
        return enemy->getParentToNodeTransform().apply(enemy->getBox()->getPosition());
    }

    engine::Node* _field = nullptr;
};

TEST_F(EnemySpriteTest, PathEnemyDrawsItsPathAndPutsTheBoxInTheField) {
    ASSERT_TRUE(_sheets.loaded);
    struct Case {
        const char* name;
        std::vector<Vec2> points;  // level units, y down
    };
    const Case cases[] = {
        {"level", {{20, 10}, {120, 10}}},
        {"falling to the right", {{0, 0}, {30, 40}}},
        {"rising to the left, with a third point", {{50, 50}, {10, 20}, {80, 90}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemySprite* enemy = addEnemy(ENEMY_LINE, c.points);
        const Vec2 p0 = c.points[0];
        const Vec2 p1 = c.points[1];

        // Counts the markers and also picks the point the next one should sit on, so markers in
        // the wrong order fail as well as a wrong number of them.
        size_t markers = 0;
        for (engine::Node* child : enemy->getChildren()) {
            if (child->getTag() != EnemySprite::kMarkerTag) continue;
            EXPECT_EQ(child->getLocalZOrder(), 1);
            expectNear(child->getPosition(), {c.points[markers].x, -c.points[markers].y}, kNear,
                       "markers sit on the mirrored points in order");
            ++markers;
        }
        EXPECT_EQ(markers, c.points.size());

        engine::Node* line = enemy->getChildByTag(EnemySprite::kLineTag);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->getLocalZOrder(), 0);
        // The angle is taken from the y-down level points without mirroring, because a positive
        // rotation turns clockwise on screen. For (0, 0) to (30, 40) it is atan2(40, 30), about
        // 53.13 degrees, and the line drops to the right.
        EXPECT_FLOAT_EQ(line->getRotation(), std::atan2(p1.y - p0.y, p1.x - p0.x) * 57.29578f);
        // The line's two ends land on the first two markers: this pins down both the scale
        // and the sense of the rotation.
        const engine::Size size = line->getContentSize();
        const engine::AffineTransform toEnemy = line->getNodeToParentTransform();
        // Half the height is the middle of the line's thickness, so the two points checked are the
        // ends of its centre line after scaling and rotation.
        expectNear(toEnemy.apply(Vec2{0, size.height / 2}), {p0.x, -p0.y}, kNear, "line start");
        expectNear(toEnemy.apply(Vec2{size.width, size.height / 2}), {p1.x, -p1.y}, 1e-2f,
                   "line end");

        engine::Sprite* box = enemy->getBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->getParent(), _field) << "the box lives in the field, not in the enemy";
        EXPECT_EQ(box->getLocalZOrder(), kEnemyZOrder);
        EXPECT_FLOAT_EQ(box->getScale(), 0.75f);
        expectNear(box->getPosition(), {200 + p0.x, 300 - p0.y}, kNear,
                   "the box starts on the first point, in field coordinates");
        // Enemy and box are siblings in the field, so each is taken out by its own call before the
        // next case adds its pair.
        enemy->removeFromParent();
        box->removeFromParent();
    }
}

TEST_F(EnemySpriteTest, PathEnemyShuttlesBetweenTheFirstTwoPointsAtFiftyUnitsASecond) {
    EnemySprite* enemy = addEnemy(ENEMY_LINE, {{0, 0}, {100, 0}, {100, 80}});
    enemy->setSpeedFactor(1.0f);
    enemy->startMove();
    EXPECT_TRUE(enemy->getIsMoving());

    // Two legs of 100 units at 50 units/s: out for about 2 s, back for about 2 s.
    std::vector<float> xs;
    for (int frame = 0; frame < 300; ++frame) {
        _harness.advanceFrames(1);
        const Vec2 box = boxInEnemy(enemy);
        EXPECT_NEAR(box.y, 0.0f, kNear) << "the third point only carries a marker";
        EXPECT_GE(box.x, -kNear);
        EXPECT_LE(box.x, 100.0f + kNear);
        xs.push_back(box.x);
    }
    // Index i holds the position after frame i + 1, so xs[0] is one step of about 0.833 and xs[59]
    // is a full second.
    EXPECT_NEAR(xs[0], 50.0f / 60.0f, kNear);
    EXPECT_NEAR(xs[59], 50.0f, 0.01f) << "one second covers half the leg";

    size_t farthest = 0;
    // The search stops at 200 frames, well past the first turn but before the box could come round
    // to the far end again. At 50/60 a frame, 97 is first reached on frame 117, at x = 97.5. The
    // strict comparison keeps the earliest of equal values.
    for (size_t i = 0; i < 200; ++i) farthest = xs[i] > xs[farthest] ? i : farthest;
    // It turns at the first step that brings it within 3 units, and is not snapped to the end.
    constexpr float kStep = 50.0f / 60;
    EXPECT_GE(xs[farthest], 97.0f) << "turns within 3 units of the far end";
    EXPECT_LT(xs[farthest], 97.0f + kStep) << "but no nearer than it must";
    EXPECT_GE(farthest + 1, 116u);
    EXPECT_LE(farthest + 1, 120u) << "the outward leg takes about 2 s";

    size_t nearest = farthest;
    // From 97.5 the box needs 114 steps to get within 3 units of the start, at x = 2.5. The frames
    // left over take it outward again but not back, so the smallest value marks this one turn.
    for (size_t i = farthest; i < xs.size(); ++i) nearest = xs[i] < xs[nearest] ? i : nearest;
    EXPECT_LE(xs[nearest], 3.0f) << "turns within 3 units of the start";
    EXPECT_GT(xs[nearest], 3.0f - kStep);
    EXPECT_GE(nearest - farthest, 112u);
    EXPECT_LE(nearest - farthest, 120u) << "the way back takes about 2 s too";
    EXPECT_GT(xs.back(), xs[nearest]) << "and it heads out again";
}

TEST_F(EnemySpriteTest, SpeedFactorScalesTheStep) {
    struct Case {
        float factor;
        float unitsPerFrame;
    };
    // A path's factor sets the pace only; a negative one must not drive the box off its path.
    const Case cases[] = {
        {1.0f, 50.0f / 60}, {2.0f, 100.0f / 60}, {0.5f, 25.0f / 60}, {-1.0f, 50.0f / 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        EnemySprite* enemy = addEnemy(ENEMY_LINE, {{0, 0}, {0, 200}});
        enemy->setSpeedFactor(c.factor);
        enemy->startMove();
        _harness.advanceFrames(1);
        const Vec2 first = boxInEnemy(enemy);
        _harness.advanceFrames(1);
        const Vec2 second = boxInEnemy(enemy);
        expectNear(first, {0, -c.unitsPerFrame}, kNear, "heads down the screen for y-down 200");
        EXPECT_NEAR(first.distance(second), c.unitsPerFrame, kNear);
        // The enemy stays in the field for the later cases, so it is stopped rather than left
        // moving beside them.
        enemy->stopMove();
    }
}

TEST_F(EnemySpriteTest, CircleEnemyOrbitsTheRingCentreClockwiseFromItsRightEdge) {
    qvtest::addTestFrames({"ring80.png"}, 80, 80);
    struct Case {
        float factor;
        int frames;
        Vec2 expected;  // box, in enemy space
    };
    // Ring 80 wide at the enemy's origin: centre (40, 40), radius 40; 50 degrees a second.
    const Case cases[] = {
        {1.0f, 0, {80, 40}},    // starts at the right edge, level with the centre
        {1.0f, 108, {40, 0}},   // a quarter turn clockwise: the bottom
        {1.0f, 216, {0, 40}},   // then the left
        {1.0f, 432, {80, 40}},  // a whole turn
        {2.0f, 54, {40, 0}},   {-1.0f, 108, {40, 80}},  // the other way round: the top
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "factor " << c.factor << ", " << c.frames << " frames");
        EnemySprite* enemy = addEnemy(ENEMY_CIRCLE, {}, "ring80.png");
        EXPECT_FLOAT_EQ(enemy->getRadius(), 40.0f);
        expectNear(enemy->getCentre(), {40, 40}, kNear, "centre");
        engine::Node* ring = enemy->getChildByTag(EnemySprite::kRingTag);
        ASSERT_NE(ring, nullptr);
        EXPECT_EQ(ring->getLocalZOrder(), -1);
        EXPECT_EQ(enemy->getBox()->getParent(), _field);

        enemy->setSpeedFactor(c.factor);
        enemy->startMove();
        // The first case advances no frames, so it reads the box just as startMove left it.
        _harness.advanceFrames(c.frames);
        expectNear(boxInEnemy(enemy), c.expected, 0.01f, "box");
        EXPECT_NEAR(boxInEnemy(enemy).distance(enemy->getCentre()), 40.0f, 0.01f);
        enemy->stopMove();
    }
}

TEST_F(EnemySpriteTest, RingsOfTheGameSheetSetTheRadius) {
    ASSERT_TRUE(_sheets.loaded);
    const struct {
        const char* frame;
        float radius;
    } rings[] = {{"enemy_ring_1.png", 80}, {"enemy_ring_2.png", 120}, {"enemy_ring_3.png", 160}};
    for (const auto& ring : rings) {
        EnemySprite* enemy = addEnemy(ENEMY_CIRCLE, {}, ring.frame, {500, 100});
        EXPECT_FLOAT_EQ(enemy->getRadius(), ring.radius) << ring.frame;
        // The ring's lower left corner is the enemy's origin, so the right edge lies two radii
        // across and one up. For radius 80 that is (500 + 160, 100 + 80) = (660, 180) in the
        // field.
        expectNear(enemy->getBox()->getPosition(), {500 + 2 * ring.radius, 100 + ring.radius},
                   kNear, ring.frame);
    }
}

TEST_F(EnemySpriteTest, StopPutsTheBoxBackSoAStartBeginsAfresh) {
    const auto [path, circle] = startPathAndCircle({{0, 0}, {100, 0}});
    // 3 s: the path enemy is on its way back, the circle past its bottom.
    _harness.advanceSeconds(3.0f);
    const Vec2 before = boxInEnemy(path);
    _harness.advanceFrames(1);
    // The restart check further down depends on this: had the box still been outward bound,
    // heading for the second point afterwards would not show that the direction was reset.
    ASSERT_LT(boxInEnemy(path).x, before.x) << "heading back to the start";

    path->stopMove();
    circle->stopMove();
    EXPECT_FALSE(path->getIsMoving());
    EXPECT_FALSE(circle->getIsMoving());
    expectNear(boxInEnemy(path), {0, 0}, kNear, "path box back on the first point");
    expectNear(boxInEnemy(circle), {80, 40}, kNear, "circle box back at the right edge");
    _harness.advanceFrames(30);
    expectNear(boxInEnemy(path), {0, 0}, kNear, "a stopped enemy stays put");

    path->startMove();
    circle->startMove();
    _harness.advanceFrames(1);
    EXPECT_NEAR(boxInEnemy(path).x, 50.0f / 60, kNear) << "heads for the second point again";
    // One frame makes the angle about 90.83 degrees, which puts the box near (79.996, 39.42): x
    // has hardly changed, while the drop in y shows which way it turns.
    EXPECT_GT(boxInEnemy(circle).x, 79.9f);
    EXPECT_LT(boxInEnemy(circle).y, 40.0f) << "angle 90 again, turning clockwise";
}

TEST_F(EnemySpriteTest, StopFollowsTheEnemyWhenItsCourseMoves) {
    const auto [path, circle] = startPathAndCircle({{10, 20}, {100, 20}});
    _harness.advanceFrames(45);

    // Recycling moves the enemy, then stops it: the box must follow into the new place.
    path->setPositionX(path->getPositionX() + 3000);
    circle->setPositionX(circle->getPositionX() + 3000);
    path->stopMove();
    circle->stopMove();
    expectNear(path->getBox()->getPosition(), {3210, 280}, kNear, "path");
    expectNear(circle->getBox()->getPosition(), {3680, 340}, kNear, "circle");

    path->startMove();
    _harness.advanceFrames(60);
    expectNear(path->getBox()->getPosition(), {3260, 280}, 0.01f, "moves along the moved path");
}

TEST_F(EnemySpriteTest, PauseMovementFreezesTheBoxAndClearingItGoesOnFromThere) {
    const auto [path, circle] = startPathAndCircle({{0, 0}, {100, 0}});
    _harness.advanceFrames(30);
    const Vec2 pathAt = boxInEnemy(path);
    const Vec2 circleAt = boxInEnemy(circle);

    path->setPauseMovement(true);
    circle->setPauseMovement(true);
    _harness.advanceFrames(90);
    // Compared exactly, without a tolerance, because a paused enemy must not write even a slightly
    // different position.
    EXPECT_EQ(boxInEnemy(path), pathAt);
    EXPECT_EQ(boxInEnemy(circle), circleAt);
    EXPECT_TRUE(path->getIsMoving()) << "paused, not stopped";

    path->setPauseMovement(false);
    circle->setPauseMovement(false);
    _harness.advanceFrames(1);
    EXPECT_NEAR(boxInEnemy(path).x, pathAt.x + 50.0f / 60, kNear);
    // 31 frames of turning in all: the pause lost no angle and added none.
    const double radians = (90.0 + 31 * 50.0 / 60) * 0.017453292;
    expectNear(boxInEnemy(circle),
               {static_cast<float>(40 + std::sin(radians) * 40),
                static_cast<float>(40 + std::cos(radians) * 40)},
               1e-3f, "circle");
}

TEST_F(EnemySpriteTest, CollisionBoxIsTheBoxShrunkOnEverySide) {
    EnemySprite* enemy = addEnemy(ENEMY_LINE, {{0, 0}, {100, 0}});
    const engine::Rect collision = enemy->getCollisionBox();
    const Vec2 centre = enemy->getBox()->getPosition();
    // The box's position is its centre, so half a side is taken off to reach the corner before the
    // inset of 7.5. Losing 7.5 on both sides leaves 72 - 15 = 57.
    EXPECT_FLOAT_EQ(collision.origin.x, centre.x - kBoxSide / 2 + 7.5f);
    EXPECT_FLOAT_EQ(collision.origin.y, centre.y - kBoxSide / 2 + 7.5f);
    EXPECT_FLOAT_EQ(collision.size.width, kBoxSide - 15);
    EXPECT_FLOAT_EQ(collision.size.height, kBoxSide - 15);

    // Too small to shrink: the rectangle closes on the centre instead of turning inside out.
    qvtest::addTestFrames({"main_box.png"}, 12, 12);
    EnemySprite* tiny = addEnemy(ENEMY_LINE, {{0, 0}, {100, 0}}, {}, {400, 400});
    const engine::Rect point = tiny->getCollisionBox();
    EXPECT_EQ(point, engine::Rect(400, 400, 0, 0)) << "the centre of the box, in the field";
}

TEST_F(EnemySpriteTest, EnemiesWithoutABoxNeitherMoveNorCollide) {
    qvtest::LogCapture log;
    EnemySprite* onePoint = addEnemy(ENEMY_LINE, {{0, 0}});
    EnemySprite* noRing = addEnemy(ENEMY_CIRCLE, {}, "no_such_ring.png");
    EnemySprite* orphan = EnemySprite::create();
    orphan->setListPoint({{0, 0}, {50, 0}});
    // Opened just before the orphan is built, so the single assertion it counts comes from that
    // build and not from the two enemies above.
    qvtest::AssertCapture caught;
    orphan->buildEnemy();  // no parent to hold a box: the caller's mistake
    // No parent holds the orphan, so this reference keeps it alive through the frames advanced
    // below; the release at the end balances it.
    orphan->retain();
    EXPECT_EQ(caught.count(), 1u);
    EXPECT_EQ(log.problemCount(), 3u) << "one line for each";
    EXPECT_TRUE(log.contains("2 points"));
    EXPECT_TRUE(log.contains("no_such_ring.png"));

    EXPECT_EQ(onePoint->getChildrenCount(), 0u) << "one point builds nothing at all";
    // Spans -1e9 to 1e9 on both axes, so a rectangle anywhere near the play field would meet it.
    // The collision box of an enemy without a box must miss even this one.
    const engine::Rect everywhere(-1e9f, -1e9f, 2e9f, 2e9f);
    for (EnemySprite* enemy : {onePoint, noRing, orphan}) {
        EXPECT_EQ(enemy->getBox(), nullptr);
        EXPECT_FALSE(enemy->getCollisionBox().intersectsRect(everywhere));
        // Each of these calls must cope with a null box. update is called directly because the
        // orphan is not in the scene and would not be stepped by the harness.
        enemy->startMove();
        enemy->update(1.0f / 60);
        enemy->setVisibleEnemy(false);
        enemy->stopMove();
    }
    _harness.advanceFrames(3);
    // The two children are onePoint and noRing themselves.
    EXPECT_EQ(_field->getChildrenCount(), 2u) << "no stray boxes in the field";
    orphan->release();
}

TEST_F(EnemySpriteTest, VisibilityRebuildAndBadSpeedKeepTheEnemyWhole) {
    EnemySprite* enemy = addEnemy(ENEMY_LINE, {{0, 0}, {100, 0}});
    // Hiding the enemy node alone would leave the box on screen, as visibility passes from parent
    // to child and the two are siblings. setVisibleEnemy has to switch both.
    enemy->setVisibleEnemy(false);
    EXPECT_FALSE(enemy->isVisible());
    EXPECT_FALSE(enemy->getBox()->isVisible());
    enemy->setVisibleEnemy(true);
    EXPECT_TRUE(enemy->isVisible());
    EXPECT_TRUE(enemy->getBox()->isVisible());

    // A second build replaces the first: one box in the field, one set of decoration.
    const size_t fieldChildren = _field->getChildrenCount();
    const size_t enemyChildren = enemy->getChildrenCount();
    // Again two points, so the number of markers stays the same and the child counts can be
    // compared. The first point is unchanged too, which keeps the rebuilt box at (200, 300).
    enemy->setListPoint({{0, 0}, {40, 30}});
    enemy->buildEnemy();
    EXPECT_EQ(_field->getChildrenCount(), fieldChildren);
    EXPECT_EQ(enemy->getChildrenCount(), enemyChildren);
    expectNear(enemy->getBox()->getPosition(), {200, 300}, kNear, "rebuilt box");

    qvtest::LogCapture log;
    enemy->setSpeedFactor(1.5f);
    // NaN and infinity are each refused with one logged problem and leave the earlier 1.5 in
    // force. Once stored, either would spread through the step into the box's position, which the
    // last check would show.
    enemy->setSpeedFactor(std::numeric_limits<float>::quiet_NaN());
    enemy->setSpeedFactor(std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ(enemy->getSpeedFactor(), 1.5f);
    EXPECT_EQ(log.problemCount(), 2u);
    enemy->startMove();
    _harness.advanceFrames(10);
    EXPECT_TRUE(enemy->getBox()->getPosition().isFinite());
}

}  // namespace
