// Per-frame updates and timers: order, timing, pause and changes made from inside a pass.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/RunningSceneTest.h"
#include "tests/support/ScenarioHarness.h"

using engine::Node;
using engine::Scheduler;

namespace {

// A node whose update runs a hook and records its name.
class Updater : public Node {
public:
    static Updater* create(std::string name, std::vector<std::string>* log) {
        auto* node = new Updater(std::move(name), log);
        node->autorelease();
        return node;
    }
    void update(float dt) override {
        _log->push_back(_name);
        lastDt = dt;
        if (hook) hook();
    }
    std::function<void()> hook;
    float lastDt = -1.0f;

private:
    Updater(std::string name, std::vector<std::string>* log) : _name(std::move(name)), _log(log) {}
    std::string _name;
    std::vector<std::string>* _log;
};

struct SchedulerFixture : qvtest::RunningSceneTest {
    Updater* addUpdater(const std::string& name) {
        Updater* node = Updater::create(name, &log);
        scene->addChild(node);
        return node;
    }
};

}  // namespace

TEST_F(SchedulerFixture, UpdatesRunByPriorityThenOrderAfterTheActionPass) {
    Updater* a = addUpdater("a");
    Updater* b = addUpdater("b");
    Updater* c = addUpdater("c");
    Updater* d = addUpdater("d");
    a->scheduleUpdateWithPriority(1);
    b->scheduleUpdate();
    c->scheduleUpdateWithPriority(-5);
    d->scheduleUpdate();
    harness.advanceFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"c", "b", "d", "a"}));
    EXPECT_FLOAT_EQ(a->lastDt, qvtest::ScenarioHarness::kFrameSeconds);

    // Same priority again keeps the place; a new priority moves the entry.
    log.clear();
    b->scheduleUpdate();
    d->scheduleUpdateWithPriority(-10);
    harness.advanceFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"d", "c", "b", "a"}));

    log.clear();
    c->unscheduleUpdate();
    EXPECT_FALSE(c->isUpdateScheduled());
    harness.advanceFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"d", "b", "a"}));
}

TEST_F(SchedulerFixture, ChangesInsideAPassTakeEffectSafely) {
    Updater* a = addUpdater("a");
    Updater* b = addUpdater("b");
    Updater* c = addUpdater("c");
    Updater* late = addUpdater("late");
    a->scheduleUpdate();
    b->scheduleUpdate();
    c->scheduleUpdate();
    // a unschedules itself and b, and schedules `late`; b must not run this pass, `late`
    // first runs in the next one.
    a->hook = [&] {
        a->unscheduleUpdate();
        b->unscheduleUpdate();
        late->scheduleUpdateWithPriority(-100);
    };
    harness.advanceFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "c"}));
    log.clear();
    harness.advanceFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"late", "c"}));

    // A node removed (and destroyed) from inside another node's update is never called again.
    log.clear();
    c->hook = [&] {
        if (late) std::exchange(late, nullptr)->removeFromParent();
    };
    late->hook = nullptr;
    harness.advanceFrames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"late", "c", "c", "c"}));
}

TEST_F(SchedulerFixture, TimersHonourIntervalDelayAndRepeat) {
    Node* node = Node::create();
    scene->addChild(node);
    struct Case {
        const char* key;
        float interval;
        unsigned repeat;
        float delay;
        std::vector<int> expectedFrames;  // frames (1-based) in which the timer fires, out of 130
    };
    const Case cases[] = {
        {"every-frame", 0.0f, 3, 0.0f, {1, 2, 3, 4}},
        {"one-second", 1.0f, Node::kRepeatForever, 0.0f, {60, 120}},
        {"half-with-delay", 0.5f, 2, 1.0f, {60, 90, 120}},
        {"once-after-quarter", 0.0f, 0, 0.25f, {15}},
    };
    std::vector<std::vector<int>> fired(std::size(cases));
    int frame = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        node->schedule([&fired, &frame, i](float) { fired[i].push_back(frame); }, c.interval,
                       c.repeat, c.delay, c.key);
    }
    for (frame = 1; frame <= 130; ++frame) harness.advanceFrames(1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].key);
        EXPECT_EQ(fired[i], cases[i].expectedFrames);
    }
    // Finished timers are gone; the endless one stays.
    EXPECT_FALSE(node->isScheduled("every-frame"));
    EXPECT_FALSE(node->isScheduled("once-after-quarter"));
    EXPECT_TRUE(node->isScheduled("one-second"));
}

TEST_F(SchedulerFixture, TimerGetsTheSummedTimeAndMayReplaceOrRemoveItself) {
    Node* node = Node::create();
    scene->addChild(node);
    std::vector<float> elapsed;
    node->schedule([&](float seconds) { elapsed.push_back(seconds); }, 0.1f, "sum");
    harness.advanceFrames(12);
    ASSERT_EQ(elapsed.size(), 2u);
    EXPECT_NEAR(elapsed[0], 0.1f, 1e-4f);

    int selfRemoving = 0;
    node->schedule(
        [&](float) {
            ++selfRemoving;
            node->unschedule("self");
        },
        "self");
    int replaced = 0;
    int replacement = 0;
    node->schedule(
        [&](float) {
            ++replaced;
            node->schedule([&](float) { ++replacement; }, "swap");
        },
        "swap");
    harness.advanceFrames(3);
    EXPECT_EQ(selfRemoving, 1);
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(replacement, 2);  // scheduled in frame 1's pass, first called in frame 2

    // A timer without target or key is a caller's mistake: caught, and nothing is scheduled.
    engine::Scheduler& scheduler = *harness.director().getScheduler();
    const size_t before = scheduler.getTimerCount();
    qvtest::AssertCapture caught;
    scheduler.schedule([](float) {}, nullptr, 0, 0, 0, false, "x");
    scheduler.schedule([](float) {}, node, 0, 0, 0, false, "");
    EXPECT_EQ(caught.count(), 2u);
    EXPECT_EQ(scheduler.getTimerCount(), before);
}

TEST_F(SchedulerFixture, PauseIsPerTargetAndNewEntriesOfARunningNodeStartActive) {
    Updater* a = addUpdater("a");
    Updater* b = addUpdater("b");
    a->scheduleUpdate();
    b->scheduleUpdate();
    int timer = 0;
    a->schedule([&](float) { ++timer; }, "t");
    a->pause();
    harness.advanceFrames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"b", "b"}));
    EXPECT_EQ(timer, 0);

    // Scheduled on the paused-but-running node: active at once.
    int lateTimer = 0;
    a->schedule([&](float) { ++lateTimer; }, "late");
    harness.advanceFrames(1);
    EXPECT_EQ(lateTimer, 1);
    EXPECT_EQ(timer, 0);

    log.clear();
    a->resume();
    harness.advanceFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(timer, 1);

    // A node not in the running scene waits: its schedules start paused until onEnter.
    Updater* offstage = Updater::create("off", &log);
    offstage->retain();  // held across frames: the pool drains at the end of each
    offstage->scheduleUpdate();
    log.clear();
    harness.advanceFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    scene->addChild(offstage);
    offstage->release();
    log.clear();
    harness.advanceFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "off"}));
}

TEST_F(SchedulerFixture, BadDtCountsAsZero) {
    Updater* a = addUpdater("a");
    a->scheduleUpdate();
    harness.director().mainLoop(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(a->lastDt, 0.0f);
    harness.director().mainLoop(-1.0f);
    EXPECT_EQ(a->lastDt, 0.0f);
}

TEST_F(SchedulerFixture, ManyTargetsLeavingBetweenPassesKeepOrderCountsAndPause) {
    // Unscheduling targets one by one between passes (as a scene torn down does, or nodes
    // dying) may leave the freeing for later; what runs, in what order, and every count and
    // pause must be as if each entry went at once.
    engine::Scheduler& scheduler = *harness.director().getScheduler();
    std::vector<Updater*> nodes;
    std::vector<int> timerCalls(10, 0);
    for (int i = 0; i < 10; ++i) {
        nodes.push_back(addUpdater(std::to_string(i)));
        nodes.back()->scheduleUpdateWithPriority(i % 2 ? -1 : 1);  // odd ones first
        nodes.back()->schedule([&timerCalls, i](float) { ++timerCalls[static_cast<size_t>(i)]; },
                               "tick");
    }
    harness.advanceFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"1", "3", "5", "7", "9", "0", "2", "4", "6", "8"}));

    for (int i : {1, 2, 5, 6, 8}) scheduler.unscheduleAllForTarget(nodes[static_cast<size_t>(i)]);
    nodes[3]->unscheduleUpdate();
    nodes[9]->removeFromParent();  // cleaned up and destroyed: never called again
    nodes[4]->pause();
    EXPECT_EQ(scheduler.getUpdateCount(), 3u);  // 0, 4 (paused), 7
    EXPECT_EQ(scheduler.getTimerCount(), 4u);   // 0, 3, 4 (paused), 7
    EXPECT_FALSE(nodes[5]->isScheduled("tick"));
    EXPECT_TRUE(nodes[3]->isScheduled("tick"));

    // Coming back with a new priority goes after those already there.
    nodes[6]->scheduleUpdateWithPriority(-1);
    nodes[2]->scheduleUpdateWithPriority(1);
    log.clear();
    timerCalls.assign(10, 0);
    harness.advanceFrames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"7", "6", "0", "2", "7", "6", "0", "2"}));
    EXPECT_EQ(timerCalls, (std::vector<int>{2, 0, 0, 2, 0, 0, 0, 2, 0, 0}));
    EXPECT_EQ(scheduler.getTimerCount(), 4u);

    nodes[4]->resume();
    log.clear();
    harness.advanceFrames(1);
    // 4 keeps its place from before the pause.
    EXPECT_EQ(log, (std::vector<std::string>{"7", "6", "0", "4", "2"}));
    EXPECT_EQ(timerCalls[4], 1);

    scheduler.unscheduleAll();
    EXPECT_EQ(scheduler.getUpdateCount(), 0u);
    EXPECT_EQ(scheduler.getTimerCount(), 0u);
    log.clear();
    harness.advanceFrames(1);
    EXPECT_TRUE(log.empty());
}
