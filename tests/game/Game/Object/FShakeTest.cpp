#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Game/Object/FShake.h"
#include "engine/actions/Move.h"
#include "engine/base/Random.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScenarioHarness.h"

namespace {

using engine::Vec2;

class FShakeTest : public ::testing::Test {
protected:
    FShakeTest() {
        _harness.runScene(engine::Scene::create());
        _node = engine::Node::create();
        _node->setPosition(_rest);
        _harness.scene()->addChild(_node);
    }

    /// Runs frames until the node has no action left (at most `maxFrames`), recording the
    /// node's position after each frame.
    std::vector<Vec2> runToEnd(int maxFrames = 120) {
        std::vector<Vec2> positions;
        for (int frame = 0; frame < maxFrames && _node->getNumberOfRunningActions() > 0; ++frame) {
            _harness.advanceFrames(1);
            positions.push_back(_node->getPosition());
        }
        return positions;
    }

    qvtest::ScenarioHarness _harness;
    const Vec2 _rest{100.3f, 50.7f};
    engine::Node* _node = nullptr;
};

TEST_F(FShakeTest, JittersEachAxisWithinItsStrengthAndEndsExactlyAtRest) {
    struct Case {
        float strengthX, strengthY;
    };
    // The death shake; unequal axes; a still one.
    for (const Case c : {Case{3, 3}, Case{6, 0.5f}, Case{0, 2}, Case{0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.strengthX << " x " << c.strengthY);
        // Held past its end, to read what it displaced last.
        const engine::RefPtr<FShake> shake =
            FShake::actionWithDuration(0.35f, c.strengthX, c.strengthY);
        ASSERT_TRUE(shake);
        _node->runAction(shake.get());
        const std::vector<Vec2> positions = runToEnd();

        // 0.35 s at 60 frames a second: 21 steps, the last of which ends the action.
        EXPECT_EQ(positions.size(), 21u);
        float largestX = 0.0f, largestY = 0.0f;
        for (size_t i = 0; i + 1 < positions.size(); ++i) {
            const Vec2 offset = positions[i] - _rest;
            EXPECT_LE(std::fabs(offset.x), c.strengthX + 1e-4f) << "frame " << i;
            EXPECT_LE(std::fabs(offset.y), c.strengthY + 1e-4f) << "frame " << i;
            largestX = std::fmax(largestX, std::fabs(offset.x));
            largestY = std::fmax(largestY, std::fabs(offset.y));
        }
        // Each axis uses its own range: twenty draws all below a tenth of it would be a
        // one-in-10^20 event, so a larger x range really reaches past the y bound.
        if (c.strengthX > 0.0f) {
            EXPECT_GT(largestX, c.strengthX * 0.1f);
        }
        if (c.strengthY > 0.0f) {
            EXPECT_GT(largestY, c.strengthY * 0.1f);
        }
        if (c.strengthX > c.strengthY) {
            EXPECT_GT(largestX, c.strengthY);
        }
        // A still axis never moves at all.
        if (c.strengthX == 0.0f) {
            EXPECT_EQ(largestX, 0.0f);
        }
        if (c.strengthY == 0.0f) {
            EXPECT_EQ(largestY, 0.0f);
        }
        EXPECT_EQ(_node->getPosition(), _rest);
        EXPECT_EQ(shake->getDisplaced(), Vec2());
    }
}

TEST_F(FShakeTest, StoppingEarlyPutsTheTargetBack) {
    // Stopped by hand, and through the cleanup of a node that leaves the scene.
    FShake* shake = FShake::actionWithDuration(5.0f, 4.0f);
    _node->runAction(shake);
    _harness.advanceFrames(3);
    EXPECT_NE(shake->getDisplaced(), Vec2());
    _node->stopAction(shake);
    EXPECT_EQ(_node->getPosition(), _rest);

    _node->runAction(FShake::actionWithDuration(5.0f, 4.0f));
    _harness.advanceFrames(3);
    _node->retain();
    _node->removeFromParentAndCleanup(true);
    EXPECT_EQ(_node->getPosition(), _rest);
    _node->release();
}

TEST_F(FShakeTest, MovesMadeByOthersDuringTheShakeAreKept) {
    // A move running beside the shake, and a direct jump of the node half-way.
    _node->runAction(FShake::actionWithDuration(0.5f, 3.0f));
    _node->runAction(engine::MoveBy::create(0.25f, {40, -20}));
    _harness.advanceFrames(10);
    _node->setPosition(_node->getPosition() + Vec2(0, 100));
    runToEnd();
    EXPECT_TRUE(_node->getPosition().fuzzyEquals(_rest + Vec2(40, 80), 1e-3f))
        << _node->getPositionX() << ", " << _node->getPositionY();
}

TEST_F(FShakeTest, AShakeRunAgainStartsFromRest) {
    FShake* shake = FShake::actionWithDuration(0.1f, 3.0f);
    shake->retain();
    _node->runAction(shake);
    runToEnd();
    _node->runAction(shake);
    runToEnd();
    EXPECT_EQ(_node->getPosition(), _rest);
    shake->release();
}

TEST_F(FShakeTest, CopiesAndReverse) {
    FShake* shake = FShake::actionWithDuration(0.35f, 3.0f, 1.5f);
    ASSERT_NE(shake, nullptr);
    FShake* copy = shake->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, shake);
    EXPECT_FLOAT_EQ(copy->getDuration(), 0.35f);
    EXPECT_FLOAT_EQ(copy->getStrengthX(), 3.0f);
    EXPECT_FLOAT_EQ(copy->getStrengthY(), 1.5f);

    FShake* reverse = shake->reverse();
    ASSERT_NE(reverse, nullptr);
    EXPECT_EQ(reverse->getStrengthX(), 0.0f);
    EXPECT_EQ(reverse->getStrengthY(), 0.0f);
    // No duration: done in its first step, the node untouched.
    _node->runAction(reverse);
    EXPECT_EQ(runToEnd().size(), 1u);
    EXPECT_EQ(_node->getPosition(), _rest);
}

TEST_F(FShakeTest, ArgumentsThatWouldBreakThePositionAreRefused) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float duration, strengthX, strengthY;
    };
    for (const Case c : {Case{nan, 3, 3}, Case{0.35f, nan, 3}, Case{0.35f, 3, inf}, Case{-1, 3, 3},
                         Case{0.35f, -3, 3}, Case{inf, 3, 3}}) {
        SCOPED_TRACE(testing::Message() << c.duration << " " << c.strengthX << " " << c.strengthY);
        qvtest::LogCapture log;
        EXPECT_EQ(FShake::actionWithDuration(c.duration, c.strengthX, c.strengthY), nullptr);
        EXPECT_EQ(log.problemCount(), 1u);
    }
}

TEST(FgRangeRandTest, StaysInsideTheHalfOpenRangeAndCoversIt) {
    engine::seedRandom(12345);
    struct Case {
        float min, max;
    };
    for (const Case c : {Case{-3, 3}, Case{0, 1}, Case{10, 10.5f}, Case{-0.001f, 0.001f}}) {
        SCOPED_TRACE(testing::Message() << c.min << " " << c.max);
        float lowest = c.max, highest = c.min;
        for (int i = 0; i < 20000; ++i) {
            const float value = fgRangeRand(c.min, c.max);
            ASSERT_GE(value, c.min);
            ASSERT_LT(value, c.max);
            lowest = std::fmin(lowest, value);
            highest = std::fmax(highest, value);
        }
        const float span = c.max - c.min;
        EXPECT_LT(lowest, c.min + span * 0.01f);
        EXPECT_GT(highest, c.max - span * 0.01f);
    }
    // An empty range yields its one value.
    EXPECT_EQ(fgRangeRand(2.5f, 2.5f), 2.5f);
    EXPECT_EQ(fgRangeRand(0.0f, 0.0f), 0.0f);
    // The largest draw rounds to 1.0 as a float; the bound stays open all the same.
    engine::setRandomSource([] { return 0xffffffffu; });
    EXPECT_LT(fgRangeRand(-3, 3), 3.0f);
    engine::setRandomSource({});
}

}  // namespace
