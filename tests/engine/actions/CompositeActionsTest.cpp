// Sequence, spawn, repeat and repeat-forever: when their steps start, run and stop.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/actions/Blink.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/Ease.h"
#include "engine/actions/Fade.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/Move.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/Rotate.h"
#include "engine/actions/Scale.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"
#include "tests/engine/actions/ActionTestSupport.h"
#include "tests/support/LogCapture.h"

using actiontest::ActionFixture;
using actiontest::kFrame;
using actiontest::Probe;
using engine::CallFunc;
using engine::DelayTime;
using engine::FiniteTimeAction;
using engine::MoveBy;
using engine::Node;
using engine::Sequence;
using engine::Vec2;
using Log = std::vector<std::string>;

namespace {

/// A call that logs its name with the number of the frame it ran in.
CallFunc* mark(const char* name, Log* log, const int* frame) {
    return CallFunc::create(
        [=] { log->push_back(std::string(name) + "@" + std::to_string(*frame)); });
}

struct CompositeFixture : ActionFixture {
    Log log;
    int frame = 0;
    void advance(int frames) {
        for (int i = 0; i < frames; ++i) {
            ++frame;
            harness.advanceFrames(1);
        }
    }
};

}  // namespace

TEST_F(CompositeFixture, InstantStepsOfASequenceRunInTheFrameTheirTurnComes) {
    // A call at the front runs in the first step; a call after 0.8 s runs in frame 48, the
    // frame a lone 0.8 s delay ends in (though 48 summed frames of 1/60 s fall a few ulps
    // short of 0.8); the one after the move in frame 78, with the move already on its end
    // point; the trailing hide in that same frame.
    node->setPosition(0, 0);
    Sequence* sequence = Sequence::create(
        mark("front", &log, &frame), DelayTime::create(0.8f), mark("middle", &log, &frame),
        MoveBy::create(0.5f, {30, 0}), CallFunc::create([&] {
            log.push_back("at x " + std::to_string(int(node->getPositionX())));
        }),
        mark("back", &log, &frame), engine::Hide::create());
    ASSERT_NE(sequence, nullptr);
    EXPECT_FLOAT_EQ(sequence->getDuration(), 1.3f);
    EXPECT_EQ(sequence->getStepCount(), 7u);

    engine::DelayTime* lone = DelayTime::create(0.8f);
    Node* other = Node::create();
    scene->addChild(other);
    lone->setTag(7);
    other->runAction(lone);
    node->runAction(sequence);
    int loneEnded = 0;
    for (int i = 0; i < 78; ++i) {
        advance(1);
        if (!loneEnded && !other->getActionByTag(7)) loneEnded = frame;
    }
    EXPECT_EQ(loneEnded, 48);
    EXPECT_EQ(log, (Log{"front@1", "middle@48", "at x 30", "back@78"}));
    EXPECT_FALSE(node->isVisible());
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

    // A one-step sequence of a call (the play scene's deferred start) runs in the first step.
    log.clear();
    node->runAction(Sequence::create(mark("only", &log, &frame)));
    advance(2);
    EXPECT_EQ(log, (Log{"only@79"}));
}

TEST_F(CompositeFixture, SequenceHandsLeftoverTimeToTheNextStepAndStopsEachStepOnce) {
    // At 0.3 s per frame, frame 2 (0.6 s) ends the first move and is 0.1 s into the second.
    node->setPosition(0, 0);
    node->runAction(
        Sequence::create(MoveBy::create(0.5f, {100, 0}), MoveBy::create(0.5f, {0, 100})));
    harness.director().mainLoop(0.3f);
    harness.director().mainLoop(0.3f);
    EXPECT_NEAR(node->getPositionX(), 100.0f, 1e-4f);
    EXPECT_NEAR(node->getPositionY(), 20.0f, 1e-4f);
    harness.director().mainLoop(0.3f);
    harness.director().mainLoop(0.3f);
    EXPECT_EQ(node->getPosition(), (Vec2{100, 100}));

    // One frame longer than the whole sequence runs every step through to its stop, in order.
    Probe* a = keep(Probe::create("a", 0.2f, &log));
    Probe* b = keep(Probe::create("b", 0.2f, &log));
    node->runAction(Sequence::create(a, CallFunc::create([&] { log.push_back("call"); }), b));
    harness.director().mainLoop(5.0f);
    EXPECT_EQ(log, (Log{"a:start", "a:stop", "call", "b:start", "b:stop"}));
    EXPECT_EQ(a->lastT, 1.0f);
    EXPECT_EQ(b->lastT, 1.0f);

    // The vector form builds the same thing; null steps are skipped with a log line.
    qvtest::LogCapture capture;
    std::vector<FiniteTimeAction*> steps{DelayTime::create(0.25f), nullptr,
                                         DelayTime::create(0.5f)};
    Sequence* fromVector = Sequence::create(steps);
    ASSERT_NE(fromVector, nullptr);
    EXPECT_EQ(fromVector->getStepCount(), 2u);
    EXPECT_FLOAT_EQ(fromVector->getDuration(), 0.75f);
    EXPECT_EQ(capture.problemCount(), 1u);
    EXPECT_EQ(runToEnd(fromVector), 45);
}

TEST_F(CompositeFixture, StoppingACompositeMidwayStopsOnlyItsRunningStep) {
    Probe* first = keep(Probe::create("first", 0.5f, &log));
    Probe* second = keep(Probe::create("second", 0.5f, &log));
    Sequence* sequence = Sequence::create(first, second);
    node->runAction(sequence);
    advance(40);
    node->stopAction(sequence);
    EXPECT_EQ(log, (Log{"first:start", "first:stop", "second:start", "second:stop"}));
    EXPECT_GT(second->lastT, 0.0f);
    EXPECT_LT(second->lastT, 1.0f);

    // A blink cut short gives the node back the visibility it started with.
    Node* blinker = Node::create();
    scene->addChild(blinker);
    engine::Sequence* blinking =
        Sequence::create(engine::Blink::create(1.0f, 2), DelayTime::create(1.0f));
    blinker->runAction(blinking);
    advance(5);
    EXPECT_FALSE(blinker->isVisible());
    blinker->stopAllActions();
    EXPECT_TRUE(blinker->isVisible());
}

TEST_F(CompositeFixture, ACallThatRemovesTheTargetEndsTheCompositeSafely) {
    // Removal with cleanup from inside a step, directly and as RemoveSelf, in a sequence,
    // inside a spawn and inside a repeat: nothing after it runs and nothing is touched after
    // the node is gone (the sanitizer build checks the latter).
    struct Case {
        const char* name;
        std::function<engine::Action*(Node* victim, Log* log)> make;
    };
    const Case cases[] = {
        {"call in a sequence",
         [](Node* victim, Log* log) {
             return Sequence::create(
                 CallFunc::create([victim] { victim->removeFromParentAndCleanup(true); }),
                 CallFunc::create([log] { log->push_back("after"); }));
         }},
        {"RemoveSelf after a delay",
         [](Node*, Log* log) {
             return Sequence::create(DelayTime::create(0.1f), engine::RemoveSelf::create(),
                                     CallFunc::create([log] { log->push_back("after"); }));
         }},
        {"inside a spawn",
         [](Node*, Log* log) {
             return engine::Spawn::create(engine::RemoveSelf::create(),
                                          MoveBy::create(1.0f, {1, 1}),
                                          CallFunc::create([log] { log->push_back("after"); }));
         }},
        {"inside a repeat of a sequence",
         [](Node*, Log* log) {
             return engine::Repeat::create(
                 Sequence::create(DelayTime::create(0.05f), engine::RemoveSelf::create(),
                                  CallFunc::create([log] { log->push_back("after"); })),
                 3);
         }},
        {"inside a repeat-forever",
         [](Node*, Log* log) {
             return engine::RepeatForever::create(
                 Sequence::create(engine::RemoveSelf::create(),
                                  CallFunc::create([log] { log->push_back("after"); })));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        Node* victim = Node::create();
        scene->addChild(victim);
        engine::Action* action = c.make(victim, &log);
        ASSERT_NE(action, nullptr);
        victim->runAction(action);
        advance(12);
        EXPECT_EQ(scene->getChildrenCount(), 1u);  // only the fixture's node is left
        EXPECT_TRUE(log.empty());
    }
}

TEST_F(CompositeFixture, SpawnLastsAsLongAsItsLongestStepAndEndsEachAtItsOwnTime) {
    Probe* shortStep = keep(Probe::create("short", 0.5f, &log));
    Probe* longStep = keep(Probe::create("long", 1.0f, &log));
    engine::Spawn* spawn = engine::Spawn::create(shortStep, longStep, mark("call", &log, &frame));
    ASSERT_NE(spawn, nullptr);
    EXPECT_FLOAT_EQ(spawn->getDuration(), 1.0f);
    node->runAction(spawn);
    EXPECT_EQ(log, (Log{"short:start", "long:start"}));  // both start with the spawn
    advance(1);
    EXPECT_EQ(log, (Log{"short:start", "long:start", "call@1"}));
    advance(29);
    EXPECT_EQ(shortStep->stops, 1);
    EXPECT_EQ(shortStep->lastT, 1.0f);
    EXPECT_EQ(longStep->stops, 0);
    EXPECT_NEAR(longStep->lastT, 0.5f, 1e-4f);
    advance(30);
    EXPECT_EQ(longStep->stops, 1);
    EXPECT_EQ(longStep->lastT, 1.0f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

    // A real pair: the scale ends at 0.5 s while the move goes on to 1 s.
    node->setPosition(0, 0);
    node->setScale(1.0f);
    engine::Spawn* pair =
        engine::Spawn::create(MoveBy::create(1.0f, {60, 0}), engine::ScaleTo::create(0.5f, 3.0f));
    EXPECT_EQ(runToEnd(pair), 60);
    EXPECT_EQ(node->getPosition(), (Vec2{60, 0}));
    EXPECT_EQ(node->getScale(), 3.0f);

    // The gacha's drop: a bounced move while a delayed show and an at-once scale happen.
    Node* half = Node::create();
    scene->addChild(half);
    half->setVisible(false);
    half->setPosition(0, 100);
    half->runAction(
        engine::Spawn::create(engine::EaseBounceOut::create(engine::MoveTo::create(0.75f, {0, 0})),
                              Sequence::create(DelayTime::create(0.5625f), engine::Show::create()),
                              engine::ScaleTo::create(0.0f, 0.2f)));
    advance(1);
    EXPECT_EQ(half->getScale(), 0.2f);
    advance(32);  // frame 33: 0.55 s
    EXPECT_FALSE(half->isVisible());
    advance(1);  // frame 34: 0.5667 s
    EXPECT_TRUE(half->isVisible());
    advance(11);
    EXPECT_EQ(half->getPosition(), (Vec2{0, 0}));
}

TEST_F(CompositeFixture, RepeatRunsItsCountOfRoundsAndRestartsEachFromWhereTheTargetIs) {
    struct Case {
        unsigned times;
        float roundSeconds;
        int expectedFrames;
    };
    const Case cases[] = {{1, 0.25f, 15}, {3, 0.25f, 45}, {7, 0.15f, 63}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.times);
        log.clear();
        node->setPosition(0, 0);
        Probe* probe = keep(Probe::create("p", c.roundSeconds, &log));
        engine::Repeat* repeat = engine::Repeat::create(
            engine::Spawn::create(probe, MoveBy::create(c.roundSeconds, {10, 0})), c.times);
        ASSERT_NE(repeat, nullptr);
        EXPECT_FLOAT_EQ(repeat->getDuration(), c.roundSeconds * static_cast<float>(c.times));
        EXPECT_EQ(runToEnd(repeat), c.expectedFrames);
        EXPECT_EQ(probe->starts, static_cast<int>(c.times));
        EXPECT_EQ(probe->stops, static_cast<int>(c.times));
        EXPECT_NEAR(node->getPositionX(), 10.0f * static_cast<float>(c.times), 1e-3f);
    }

    // The gacha's shake: a there-and-back move repeated 7 times ends where it began.
    node->setPosition(40, 40);
    engine::Repeat* shake = engine::Repeat::create(
        Sequence::create(MoveBy::create(0.075f, {7, 0}), MoveBy::create(0.075f, {-7, 0})), 7);
    EXPECT_EQ(runToEnd(shake), 63);
    EXPECT_NEAR(node->getPositionX(), 40.0f, 1e-4f);

    // An instant inner action runs all its rounds in the first step.
    int calls = 0;
    node->runAction(engine::Repeat::create(CallFunc::create([&] { ++calls; }), 4));
    advance(1);
    EXPECT_EQ(calls, 4);
    advance(3);
    EXPECT_EQ(calls, 4);

    qvtest::LogCapture capture;
    EXPECT_EQ(engine::Repeat::create(DelayTime::create(1.0f), 0), nullptr);
    EXPECT_EQ(engine::Repeat::create(nullptr, 2), nullptr);
    EXPECT_EQ(engine::Repeat::create(engine::RepeatForever::create(DelayTime::create(1.0f)), 2),
              nullptr);
    EXPECT_EQ(capture.problemCount(), 3u);
}

TEST_F(CompositeFixture, RepeatForeverNeverEndsAndKeepsItsPace) {
    // The title ball: a full turn per second, for a long time, without drifting.
    node->setRotation(0);
    node->runAction(engine::RepeatForever::create(engine::RotateBy::create(1.0f, 360.0f)));
    for (int second = 1; second <= 120; ++second) {
        advance(60);
        const float angle = std::fmod(node->getRotation(), 360.0f);
        EXPECT_TRUE(angle < 0.1f || angle > 359.9f) << "after " << second << " s: " << angle;
    }
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    advance(15);
    EXPECT_NEAR(node->getRotation(), 90.0f, 0.1f);

    // A looping sequence runs its calls once per round at the right frame, including the
    // call at the front of each round.
    node->stopAllActions();
    log.clear();
    const int start = frame;
    node->runAction(engine::RepeatForever::create(Sequence::create(
        mark("front", &log, &frame), DelayTime::create(0.5f), mark("end", &log, &frame))));
    advance(61);
    auto at = [start](const char* name, int offset) {
        return std::string(name) + "@" + std::to_string(start + offset);
    };
    EXPECT_EQ(
        log, (Log{at("front", 1), at("end", 30), at("front", 30), at("end", 60), at("front", 60)}));

    // Stop mid-round: the inner action is stopped exactly once.
    node->stopAllActions();
    log.clear();
    Probe* probe = keep(Probe::create("inner", 0.2f, &log));
    engine::RepeatForever* forever = engine::RepeatForever::create(probe);
    node->runAction(forever);
    advance(30);  // 0.5 s: two and a half rounds
    EXPECT_EQ(probe->starts, 3);
    EXPECT_EQ(probe->stops, 2);
    node->stopAction(forever);
    EXPECT_EQ(probe->stops, 3);

    // Instant inner actions run once per step; a giant frame is capped, not spun on.
    int calls = 0;
    node->runAction(engine::RepeatForever::create(CallFunc::create([&] { ++calls; })));
    advance(5);
    EXPECT_EQ(calls, 5);
    node->stopAllActions();
    Probe* tiny = keep(Probe::create("tiny", 0.001f, &log));
    node->runAction(engine::RepeatForever::create(tiny));
    harness.director().mainLoop(10.0f);
    EXPECT_EQ(tiny->stops, engine::RepeatForever::kMaxRoundsPerStep);
}

TEST_F(CompositeFixture, ClonesRunLikeTheirOriginals) {
    auto build = [] {
        return Sequence::create(engine::Spawn::create(MoveBy::create(0.2f, {10, 5}),
                                                      engine::ScaleTo::create(0.1f, 2.0f)),
                                engine::Repeat::create(engine::RotateBy::create(0.1f, 45.0f), 3),
                                engine::EaseSineOut::create(MoveBy::create(0.3f, {-4, 8})),
                                engine::Place::create({1, 2}), MoveBy::create(0.1f, {3, 3}));
    };
    Sequence* original = build();
    Node* copyTarget = Node::create();
    scene->addChild(copyTarget);
    Sequence* copy = original->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, original);
    EXPECT_FLOAT_EQ(copy->getDuration(), original->getDuration());
    node->runAction(original);
    copyTarget->runAction(copy);
    for (int i = 0; i < 60; ++i) {
        advance(1);
        ASSERT_EQ(copyTarget->getPosition(), node->getPosition()) << "frame " << frame;
        ASSERT_EQ(copyTarget->getRotation(), node->getRotation()) << "frame " << frame;
        ASSERT_EQ(copyTarget->getScale(), node->getScale()) << "frame " << frame;
    }
    EXPECT_EQ(node->getPosition(), (Vec2{4, 5}));
    EXPECT_EQ(node->getRotation(), 135.0f);
    EXPECT_EQ(node->getScale(), 2.0f);
}

TEST_F(CompositeFixture, TheTutorialFingerLoopKeepsStepWithItsTwoSecondRound) {
    // Slide to the line's end in 0.65 s, fade out, wait, jump 6 below the rest point, fade
    // in and rise back: one round is 2.05 s (123 frames) and ends at rest, fully opaque.
    const Vec2 rest{20.5f, 60.25f};
    const Vec2 lineEnd{180.0f, -15.5f};
    node->setPosition(rest);
    node->setOpacity(255);
    node->runAction(engine::RepeatForever::create(
        Sequence::create(engine::MoveTo::create(0.65f, lineEnd), engine::FadeOut::create(0.5f),
                         DelayTime::create(0.4f), engine::Place::create(rest - Vec2{0, 6}),
                         engine::FadeIn::create(0.3f), MoveBy::create(0.2f, {0, 6}))));
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        advance(39);  // 0.65 s into the round
        EXPECT_EQ(node->getPosition(), lineEnd);
        EXPECT_EQ(node->getOpacity(), 255);
        advance(30);
        EXPECT_EQ(node->getOpacity(), 0);
        advance(54);  // 2.05 s
        EXPECT_NEAR(node->getPositionX(), rest.x, 1e-4f);
        EXPECT_NEAR(node->getPositionY(), rest.y, 1e-4f);
        EXPECT_EQ(node->getOpacity(), 255);
    }
}

TEST_F(CompositeFixture, MovesRunningSideBySideAddUp) {
    // The gacha's capsule shake: a sideways and an up-and-down shake at once, each repeated
    // 7 times (1.05 s), add up on the node and leave it where it started.
    node->setPosition(100, 50);
    engine::Spawn* shake = engine::Spawn::create(
        engine::Repeat::create(
            Sequence::create(MoveBy::create(0.075f, {7, 0}), MoveBy::create(0.075f, {-7, 0})), 7),
        engine::Repeat::create(
            Sequence::create(MoveBy::create(0.075f, {0, 5}), MoveBy::create(0.075f, {0, -5})), 7));
    node->runAction(shake);
    advance(4);  // 0.0667 s: both shakes are at 8/9 of their first leg
    EXPECT_NEAR(node->getPositionX(), 100.0f + 7.0f * 8.0f / 9.0f, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 50.0f + 5.0f * 8.0f / 9.0f, 1e-3f);
    advance(59);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_NEAR(node->getPositionX(), 100.0f, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 50.0f, 1e-3f);
}
