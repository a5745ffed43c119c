/*
 * Drives a trail strip by hand and checks the points it records and the triangles it queues. A
 * test places the streak, calls update with a chosen time step, then reads the recorded points or
 * draws into a renderer that keeps its vertices. The position has to be set before update, because
 * update is what samples it. Tests that need a point at the origin first set the starting-position
 * flag, since an unmoved streak otherwise records nothing. Streaks are held in RefPtr locals, and
 * the autorelease pool is emptied after the test body.
 */
#include "engine/draw/MotionStreak.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/core/Node.h"
#include "engine/render/Texture2D.h"
#include "tests/engine/draw/DrawTestSupport.h"
#include "tests/support/LogCapture.h"

using namespace engine;

namespace {

// Comparisons with NaN are false, so a check written as "less than zero" lets it through; it needs
// cases of its own.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The defaults give a one-second fade, so life falls by the time step itself, and no minimum
// distance, so a small move is enough to lay a point. The typed texture pointer selects the
// texture overload of create, not the one that takes a file name.
RefPtr<MotionStreak> makeStreak(float fade = 1.0f, float minSegment = 0.0f, float width = 4.0f,
                                Texture2D* texture = nullptr) {
    return RefPtr<MotionStreak>(
        MotionStreak::create(fade, minSegment, width, Color3B{255, 128, 0}, texture));
}

class MotionStreakTest : public testing::Test {
protected:
    // Runs after the RefPtr locals of the test body are gone, so the pool gives up its references
    // here and nothing carries over into the next test.
    void TearDown() override { drawtest::drain(); }
};

// Each bad row spoils one argument and keeps the others valid, so a refusal can only come from
// that argument. A minimum segment of zero is allowed, as the last check shows, while zero fade
// and zero width are not.
TEST_F(MotionStreakTest, FactoryRefusesBadNumbersAndMissingTextures) {
    struct Case {
        float fade, minSegment, width;
    };
    const Case bad[] = {{0, 0, 1},    {-1, 0, 1}, {kNaN, 0, 1}, {1, -1, 1},
                        {1, kNaN, 1}, {1, 0, 0},  {1, 0, kNaN}};
    for (const Case& c : bad) {
        // A new capture for each row keeps the count of one from including lines of earlier rows.
        qvtest::LogCapture log;
        EXPECT_EQ(MotionStreak::create(c.fade, c.minSegment, c.width, Color3B{}, nullptr), nullptr);
        EXPECT_EQ(log.problemCount(), 1u) << "one line says why";
    }
    {
        // The numbers are valid here, so the unreadable texture alone causes the refusal, and the
        // log has to name it.
        qvtest::LogCapture log;
        EXPECT_EQ(MotionStreak::create(0.8f, 0, 1, Color3B{}, "no_such_streak.png"), nullptr);
        EXPECT_TRUE(log.contains("no_such_streak.png"));
    }
    EXPECT_NE(makeStreak(), nullptr) << "no texture: a plain coloured strip";
}

// The set-up the play field uses: the streak is placed at the ball before its first
// update, and neither mode of the flag may draw a line from the origin.
TEST_F(MotionStreakTest, TrailNeverStartsAtTheOriginItWasCreatedAt) {
    {
        // With the flag set by hand, the first update records wherever the streak stands by then,
        // (50, 60), and not the place it was created at.
        SCOPED_TRACE("starting position initialised");
        RefPtr<MotionStreak> streak = makeStreak();
        streak->setStartingPositionInitialized(true);
        streak->setPosition(50, 60);
        streak->update(1.0f / 60);
        ASSERT_EQ(streak->getPoints().size(), 1u);
        EXPECT_EQ(streak->getPoints()[0].position, Vec2(50, 60));
    }
    {
        SCOPED_TRACE("waiting for the first move");
        // With the flag left alone, the streak waits for a move; the first update that sees one
        // records the new position and turns the flag on by itself.
        RefPtr<MotionStreak> streak = makeStreak();
        EXPECT_FALSE(streak->isStartingPositionInitialized());
        streak->update(1.0f / 60);
        EXPECT_TRUE(streak->getPoints().empty()) << "not moved yet: nothing recorded";
        streak->setPosition(50, 60);
        streak->update(1.0f / 60);
        ASSERT_EQ(streak->getPoints().size(), 1u);
        EXPECT_EQ(streak->getPoints()[0].position, Vec2(50, 60));
        EXPECT_TRUE(streak->isStartingPositionInitialized());
    }
}

// Life runs from 1 down to 0 and loses time step / fade per update, here 0.25 / 1. The point laid
// in the first update reads 1, 0.75, 0.5, 0.25 and is dropped in the fifth when it reaches 0. A
// point keeps full life in the update that lays it.
TEST_F(MotionStreakTest, PointsAgeOverTheFadeTimeAndAreDroppedWhenSpent) {
    RefPtr<MotionStreak> streak = makeStreak(/*fade=*/1.0f);
    streak->setStartingPositionInitialized(true);
    // Head moves 10 right per quarter second; expected lives after each update, oldest first.
    const std::vector<std::vector<float>> expected = {
        {1.0f},
        {0.75f, 1.0f},
        {0.5f, 0.75f, 1.0f},
        {0.25f, 0.5f, 0.75f, 1.0f},
        {0.25f, 0.5f, 0.75f, 1.0f},  // the first point is spent and gone
    };
    for (size_t step = 0; step < expected.size(); ++step) {
        streak->setPosition(static_cast<float>(step) * 10, 0);
        streak->update(0.25f);
        const auto& points = streak->getPoints();
        ASSERT_EQ(points.size(), expected[step].size()) << "after update " << step;
        for (size_t i = 0; i < points.size(); ++i)
            EXPECT_FLOAT_EQ(points[i].life, expected[step][i]);
        EXPECT_EQ(points.back().position, Vec2(static_cast<float>(step) * 10, 0));
    }
    // The head stops: no new points, the rest fade out one by one, then nothing is left.
    for (size_t left = 3; left-- > 0;) {
        // The loop variable takes the values 2, 1, 0 in the body, so the expected sizes are 3, 2,
        // 1. The point left at the end has 0.25 of its life, which the next update uses up.
        streak->update(0.25f);
        EXPECT_EQ(streak->getPoints().size(), left + 1) << "the last point stays until spent";
    }
    streak->update(0.25f);
    EXPECT_TRUE(streak->getPoints().empty());
    // The list is empty but the head has not moved since its last point, so an empty list alone
    // must not restart the trail.
    streak->update(0.25f);
    EXPECT_TRUE(streak->getPoints().empty()) << "a head standing still lays no new point";
    // Bad time steps change nothing and never put NaN into a life.
    streak->setPosition(100, 0);
    // The head did move, so one point is expected after the two bad updates, with its life still
    // 1: neither NaN nor raised by the negative step.
    streak->update(kNaN);
    streak->update(-1.0f);
    ASSERT_EQ(streak->getPoints().size(), 1u);
    EXPECT_FLOAT_EQ(streak->getPoints()[0].life, 1.0f);
}

TEST_F(MotionStreakTest, ShortMovesNaNPositionsAndResetsAddNoStrayPoints) {
    RefPtr<MotionStreak> streak = makeStreak(1.0f, /*minSegment=*/5.0f);
    streak->setStartingPositionInitialized(true);
    const float dt = 1.0f / 60;
    streak->update(dt);
    // Distance is measured from the last point laid, not from the previous head position. From 0,
    // the heads at 2 and 4.9 are too near and 5 is just enough; from 5, 7 is too near and 10 is
    // enough.
    for (float x : {2.0f, 4.9f, 5.0f, 7.0f, 10.0f}) {
        streak->setPosition(x, 0);
        streak->update(dt);
    }
    std::vector<float> xs;
    for (const auto& p : streak->getPoints()) xs.push_back(p.position.x);
    EXPECT_EQ(xs, (std::vector<float>{0, 5, 10})) << "points at least the minimum segment apart";

    // The updates so far add up to about a tenth of a second, far below the fade time, so the
    // three points are all still alive and a changed count could only come from the NaN.
    streak->setPosition(kNaN, 0);
    streak->update(dt);
    EXPECT_EQ(streak->getPoints().size(), 3u) << "a NaN head is skipped";

    // One point after the next move shows that the reset trail is not joined to the old one, which
    // ended at x = 10.
    streak->reset();
    EXPECT_TRUE(streak->getPoints().empty());
    streak->setPosition(200, 0);
    streak->update(dt);
    ASSERT_EQ(streak->getPoints().size(), 1u) << "a reset trail restarts at the head";
    EXPECT_EQ(streak->getPoints()[0].position, Vec2(200, 0));
}

TEST_F(MotionStreakTest, StripIsDrawnInTheParentsSpaceAndFadesTowardsTheTail) {
    // The parent is held only by the autorelease pool, so the pool must not be drained before the
    // last use of it.
    Node* parent = Node::create();
    parent->setPosition(1000, 0);
    RefPtr<MotionStreak> streak = makeStreak(1.0f, 0.0f, /*width=*/4.0f);
    parent->addChild(streak.get());
    streak->setStartingPositionInitialized(true);
    streak->setFastMode(true);
    for (int i = 0; i < 3; ++i) {
        streak->setPosition(static_cast<float>(i) * 10, 20);
        streak->update(0.25f);
    }

    drawtest::KeepingRenderer renderer;
    renderer.begin();
    // The recorded points already contain the streak's own position, so only the parent's
    // transform may be added. The head lands at 1000 + 20 = 1020; applying the streak's position
    // again would give 1040.
    parent->visit(renderer, AffineTransform::identity(), true);
    renderer.endFrame();
    EXPECT_EQ(renderer.vertices().size(), 6u) << "two per point";
    EXPECT_EQ(renderer.getLastFrameStats().triangles, 4u) << "two per segment";

    // Head: the streak's position in the parent, moved by the parent only, ±half width.
    const Vertex& headLeft = renderer.vertices()[4];
    // Points are queued oldest first with two vertices each, so 4 and 5 belong to the third point,
    // the head. The trail runs to the right, which puts its left edge above: 20 + 2 and 20 - 2.
    const Vertex& headRight = renderer.vertices()[5];
    EXPECT_EQ(headLeft.position, Vec2(1020, 22));
    EXPECT_EQ(headRight.position, Vec2(1020, 18));
    // The second texture coordinate runs from 0 at the oldest point to 1 at the head; the first
    // one is 0 along the left edge.
    EXPECT_EQ(headLeft.texCoord, Vec2(0, 1));
    EXPECT_EQ(renderer.vertices()[0].texCoord, Vec2(0, 0));
    // Colour: the tint at full life, premultiplied; older points fainter.
    EXPECT_EQ(headLeft.color, (Color4B{255, 128, 0, 255}));
    // The oldest point has aged through two updates and has half its life: 255 * 0.5 rounds to
    // 128, and premultiplied red 255 comes out the same.
    EXPECT_EQ(renderer.vertices()[0].color.a, 128);
    EXPECT_EQ(renderer.vertices()[0].color.r, 128);

    streak->tintWithColor(Color3B{0, 0, 255});
    // The colour must drop to zero along with the alpha, since premultiplied blending would still
    // add any colour left over.
    streak->setOpacity(0);
    renderer.begin();
    parent->visit(renderer, AffineTransform::identity(), true);
    renderer.endFrame();
    EXPECT_EQ(renderer.vertices()[4].color, (Color4B{0, 0, 0, 0})) << "opacity 0 hides the strip";
    parent->removeAllChildren();
    drawtest::drain();
}

// A right-angle bend: fast mode keeps the corner point's edges square to the segment it
// ended; the smooth mode mitres them so the strip keeps its width round the corner.
TEST_F(MotionStreakTest, FastModeKeepsEdgesSmoothModeMitresThem) {
    // The path goes right, then up, with a half width of 1. Square to the first segment, the
    // corner's edges are (10, 1) and (10, -1). Mitred, the left edges y = 1 and x = 9 meet at (9,
    // 1), and the right edges y = -1 and x = 11 meet at (11, -1).
    for (const bool fast : {true, false}) {
        SCOPED_TRACE(fast ? "fast" : "smooth");
        RefPtr<MotionStreak> streak = makeStreak(1.0f, 0.0f, /*width=*/2.0f);
        streak->setStartingPositionInitialized(true);
        streak->setFastMode(fast);
        for (const Vec2 p : {Vec2{0, 0}, Vec2{10, 0}, Vec2{10, 10}}) {
            streak->setPosition(p);
            streak->update(0.01f);
        }
        // The middle one of three points; the steps are too short for the first point to have
        // faded, so index 1 is the corner.
        const auto& corner = streak->getPoints()[1];
        if (fast) {
            EXPECT_EQ(corner.left, Vec2(10, 1));
            EXPECT_EQ(corner.right, Vec2(10, -1));
        } else {
            EXPECT_TRUE(corner.left.fuzzyEquals(Vec2(9, 1), 1e-5f))
                << corner.left.x << ", " << corner.left.y;
            EXPECT_TRUE(corner.right.fuzzyEquals(Vec2(11, -1), 1e-5f))
                << corner.right.x << ", " << corner.right.y;
        }
    }
}

TEST_F(MotionStreakTest, TrailLengthIsBounded) {
    // The fade is so long that the few seconds simulated here cannot use up a point; only the
    // limit on the count can remove any.
    RefPtr<MotionStreak> streak = makeStreak(/*fade=*/1000.0f);
    streak->setStartingPositionInitialized(true);
    streak->setFastMode(
        true);  // the smooth mode's per-update pass over 4096 points is slow unoptimised
    for (size_t i = 0; i < MotionStreak::kMaxPoints + 10; ++i) {
        streak->setPosition(static_cast<float>(i), 0);
        streak->update(0.001f);
    }
    ASSERT_EQ(streak->getPoints().size(), MotionStreak::kMaxPoints);
    // Ten points too many were laid, at x = 0 to 9 first, so the oldest one left is at x = 10.
    EXPECT_EQ(streak->getPoints().front().position.x, 10.0f) << "the oldest went first";
}

TEST_F(MotionStreakTest, TexturedStripUsesTheTextureAndItsBlend) {
    const std::vector<uint8_t> pixels(4 * 4 * 4, 255);
    RefPtr<Texture2D> texture(Texture2D::createWithRgba(pixels.data(), 4, 4));
    RefPtr<MotionStreak> streak = makeStreak(1.0f, 0.0f, 4.0f, texture.get());
    streak->setStartingPositionInitialized(true);
    // Two points make the one segment needed for anything to be queued.
    for (float x : {0.0f, 10.0f}) {
        streak->setPosition(x, 0);
        streak->update(0.1f);
    }
    drawtest::KeepingRenderer renderer;
    renderer.begin();
    streak->draw(renderer, AffineTransform::identity());
    renderer.endFrame();
    EXPECT_EQ(renderer.firstTexture(), texture.get());
    EXPECT_EQ(renderer.firstBlend(), BlendFunc::alphaPremultiplied());
}

}  // namespace
