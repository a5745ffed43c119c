// The ball against the jump stroke and the buffer lines.
#include <gtest/gtest.h>

#include <vector>

#include "engine/draw/DrawNode.h"
#include "engine/sprite/Sprite.h"
#include "tests/game/Game/FieldFixture.h"

namespace {

using engine::Vec2;

class BounceTest : public qvtest::FieldFixture {
protected:
    void SetUp() override {
        FieldFixture::SetUp();
        if (!HasFatalFailure()) reset();
    }
    /// A fresh field with the ball at the origin, moving, and an earlier force stored.
    void reset() const {
        freshField();
        _ball->setPosition(0, 0);
        _ball->setspeedP({12, -34});
        _ball->setcollisionForce({5, 6});
    }
    /// A drawn stroke from `from` to `to`, sampled as a release would.
    void stroke(Vec2 from, Vec2 to) const { _field->drawStroke(from, to); }
    /// The ball came from `approach` (the oldest position the bounce looks at).
    void cameFrom(Vec2 approach) const { _field->setBallPath({approach, {1, 1}}); }
    void expectBounce(Vec2 force, const char* sound) const {
        EXPECT_TRUE(_ball->getisForceChange());
        EXPECT_EQ(_ball->getspeedP(), Vec2{});
        EXPECT_EQ(_ball->getprevCollisionForce(), (Vec2{5, 6}));
        EXPECT_NEAR(_ball->getcollisionForce().x, force.x, 0.05f);
        EXPECT_NEAR(_ball->getcollisionForce().y, force.y, 0.05f);
        EXPECT_EQ(effectsPlayed(sound), 1);
    }
    void expectNoBounce() const {
        EXPECT_FALSE(_ball->getisForceChange());
        EXPECT_EQ(_ball->getspeedP(), (Vec2{12, -34}));
        EXPECT_EQ(_ball->getcollisionForce(), (Vec2{5, 6}));
    }
};

TEST_F(BounceTest, AStrokeThrowsTheBallWithAForceGrowingWithItsLengthAndIsUsedUp) {
    struct Case {
        float length;
        float force;  // the stroke's length + 40, none up to 45
    };
    for (const Case c : {Case{220, 260}, Case{100, 140}, Case{10, 50}, Case{5, 0}, Case{2, 0}}) {
        SCOPED_TRACE(c.length);
        reset();
        // Flat under the ball, which drops onto it straight from above.
        stroke({-c.length / 2, 0}, {c.length / 2, 0});
        cameFrom({0, 10});
        _field->checkCollision();
        expectBounce({0, c.force}, "SE_Ball.mp3");
        EXPECT_FALSE(_field->getStroke().active);
        EXPECT_TRUE(_field->getStroke().samples.empty());
        EXPECT_TRUE(_field->getStrokeNode()->isEmpty());
        EXPECT_TRUE(_field->getRun().path.first.empty());
        EXPECT_EQ(_field->getRun().path.third.size(), 2u) << "the buffer's history is kept";

        // The ring grows at the contact to force / 260, then fades.
        engine::Sprite* ring = _field->getEffectCircle();
        _harness.advanceFrames(37);
        EXPECT_NEAR(ring->getPositionX(), 0, 1.0f);
        EXPECT_NEAR(ring->getScale(), c.force / 260, 1e-3f);
        _harness.advanceFrames(20);
        EXPECT_EQ(ring->getOpacity(), 0);

        // Used up: the same stroke does not catch the ball again.
        _ball->setisForceChange(false);
        _field->checkCollision();
        EXPECT_FALSE(_ball->getisForceChange());
        EXPECT_EQ(effectsPlayed("SE_Ball.mp3"), 1);
    }
}

TEST_F(BounceTest, TheStrokeMirrorsTheApproachAndAlwaysThrowsUpward) {
    struct Case {
        const char* what;
        Vec2 approach;
        Vec2 share;  // of the force 260
    };
    for (const Case c : {
             Case{"straight down: straight up", {0, 10}, {0, 1}},
             Case{"down and right: up and right", {-3, 10}, {0.3f, 1}},
             Case{"shallow: the side share is capped", {-100, 10}, {0.6f, 1}},
             Case{"shallow to the left: capped the other way", {100, 10}, {-0.6f, 1}},
             Case{"from below: thrown up a little, not down", {-2, -10}, {0.2f, 0.1f}},
             Case{
                 "along the stroke: no vertical share to scale by, thrown up", {-10, 0}, {0.6f, 1}},
         }) {
        SCOPED_TRACE(c.what);
        reset();
        stroke({-110, 0}, {110, 0});
        cameFrom(c.approach);
        _field->checkCollision();
        expectBounce(c.share * 260, "SE_Ball.mp3");
    }
}

TEST_F(BounceTest, TheStrokeHitsOnlyStrictlyWithinItsReachAndTakesTheNearestEarliestSample) {
    const float reach = 0.45f * ballWidth();
    // A tap leaves a stroke of no length: all its samples lie on the one point.
    stroke({reach, 0}, {reach, 0});
    _field->checkCollision();
    expectNoBounce();
    EXPECT_TRUE(_field->getStroke().active);

    stroke({0.99f * reach, 0}, {0.99f * reach, 0});
    _field->checkCollision();
    EXPECT_FALSE(_field->getStroke().active) << "a stroke of no length is used up";
    expectNoBounce();  // but has no direction to throw the ball in
    EXPECT_EQ(effectsPlayed("SE_Ball.mp3"), 0);

    // Samples on both sides at the same distance: the earlier one is the contact.
    _field->setStroke(
        {{-100, -100}, {100, 100}, {{-5, -5}, {5, -5}, {-5, 5}, {1, 0}, {-1, 0}}, true});
    _field->setBallPath({{1, 10}});
    _field->checkCollision();
    _harness.advanceFrames(2);
    EXPECT_EQ(_field->getEffectCircle()->getPosition(), (Vec2{1, 0}));

    // Outside the ball's box nothing counts, however the stroke lies.
    reset();
    stroke({-110, _ball->getBoundingBox().getMaxY() + 1},
           {110, _ball->getBoundingBox().getMaxY() + 1});
    _field->checkCollision();
    expectNoBounce();
}

TEST_F(BounceTest, BufferLinesThrowTheBallBackWithAFixedForce) {
    struct Case {
        const char* what;
        Vec2 from;   // the approach, relative to the contact on a floor
        Vec2 share;  // of the force 165
    };
    for (const Case c : {
             Case{"straight: pushed along", {0, 10}, {0.4f, 1}},
             Case{"steep: at least 0.4 along", {-2, 10}, {0.4f, 1}},
             Case{"steep to the left", {2, 10}, {-0.4f, 1}},
             Case{"in between: kept", {-5, 10}, {0.5f, 1}},
             Case{"shallow: at most 0.7", {-9, 10}, {0.7f, 1}},
             Case{"along the line: no vertical share to scale by, thrown up", {-10, 0}, {0.7f, 1}},
         }) {
        SCOPED_TRACE(c.what);
        reset();
        // A floor under the ball; its first point is the contact.
        const Vec2 contact{0, -0.3f * ballWidth()};
        addBufferLine(1, {contact, contact + Vec2{100, 0}});
        cameFrom(contact + c.from);
        _field->checkCollisionForPlayerWithBuffer();
        expectBounce(c.share * 165, "SE_Safe.mp3");
        EXPECT_TRUE(_field->getBufferContact().touching);
        EXPECT_EQ(_field->getBufferContact().segmentStart, contact);
        EXPECT_EQ(_field->getBufferContact().segmentEnd, (contact + Vec2{100, 0}));
        EXPECT_EQ(_field->getRun().path.third.size(), 2u) << "not emptied";
    }

    // From below, the buffer throws the ball down again (the stroke never would).
    reset();
    const float y = 0.3f * ballWidth();
    addBufferLine(1, {{0, y}, {100, y}});
    cameFrom({-5, y - 10});
    _field->checkCollisionForPlayerWithBuffer();
    expectBounce({0.5f * 165, -165}, "SE_Safe.mp3");
}

TEST_F(BounceTest, BufferReachIncludesItsBoundaryAndOnlyTheCurrentCoursesVisibleLinesCount) {
    const float reach = 0.48f * ballWidth();
    addBufferLine(1, {{0, -reach}, {100, -reach}});
    cameFrom({0, 10});
    _field->checkCollisionForPlayerWithBuffer();
    EXPECT_TRUE(_ball->getisForceChange()) << "exactly at 0.48 of the width hits";

    struct Case {
        const char* what;
        int lineCourse;
        int currentCourse;
        bool visible;
        float depth;  // of the width below the centre
        bool bounces;
    };
    for (const Case c : {
             Case{"just beyond reach", 1, 1, true, 0.49f, false},
             Case{"hidden line", 1, 1, false, 0.3f, false},
             Case{"another course's line", 2, 1, true, 0.3f, false},
             Case{"over the start line course 1's lines count", 1, 4, true, 0.3f, true},
             Case{"course 3", 3, 3, true, 0.3f, true},
         }) {
        SCOPED_TRACE(c.what);
        reset();
        const float y = -c.depth * ballWidth();
        LineObject* line = addBufferLine(c.lineCourse, {{0, y}, {100, y}});
        line->setVisible(c.visible);
        _field->setCurrentCourse(c.currentCourse);
        cameFrom({0, 10});
        _field->checkCollisionForPlayerWithBuffer();
        EXPECT_EQ(_ball->getisForceChange(), c.bounces);
        if (!c.bounces) expectNoBounce();
    }

    // Only segments within the segment window of the ball are tested.
    reset();
    _field->setSegmentWindow(50);
    addBufferLine(1, {{0, -10}, {100, -10}});
    _field->checkCollisionForPlayerWithBuffer();
    expectNoBounce();
}

TEST_F(BounceTest, RestingOnABufferLineBouncesOnceUntilContactIsLost) {
    const float y = -0.3f * ballWidth();
    // Two segments sharing the vertex at x 60; the ball touches the first only.
    addBufferLine(1, {{-100, y}, {60, y}, {200, y}});
    cameFrom({0, 10});
    for (int i = 0; i < 4; ++i) _field->checkCollisionForPlayerWithBuffer();
    EXPECT_EQ(effectsPlayed("SE_Safe.mp3"), 1);
    EXPECT_EQ(_field->getBufferContact().segmentEnd, (Vec2{60, y}));

    // Rolled over onto the next segment: it shares an end with the remembered one.
    _ball->setPosition(120, 0);
    _field->checkCollisionForPlayerWithBuffer();
    EXPECT_EQ(effectsPlayed("SE_Safe.mp3"), 1);
    EXPECT_TRUE(_field->getBufferContact().touching);

    // Lifted off, then down again: a new contact bounces.
    _ball->setPosition(120, 200);
    _field->checkCollisionForPlayerWithBuffer();
    EXPECT_FALSE(_field->getBufferContact().touching);
    _ball->setPosition(120, 0);
    _field->checkCollisionForPlayerWithBuffer();
    EXPECT_EQ(effectsPlayed("SE_Safe.mp3"), 2);
    EXPECT_EQ(_field->getBufferContact().segmentStart, (Vec2{60, y}));
}

TEST_F(BounceTest, AtAVertexTheSegmentOnTheApproachSideOfTheBisectorIsUsed) {
    // A floor to the right of the vertex and a wall rising from it, both starting at the
    // vertex, so both report the vertex itself as their contact.
    const Vec2 vertex{0, -0.3f * ballWidth()};
    struct Case {
        const char* what;
        Vec2 from;   // approach, relative to the vertex
        Vec2 share;  // of 165
    };
    for (const Case c : {
             Case{"from above the floor: mirrored at the floor", {10, 10}, {-0.7f, 1}},
             Case{"from beside the wall: mirrored at the wall", {-10, 3}, {-0.7f, -1}},
         }) {
        SCOPED_TRACE(c.what);
        reset();
        addBufferLine(1, {vertex, vertex + Vec2{100, 0}});
        addBufferLine(1, {vertex, vertex + Vec2{0, 100}});
        cameFrom(vertex + c.from);
        _field->checkCollisionForPlayerWithBuffer();
        expectBounce(c.share * 165, "SE_Safe.mp3");
    }

    // A line marked for vertex rebounds sends the ball straight back near a segment end.
    reset();
    addBufferLine(1, {vertex, vertex + Vec2{100, 0}}, true);
    cameFrom(vertex + Vec2{-10, 10});
    _field->checkCollisionForPlayerWithBuffer();
    expectBounce({-0.7f * 165, 165}, "SE_Safe.mp3");
}

TEST_F(BounceTest, AFallingBallMeetingADrawnStrokeIsThrownUpByIt) {
    _harness.tap({300, 300});  // starts the run
    freshField();
    const Vec2 onScreen = _field->convertToWorldSpace(_ball->getPosition());
    // A stroke 200 long, 40 below the ball; the release lets the ball fall onto it.
    _harness.drag(onScreen + Vec2{-100, -40}, onScreen + Vec2{100, -40}, 2);
    ASSERT_TRUE(_field->getRun().playing);
    EXPECT_GT(_harness.advanceUntil([this] { return _ball->getspeedP().y > 0; }, 120), 0)
        << "the ball never rose";
    EXPECT_EQ(effectsPlayed("SE_Ball.mp3"), 1);
    EXPECT_FALSE(_field->getStroke().active) << "used up";
    // Straight down onto a flat stroke: straight up with the whole force, less a frame's
    // gravity and what the sub-steps after the contact added.
    EXPECT_LE(_ball->getspeedP().y, 240 - 3.5f + 0.01f);
    EXPECT_GE(_ball->getspeedP().y, 240 - 7.0f - 0.01f);
    EXPECT_NEAR(_ball->getspeedP().x, 0, 0.5f);
    _harness.advanceFrames(30);
    EXPECT_EQ(effectsPlayed("SE_Ball.mp3"), 1) << "a used stroke never catches the ball again";
}

}  // namespace
