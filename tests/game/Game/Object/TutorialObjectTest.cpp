/*
 * Checks the tutorial's finger and line by stepping a scene frame by frame and comparing
 * positions, fill and opacity with values worked out from the picture sizes. The fixture creates
 * the object and adds it to the harness scene, and its static helpers derive where the finger
 * rests and where a slide ends. The tests cover the state before startAnimation, two full loops, a
 * restart in mid-slide and creation without pictures. Frame counts add up within a test, so the
 * order of the advance calls matters.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Game/Object/TutorialObject.h"
#include "engine/core/Scene.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "tests/game/support/SheetScene.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScenarioHarness.h"

namespace {

using engine::Vec2;

// The help sheet's pictures: the line is 240 x 20, the finger 72 x 88.
constexpr float kLineWidth = 240;
// The expected positions below are computed from these sizes, so they must change together with
// the pictures.
constexpr float kLineHeight = 20;
constexpr float kFingerWidth = 72;
constexpr float kFingerHeight = 88;
// Frames of 1/60 s: the slide takes 39, the loop 123.
constexpr int kSlideFrames = 39;
// 123 frames are 2.05 s and the slide's 39 are 0.65 s; the rest of the loop is the fade and the
// return.
constexpr int kLoopFrames = 123;

using qvtest::expectNear;

class TutorialObjectTest : public qvtest::SheetSceneTest {
protected:
    // The base class is constructed first and is given the sheet's name before create() runs. If
    // create() returns null, adding it is skipped, and the tests' own ASSERT_NE reports the
    // failure.
    TutorialObjectTest() : SheetSceneTest({"help_gameimage.plist"}) {
        _tutorial = TutorialObject::create();
        if (_tutorial) _harness.scene()->addChild(_tutorial, 18, 18);
    }

    /// Half the extent of the line turned by 25 degrees: the half-size of its bounding box.
    static Vec2 halfTurnedLine() {
        // For a box of w by h turned by an angle, the extents are w cos + h sin and w sin + h cos.
        // With 240 x 20 at 25 degrees the halves come to about 112.98 and 59.78.
        const double radians = 25.0 * 3.14159265358979 / 180.0;
        return {static_cast<float>(
                    (kLineWidth * std::cos(radians) + kLineHeight * std::sin(radians)) / 2),
                static_cast<float>(
                    (kLineWidth * std::sin(radians) + kLineHeight * std::cos(radians)) / 2)};
    }
    // Measured down from the top of the turned line's box, whose centre is at y = 10: 10 + 59.78 -
    // 44 - 9 gives about (36, 16.78).
    static Vec2 expectedRest() {
        return {kFingerWidth / 2, kLineHeight / 2 + halfTurnedLine().y - kFingerHeight / 2 - 9};
    }
    // The right and bottom of the same box, lowered by 9: about (232.98, -58.78).
    static Vec2 expectedTarget() {
        const Vec2 half = halfTurnedLine();
        return {kLineWidth / 2 + half.x, kLineHeight / 2 - half.y - 9};
    }

    TutorialObject* _tutorial = nullptr;
};

TEST_F(TutorialObjectTest, RestsWithAnEmptySlantedLineAndTheFingerAtItsUpperEnd) {
    ASSERT_TRUE(_sheets.loaded);
    ASSERT_NE(_tutorial, nullptr);
    EXPECT_EQ(_tutorial->getContentSize(), engine::Size(kLineWidth, kLineHeight));
    EXPECT_EQ(_tutorial->getAnchorPoint(), Vec2(0.5f, 0.5f));

    engine::ProgressTimer* line = _tutorial->getLineTimer();
    EXPECT_EQ(line->getType(), engine::ProgressTimer::Type::Bar);
    EXPECT_EQ(line->getMidpoint(), Vec2(0, 0));
    EXPECT_EQ(line->getBarChangeRate(), Vec2(1, 0));
    EXPECT_EQ(line->getPosition(), Vec2(kLineWidth / 2, kLineHeight / 2));
    EXPECT_FLOAT_EQ(line->getRotation(), 25.0f);
    EXPECT_TRUE(line->isCascadeOpacityEnabled());
    EXPECT_EQ(line->getParent(), _tutorial);
    // The finger is the line's sibling, not its child, so the line's rotation does not turn its
    // position, and both are placed in the tutorial's coordinates.
    EXPECT_EQ(_tutorial->getFinger()->getParent(), _tutorial);

    expectNear(_tutorial->getFinger()->getPosition(), expectedRest(), 1e-3f, "resting finger");
    expectNear(_tutorial->getFingerTarget(), expectedTarget(), 1e-3f, "end of a slide");

    // Nothing moves until the animation starts.
    _harness.advanceSeconds(3.0f);
    EXPECT_EQ(line->getPercentage(), 0.0f);
    EXPECT_EQ(line->getTriangleCount(), 0u) << "an empty bar draws nothing";
    expectNear(_tutorial->getFinger()->getPosition(), expectedRest(), 1e-3f, "still at rest");
    EXPECT_EQ(_tutorial->getFinger()->getNumberOfRunningActions(), 0u);
}

TEST_F(TutorialObjectTest, FingerTracesTheLineAsItFillsAndBothLoopsStayInStep) {
    ASSERT_NE(_tutorial, nullptr);
    engine::ProgressTimer* line = _tutorial->getLineTimer();
    engine::Sprite* finger = _tutorial->getFinger();
    const Vec2 rest = expectedRest();
    const Vec2 target = expectedTarget();
    _tutorial->startAnimation();

    // The second round carries on from the first without a restart, so any drift between the two
    // loops would show there.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        // While sliding, the finger is as far along its way as the line is filled.
        for (int frame = 1; frame <= kSlideFrames; ++frame) {
            _harness.advanceFrames(1);
            // The finger is held against the fill instead of the clock. At 50 percent it must be
            // halfway, near (134.5, -21).
            const float fraction = line->getPercentage() / 100;
            expectNear(finger->getPosition(), rest + (target - rest) * fraction, 0.01f,
                       "finger keeps pace with the fill");
        }
        EXPECT_NEAR(line->getPercentage(), 100.0f, 0.01f) << "full at 0.65 s";
        expectNear(finger->getPosition(), target, 0.01f, "finger at the lower right end");

        _harness.advanceFrames(30);  // 1.15 s: both faded out
        EXPECT_EQ(line->getOpacity(), 0);
        EXPECT_EQ(finger->getOpacity(), 0);
        EXPECT_NEAR(line->getPercentage(), 100.0f, 0.01f);

        _harness.advanceFrames(kLoopFrames - kSlideFrames - 30);  // 2.05 s
        expectNear(finger->getPosition(), rest, 0.01f, "finger back at rest");
        EXPECT_EQ(finger->getOpacity(), 255);
        EXPECT_EQ(line->getOpacity(), 255);
        // Not compared with 0, since the new fill may already have begun in this frame. At an even
        // pace one of 39 frames adds about 2.6 percent.
        EXPECT_LT(line->getPercentage(), 5.0f) << "the line starts over";
    }
}

TEST_F(TutorialObjectTest, StartingAgainBeginsFromRest) {
    ASSERT_NE(_tutorial, nullptr);
    _tutorial->startAnimation();
    // About half of the 39-frame slide, so the restart happens with the finger under way and the
    // line partly filled.
    _harness.advanceFrames(20);
    _tutorial->startAnimation();
    // No frame has passed since the second start, so startAnimation itself must put the finger and
    // the fill back.
    expectNear(_tutorial->getFinger()->getPosition(), expectedRest(), 1e-3f, "reset to rest");
    EXPECT_EQ(_tutorial->getLineTimer()->getPercentage(), 0.0f);
    EXPECT_EQ(_tutorial->getFinger()->getNumberOfRunningActions(), 1u) << "one loop, not two";

    // A full slide is counted from the second start; the 20 frames before it must not shorten it.
    _harness.advanceFrames(kSlideFrames);
    expectNear(_tutorial->getFinger()->getPosition(), expectedTarget(), 0.01f, "a full slide");
}

TEST_F(TutorialObjectTest, MissingPicturesGiveNoTutorial) {
    // The fixture's tutorial already exists by now. Dropping the cached frames affects the new
    // create() call below, which must return null and name the missing picture in the log.
    engine::SpriteFrameCache::destroyInstance();
    qvtest::LogCapture log;
    EXPECT_EQ(TutorialObject::create(), nullptr);
    EXPECT_TRUE(log.contains("tutorial_line.png"));
}

}  // namespace
