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
#include "tests/support/AssertCapture.h"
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

// Appends its id to a shared log at every step.
class Marker : public engine::ActionInterval {
public:
    static Marker* create(int id, std::vector<int>* log) {
        auto* marker = new Marker(id, log);
        marker->initWithDuration(1000.0f);
        marker->autorelease();
        return marker;
    }
    Marker* clone() const override { return create(_id, _log); }
    void update(float) override {
        _log->push_back(_id);
        if (hook) std::exchange(hook, nullptr)();
    }
    std::function<void()> hook;

private:
    Marker(int id, std::vector<int>* log) : _id(id), _log(log) {}
    int _id;
    std::vector<int>* _log;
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

    // The same action twice is a caller's mistake and refused; a null action is refused.
    {
        qvtest::AssertCapture caught;
        node->runAction(probe);
        EXPECT_EQ(caught.count(), 1u);
    }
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

TEST_F(ActionFixture, TargetsKeepTheirStepOrderWhileOthersLeaveAndComeBack) {
    // Targets step in the order they got their first action. Removing targets' actions one
    // by one between frames (as a scene torn down does), re-running on a target that left,
    // and changes from inside a pass must all keep that order, the counts and the
    // references right.
    std::vector<int> log;
    std::vector<Node*> nodes;
    std::vector<Marker*> markers;  // alive while they run
    for (int i = 0; i < 8; ++i) {
        nodes.push_back(addNode());
        markers.push_back(Marker::create(i, &log));
        nodes.back()->runAction(markers.back());
    }
    engine::ActionManager& manager = *harness.director().getActionManager();
    auto stepOrder = [&] {
        log.clear();
        runFrames(1);
        return log;
    };
    EXPECT_EQ(stepOrder(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));

    // Outside a pass the manager lets go of a target at once.
    const unsigned held = nodes[1]->getReferenceCount();
    for (int i : {1, 3, 5}) nodes[static_cast<size_t>(i)]->stopAllActions();
    EXPECT_EQ(nodes[1]->getReferenceCount(), held - 1);
    EXPECT_EQ(manager.getTargetCount(), 5u);
    EXPECT_EQ(stepOrder(), (std::vector<int>{0, 2, 4, 6, 7}));

    // A target that comes back goes last; removing most of the rest closes the gaps.
    nodes[3]->runAction(Marker::create(3, &log));
    EXPECT_EQ(stepOrder(), (std::vector<int>{0, 2, 4, 6, 7, 3}));
    for (int i : {0, 2, 4, 6}) nodes[static_cast<size_t>(i)]->stopAllActions();
    nodes[1]->runAction(Marker::create(1, &log));
    EXPECT_EQ(manager.getTargetCount(), 3u);
    EXPECT_EQ(stepOrder(), (std::vector<int>{7, 3, 1}));

    // From inside the pass: 7 stops 3 before its turn and starts actions on 5 (a new
    // target) and 1 (a second action); the new ones first step in the next pass.
    markers[7]->hook = [&] {
        nodes[3]->stopAllActions();
        nodes[5]->runAction(Marker::create(5, &log));
        nodes[1]->runAction(Marker::create(11, &log));
    };
    EXPECT_EQ(stepOrder(), (std::vector<int>{7, 1}));
    EXPECT_EQ(stepOrder(), (std::vector<int>{7, 1, 11, 5}));
    EXPECT_EQ(manager.getTargetCount(), 3u);
    EXPECT_EQ(nodes[1]->getNumberOfRunningActions(), 2u);
    EXPECT_EQ(nodes[3]->getNumberOfRunningActions(), 0u);

    manager.removeAllActions();
    EXPECT_EQ(manager.getTargetCount(), 0u);
    EXPECT_TRUE(stepOrder().empty());
    nodes[2]->runAction(Marker::create(2, &log));
    EXPECT_EQ(stepOrder(), (std::vector<int>{2}));
}
