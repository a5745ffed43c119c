// When actions step, when they finish, and what happens when they are removed mid-pass.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "engine/core/Action.h"
#include "engine/core/ActionManager.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerTouch.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "tests/support/ScenarioHarness.h"

using engine::Node;

namespace {

// Records the progress of every update and the frame it came in; an optional hook runs
// inside each update.
class Probe : public engine::ActionInterval {
public:
    static Probe* create(float seconds, const int* frame) {
        auto* probe = new Probe(frame);
        probe->initWithDuration(seconds);
        probe->autorelease();
        return probe;
    }
    Probe* clone() const override { return create(_duration, _frame); }
    void update(float t) override {
        progress.push_back(t);
        frames.push_back(*_frame);
        if (hook) hook();
    }
    void stop() override {
        ++stops;
        ActionInterval::stop();
    }
    std::vector<float> progress;
    std::vector<int> frames;
    int stops = 0;
    std::function<void()> hook;

private:
    explicit Probe(const int* frame) : _frame(frame) {}
    const int* _frame;
};

struct ActionFixture : testing::Test {
    qvtest::ScenarioHarness harness;
    engine::Scene* scene = nullptr;
    int frame = 0;

    void SetUp() override {
        scene = engine::Scene::create();
        harness.runScene(scene);
    }
    void runFrames(int count) {
        for (int i = 0; i < count; ++i) {
            ++frame;
            harness.advanceFrames(1);
        }
    }
    Node* addNode() {
        Node* node = Node::create();
        scene->addChild(node);
        return node;
    }
};

// Runs `fn` from inside the update pass of the frame it is called in.
class UpdateHook : public Node {
public:
    std::function<void()> fn;
    void update(float) override {
        if (fn) std::exchange(fn, nullptr)();
    }
};

}  // namespace

TEST_F(ActionFixture, ActionRunBetweenFramesFirstStepsInTheNextFrameAndEndsOnItsDuration) {
    Node* node = addNode();
    runFrames(2);
    Probe* probe = Probe::create(0.1f, &frame);  // 6 frames at 1/60 s
    probe->retain();
    node->runAction(probe);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    EXPECT_TRUE(probe->progress.empty());  // starting does not step
    runFrames(8);
    EXPECT_EQ(probe->frames, (std::vector<int>{3, 4, 5, 6, 7, 8}));
    ASSERT_EQ(probe->progress.size(), 6u);
    EXPECT_NEAR(probe->progress[0], 1.0f / 6.0f, 1e-4f);  // the first step already counts its dt
    EXPECT_EQ(probe->progress.back(), 1.0f);
    EXPECT_EQ(probe->stops, 1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    probe->release();
}

TEST_F(ActionFixture, WhereTheActionIsRunDecidesItsFirstStep) {
    // From an update (scheduler pass of frame k): first step in frame k + 1.
    Node* node = addNode();
    auto* hook = new UpdateHook();
    hook->autorelease();
    scene->addChild(hook);
    hook->scheduleUpdate();
    Probe* fromUpdate = Probe::create(1.0f, &frame);
    fromUpdate->retain();
    hook->fn = [&] { node->runAction(fromUpdate); };
    runFrames(3);
    EXPECT_EQ(fromUpdate->frames, (std::vector<int>{2, 3}));

    // From inside another action's step (the action pass of frame k): frame k + 1 as well.
    Probe* outer = Probe::create(1.0f, &frame);
    Probe* inner = Probe::create(1.0f, &frame);
    inner->retain();
    outer->hook = [&] {
        if (!inner->getTarget()) node->runAction(inner);
    };
    node->runAction(outer);
    runFrames(2);  // frames 4 and 5
    EXPECT_EQ(inner->frames, (std::vector<int>{5}));

    // From a touch handler (input comes before the scheduler): the same frame.
    Probe* fromTouch = Probe::create(1.0f, &frame);
    fromTouch->retain();
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](engine::Touch*, engine::Event*) {
        node->runAction(fromTouch);
        return false;
    };
    harness.director().getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
    harness.touchDown({10, 10});
    runFrames(1);
    EXPECT_EQ(fromTouch->frames, (std::vector<int>{frame}));

    fromUpdate->release();
    inner->release();
    fromTouch->release();
}

TEST_F(ActionFixture, StepCountsFollowTheDurationAtAFixedDt) {
    struct Case {
        float seconds;
        size_t steps;
    };
    // ceil(d / dt) steps; exact multiples of the frame time must not need an extra step.
    const Case cases[] = {{1.0f / 60.0f, 1}, {0.5f, 30}, {1.0f, 60}, {0.35f, 21},
                          {0.0f, 1},         {0.11f, 7}, {2.0f, 120}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        Node* node = addNode();
        Probe* probe = Probe::create(c.seconds, &frame);
        probe->retain();
        node->runAction(probe);
        runFrames(static_cast<int>(c.steps) + 3);
        EXPECT_EQ(probe->progress.size(), c.steps);
        EXPECT_EQ(probe->progress.back(), 1.0f);
        probe->release();
    }
}

TEST_F(ActionFixture, RemovalDuringThePassIsSafeAndStopsOnce) {
    Node* node = addNode();
    Probe* first = Probe::create(1.0f, &frame);
    Probe* second = Probe::create(1.0f, &frame);
    first->retain();
    second->retain();
    node->runAction(first);
    node->runAction(second);
    // The first action stops the second before it steps, then its own node's actions.
    first->hook = [&] {
        node->stopAction(second);
        node->stopAllActions();
    };
    runFrames(2);
    EXPECT_EQ(first->progress.size(), 1u);
    EXPECT_TRUE(second->progress.empty());
    EXPECT_EQ(first->stops, 1);
    EXPECT_EQ(second->stops, 1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    first->release();
    second->release();

    // An action that removes its own target from the scene (with cleanup) finishes its
    // step; the node is released only after the pass.
    Node* doomed = addNode();
    Probe* killer = Probe::create(1.0f, &frame);
    killer->hook = [&] { doomed->removeFromParent(); };
    doomed->runAction(killer);
    runFrames(2);
    EXPECT_EQ(harness.director().getActionManager()->getTargetCount(), 0u);
}

TEST_F(ActionFixture, TagsPauseAndRefusals) {
    Node* node = addNode();
    Probe* probe = Probe::create(1.0f, &frame);
    probe->setTag(7);
    node->runAction(probe);
    EXPECT_EQ(node->getActionByTag(7), probe);
    EXPECT_EQ(node->getActionByTag(8), nullptr);

    node->pause();
    runFrames(2);
    EXPECT_TRUE(probe->progress.empty());
    node->resume();
    runFrames(1);
    EXPECT_EQ(probe->progress.size(), 1u);

    // The same action twice is refused; a null action is refused.
    node->runAction(probe);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(node->runAction(nullptr), nullptr);

    node->stopActionByTag(7);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

    // A paused director stops actions; resuming continues them.
    Probe* other = Probe::create(1.0f, &frame);
    node->runAction(other);
    harness.director().pause();
    runFrames(3);
    EXPECT_TRUE(other->progress.empty());
    harness.director().resume();
    runFrames(1);
    EXPECT_EQ(other->progress.size(), 1u);
}
