// Touch and custom-event delivery: order, claims, swallowing, pause and changes during dispatch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/EventCustom.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/core/EventListenerTouch.h"
#include "engine/core/Layer.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Touch.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/RunningSceneTest.h"
#include "tests/support/ScenarioHarness.h"

using engine::EventListenerTouchOneByOne;
using engine::Node;

namespace {

// Drives taps, drags and custom events through the running scene's dispatcher and compares the
// handlers' log with an exact expected sequence. Touch listeners built by the fixture append to
// the inherited `log`, so one vector shows both who was called and in what order. The z values
// given to nodes decide that order for listeners bound to them, while fixed priorities place the
// others before or after. Tests with several rounds clear the log between them, since entries
// would otherwise pile up and spoil the next comparison.
struct DispatchFixture : qvtest::RunningSceneTest {
    engine::EventDispatcher& dispatcher() { return *harness.director().getEventDispatcher(); }

    // A touch listener that logs "<name>.<phase>" and claims when `claims` is set.
    EventListenerTouchOneByOne* touchListener(const std::string& name, bool claims, bool swallows) {
        // The handlers capture `this` to reach `log`, so they may only fire while the fixture
        // lives. `name` is captured by value because the reference parameter can name a temporary
        // string that is gone when the first touch arrives.
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallows);
        listener->onTouchBegan = [this, name, claims](engine::Touch*, engine::Event*) {
            log.push_back(name + ".began");
            return claims;
        };
        listener->onTouchMoved = [this, name](engine::Touch*, engine::Event*) {
            log.push_back(name + ".moved");
        };
        listener->onTouchEnded = [this, name](engine::Touch*, engine::Event*) {
            log.push_back(name + ".ended");
        };
        listener->onTouchCancelled = [this, name](engine::Touch*, engine::Event*) {
            log.push_back(name + ".cancelled");
        };
        return listener;
    }
    // The returned pointer is borrowed: the parent keeps the node alive. A test that takes the
    // node out of its parent and wants to go on using it has to retain it first.
    Node* addNode(Node* parent, int z) {
        Node* node = Node::create();
        parent->addChild(node, z);
        return node;
    }
};

}  // namespace

// Scene-graph listeners run in reverse draw order. The nodes draw as behind, back, backChild,
// front, so touches reach front, backChild, back, behind. The z of 10 on `frontChild` counts only
// among the children of `back`, which is why it does not beat the 5 of `front`.
TEST_F(DispatchFixture, OrderIsFixedNegativeThenFrontMostNodeThenFixedPositive) {
    Node* back = addNode(scene, 0);
    Node* front = addNode(scene, 5);
    Node* frontChild = addNode(back, 10);    // inside `back`, so still behind `front`
    Node* behindParent = addNode(back, -1);  // drawn before `back` itself
    // Registration order is mixed on purpose of the check: +2 goes in first yet must be called
    // last, so the expected log can only come from sorting.
    dispatcher().addEventListenerWithFixedPriority(touchListener("fixed+2", false, false), 2);
    dispatcher().addEventListenerWithSceneGraphPriority(touchListener("back", false, false), back);
    dispatcher().addEventListenerWithSceneGraphPriority(touchListener("front", false, false),
                                                        front);
    dispatcher().addEventListenerWithFixedPriority(touchListener("fixed-1", false, false), -1);
    dispatcher().addEventListenerWithSceneGraphPriority(touchListener("backChild", false, false),
                                                        frontChild);
    dispatcher().addEventListenerWithSceneGraphPriority(touchListener("behind", false, false),
                                                        behindParent);
    dispatcher().addEventListenerWithFixedPriority(touchListener("fixed-5", false, false), -5);
    dispatcher().addEventListenerWithFixedPriority(touchListener("fixed+1", false, false), 1);
    // A second listener on the same node. Nodes are visited front to back, but listeners sharing a
    // node keep the order they were added in, so "back" precedes "back2".
    dispatcher().addEventListenerWithSceneGraphPriority(touchListener("back2", false, false), back);

    // Nobody claims, so each listener logs only its began and no ended entry follows.
    harness.tap({100, 100});
    EXPECT_EQ(log, (std::vector<std::string>{"fixed-5.began", "fixed-1.began", "front.began",
                                             "backChild.began", "back.began", "back2.began",
                                             "behind.began", "fixed+1.began", "fixed+2.began"}));
    // Fixed priority 0 is the scene graph's and is refused.
    const size_t count = dispatcher().getListenerCount();
    // Captures the assertion that the refused call raises, so the test can count it and carry on.
    // The listener count was read beforehand and must be the same afterwards.
    qvtest::AssertCapture caught;
    dispatcher().addEventListenerWithFixedPriority(touchListener("zero", false, false), 0);
    EXPECT_EQ(caught.count(), 1u);
    EXPECT_EQ(dispatcher().getListenerCount(), count);
}

// The dispatcher keeps the draw order between touches; every change that can move it must
// show in the next touch, and changes that cannot (nodes without listeners) must not
// disturb it.
TEST_F(DispatchFixture, KeptOrderFollowsEveryChangeThatCanMoveIt) {
    Node* holderA = addNode(scene, 0);
    Node* a = addNode(holderA, 0);
    Node* b = addNode(scene, 5);
    dispatcher().addEventListenerWithSceneGraphPriority(touchListener("a", false, false), a);
    dispatcher().addEventListenerWithSceneGraphPriority(touchListener("b", false, false), b);
    // Taps once and reduces the log to the names that got began, in call order: "b.began" is cut
    // at the dot to "b". Clearing first makes each call independent of the ones before.
    auto order = [this] {
        log.clear();
        harness.tap({100, 100});
        std::vector<std::string> names;
        for (const std::string& entry : log)
            if (entry.ends_with(".began")) names.push_back(entry.substr(0, entry.find('.')));
        return names;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(order(), (Names{"b", "a"}));

    // Only the holder's z changes, from 0 to 10, which lifts its whole subtree over `b` at 5. The
    // z of `a` stays 0, so an order refreshed only for nodes that own listeners would miss this.
    holderA->setLocalZOrder(10);  // an ancestor moves in front
    EXPECT_EQ(order(), (Names{"a", "b"}));

    for (int z : {-3, 0, 7, 20}) addNode(scene, z);  // nodes without listeners change nothing
    addNode(a, 1);
    EXPECT_EQ(order(), (Names{"a", "b"}));

    // Without this retain, removal could drop the last reference and destroy `b` before `top`
    // takes it. The matching release comes once `top` holds the node.
    b->retain();  // b moves under a new front-most node
    // No cleanup here: cleanup would remove the listener of `b`, and the next order would lack
    // "b".
    b->removeFromParentAndCleanup(false);
    Node* top = addNode(scene, 30);
    top->addChild(b);
    b->release();
    EXPECT_EQ(order(), (Names{"b", "a"}));

    Node* c = addNode(scene, 40);  // a listener added on a node in front of both
    dispatcher().addEventListenerWithSceneGraphPriority(touchListener("c", false, false), c);
    EXPECT_EQ(order(), (Names{"c", "b", "a"}));
    // z compares siblings only. At -1 `b` draws before `top`, but everything under `top` (30)
    // still draws after everything under `holderA` (10).
    top->reorderChild(b, -1);  // still in front of a: top is
    holderA->reorderChild(a, -1);
    EXPECT_EQ(order(), (Names{"c", "b", "a"}));
    // With `top` at -5 and `holderA` at 10, `a` overtakes `b` although neither node was touched
    // itself. `c` at 40 stays in front.
    scene->reorderChild(top, -5);  // b's holder goes behind everything
    EXPECT_EQ(order(), (Names{"c", "a", "b"}));

    // A new scene: its own nodes, in its own order; the old ones are gone.
    engine::Scene* next = engine::Scene::create();
    Node* x = addNode(next, 1);
    Node* y = addNode(next, 2);
    // `next` is not running yet, so these listeners wait until the scene is entered.
    dispatcher().addEventListenerWithSceneGraphPriority(touchListener("x", false, false), x);
    dispatcher().addEventListenerWithSceneGraphPriority(touchListener("y", false, false), y);
    harness.runScene(next);
    harness.advanceFrames(1);
    EXPECT_EQ(order(), (Names{"y", "x"}));
    // x goes from 1 to 3 and passes y at 2, which shows that the order also follows changes in the
    // new scene.
    next->reorderChild(x, 3);
    EXPECT_EQ(order(), (Names{"x", "y"}));
}

// All listeners get began, front to back. After that only those that returned true hear moved and
// ended, so "mid" appears once while "top" and "low" follow the touch to its end.
TEST_F(DispatchFixture, OnlyClaimersGetTheRestAndASwallowingClaimerStopsTheTouch) {
    Node* low = addNode(scene, 0);
    Node* mid = addNode(scene, 1);
    Node* top = addNode(scene, 2);
    dispatcher().addEventListenerWithSceneGraphPriority(touchListener("low", true, false), low);
    dispatcher().addEventListenerWithSceneGraphPriority(touchListener("mid", false, false), mid);
    dispatcher().addEventListenerWithSceneGraphPriority(touchListener("top", true, false), top);

    // The last argument is the number of moves: two steps give two rounds of moved for each of the
    // two claimers.
    harness.drag({10, 10}, {50, 50}, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"top.began", "mid.began", "low.began", "top.moved",
                                             "low.moved", "top.moved", "low.moved", "top.ended",
                                             "low.ended"}));

    // A swallowing claimer in front hides the touch from everything behind it.
    log.clear();
    Node* overlay = addNode(scene, 100);
    dispatcher().addEventListenerWithSceneGraphPriority(touchListener("overlay", true, true),
                                                        overlay);
    harness.tap({10, 10});
    EXPECT_EQ(log, (std::vector<std::string>{"overlay.began", "overlay.ended"}));

    // Swallowing without claiming lets the touch pass.
    log.clear();
    overlay->removeFromParent();  // with cleanup: its listener goes too
    Node* glass = addNode(scene, 100);
    // Swallows but does not claim. Swallowing takes effect only together with a claim, so the
    // three nodes behind still get began and "glass" gets no ended.
    dispatcher().addEventListenerWithSceneGraphPriority(touchListener("glass", false, true), glass);
    harness.tap({10, 10});
    EXPECT_EQ(log, (std::vector<std::string>{"glass.began", "top.began", "mid.began", "low.began",
                                             "top.ended", "low.ended"}));
}

// Covers three reasons for silence: a paused node, a node without a parent, and a node whose
// parent is outside the running scene. All three listeners would claim, so an empty log means that
// none was even asked.
TEST_F(DispatchFixture, ListenersOfPausedOrDetachedNodesAreSkipped) {
    Node* paused = addNode(scene, 0);
    Node* detached = Node::create();
    // Nothing else owns this node until it joins the scene further down. Without the retain the
    // pool would free it at the end of a frame, and the later addChild would use a dead pointer.
    detached->retain();
    Node* offscreenParent = Node::create();
    offscreenParent->retain();
    Node* offscreenChild = addNode(offscreenParent, 0);
    dispatcher().addEventListenerWithSceneGraphPriority(touchListener("paused", true, false),
                                                        paused);
    dispatcher().addEventListenerWithSceneGraphPriority(touchListener("detached", true, false),
                                                        detached);
    dispatcher().addEventListenerWithSceneGraphPriority(touchListener("offscreen", true, false),
                                                        offscreenChild);
    paused->pause();
    harness.tap({1, 1});
    EXPECT_TRUE(log.empty());

    // Pause is per node: the paused node's children keep listening.
    Node* child = addNode(paused, 0);
    // `child` has the same z as its siblings would by default, 0, and so draws after its parent.
    // That puts "child" ahead of "late" in the log.
    dispatcher().addEventListenerWithSceneGraphPriority(touchListener("child", true, false), child);
    // A listener added to the paused but running node starts active.
    dispatcher().addEventListenerWithSceneGraphPriority(touchListener("late", true, false), paused);
    harness.tap({1, 1});
    EXPECT_EQ(log,
              (std::vector<std::string>{"child.began", "late.began", "child.ended", "late.ended"}));

    // Entering the running scene wakes the waiting listeners; resume wakes the paused one.
    log.clear();
    // z -1 and -2 put the two newcomers behind `paused` at 0, so they come last, in that order.
    scene->addChild(detached, -1);
    scene->addChild(offscreenParent, -2);
    // Wakes the first listener only, as "late" was already active. "paused" is then called before
    // "late" because it was registered earlier on the same node.
    paused->resume();
    harness.tap({1, 1});
    EXPECT_EQ(log, (std::vector<std::string>{"child.began", "paused.began", "late.began",
                                             "detached.began", "offscreen.began", "child.ended",
                                             "paused.ended", "late.ended", "detached.ended",
                                             "offscreen.ended"}));
    // Gives back the test's own references; the scene keeps both nodes from here on.
    detached->release();
    offscreenParent->release();
}

TEST_F(DispatchFixture, TouchesWhilePausedMidTouchAndAfterCleanup) {
    Node* node = addNode(scene, 0);
    dispatcher().addEventListenerWithSceneGraphPriority(touchListener("node", true, false), node);
    harness.touchDown({5, 5});
    // By the end of this frame began has been delivered and the touch claimed, so the pause that
    // follows falls in the middle of the touch.
    harness.advanceFrames(1);
    node->pause();  // the claimer is paused mid-touch: it hears nothing more
    harness.touchUp({5, 5});
    harness.advanceFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"node.began"}));
    // Resumed before removal, so the silence checked below comes from the removed listener and not
    // from a pause.
    node->resume();

    // Cleanup removes a node's listeners for good.
    log.clear();
    // The scene held the node, so `node` must not be used after this line.
    node->removeFromParent();
    EXPECT_EQ(dispatcher().getListenerCount(), 0u);
    harness.tap({5, 5});
    EXPECT_TRUE(log.empty());
}

// Changes the listener list from inside a handler. Removals count at once, even for a listener
// whose turn is still to come, while additions wait for the next touch. Listeners left alone, such
// as "c", are still called in the same pass.
TEST_F(DispatchFixture, AddingAndRemovingDuringDispatchIsSafe) {
    Node* a = addNode(scene, 3);
    Node* b = addNode(scene, 2);
    Node* c = addNode(scene, 1);
    auto* first = touchListener("a", false, false);
    auto* second = touchListener("b", true, false);
    auto* third = touchListener("c", false, false);
    // `a` removes `b`'s listener and adds a new one: `b` is not called, the new one waits.
    first->onTouchBegan = [&](engine::Touch*, engine::Event*) {
        log.push_back("a.began");
        // `second` sits on a node behind `a`, so its turn has not come yet when it is removed.
        dispatcher().removeEventListener(second);
        dispatcher().addEventListenerWithSceneGraphPriority(touchListener("new", false, false), a);
        return false;
    };
    dispatcher().addEventListenerWithSceneGraphPriority(first, a);
    dispatcher().addEventListenerWithSceneGraphPriority(second, b);
    dispatcher().addEventListenerWithSceneGraphPriority(third, c);
    harness.tap({0, 0});
    EXPECT_EQ(log, (std::vector<std::string>{"a.began", "c.began"}));

    // A claimer that removes its own node (and so its listener) in began holds no claim;
    // the node is destroyed only after the handler returns.
    log.clear();
    // Takes away both `first` and the "new" listener. Left in place, `first` would run again on
    // the next tap and pass the already removed `second` to the dispatcher.
    dispatcher().removeEventListenersForTarget(a);
    auto* selfRemover = EventListenerTouchOneByOne::create();
    selfRemover->onTouchBegan = [&](engine::Touch*, engine::Event*) {
        log.push_back("c.remove");
        c->removeFromParent();
        // Reads `c` after its removal, which works only because the node outlives the handler.
        // "gone" here means no longer running, not destroyed.
        log.push_back(c->isRunning() ? "running" : "gone");
        // Claims although the listener was removed a moment ago. The claim must be dropped,
        // otherwise "c.ended" would show up in the log.
        return true;
    };
    selfRemover->onTouchEnded = [&](engine::Touch*, engine::Event*) { log.push_back("c.ended"); };
    // Removes `third`, so that `selfRemover` is the only listener left on `c`.
    dispatcher().removeEventListenersForTarget(c);
    dispatcher().addEventListenerWithSceneGraphPriority(selfRemover, c);
    harness.tap({0, 0});
    EXPECT_EQ(log, (std::vector<std::string>{"c.remove", "gone"}));
}

TEST_F(DispatchFixture, TouchCarriesWorldLocationsThroughTheFramePolicy) {
    // 1920 x 1080 pixels with a 360-point design height: 3 pixels a point, 640 x 360 points.
    harness.director().setFrameSize(1920, 1080);
    // The height of 360 is kept and the width follows from the frame: 1080 / 360 = 3 pixels a
    // point, so 1920 / 3 = 640 points instead of the 480 asked for.
    harness.director().setDesignResolutionSize(480, 360, engine::ResolutionPolicy::FixedHeight);
    std::vector<engine::Touch> seen;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](engine::Touch* touch, engine::Event*) {
        // Stores a copy, so every entry keeps the locations as they were during that call,
        // whatever happens to the Touch later.
        seen.push_back(*touch);
        return true;
    };
    listener->onTouchMoved = [&](engine::Touch* touch, engine::Event*) { seen.push_back(*touch); };
    listener->onTouchEnded = [&](engine::Touch* touch, engine::Event*) { seen.push_back(*touch); };
    dispatcher().addEventListenerWithFixedPriority(listener, -1);
    // Frame pixels, y down: (300, 1080) is the bottom edge, 100 points from the left.
    harness.director().handleTouchBegan(7, 300, 1080);
    // x is 600 / 3 = 200; y is flipped, (1080 - 780) / 3 = 100.
    harness.director().handleTouchMoved(7, 600, 780);
    harness.director().handleTouchBegan(8, 9, 9);  // a second finger is ignored
    // Becomes (900 / 3, (1080 - 480) / 3) = (300, 200).
    harness.director().handleTouchEnded(7, 900, 480);
    harness.advanceFrames(1);
    // An ASSERT, since the checks below index `seen` and must not run on a shorter vector. Three
    // entries also prove that finger 8 added none.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].getId(), 7);
    EXPECT_EQ(seen[0].getLocation(), (engine::Vec2{100, 0}));
    EXPECT_EQ(seen[1].getLocation(), (engine::Vec2{200, 100}));
    EXPECT_EQ(seen[1].getPreviousLocation(), (engine::Vec2{100, 0}));
    EXPECT_EQ(seen[2].getLocation(), (engine::Vec2{300, 200}));
    EXPECT_EQ(seen[2].getPreviousLocation(), (engine::Vec2{200, 100}));
    EXPECT_EQ(seen[2].getStartLocation(), (engine::Vec2{100, 0}));
    // The delta is measured from the previous location, (300 - 200, 200 - 100); from the start it
    // would be (200, 200).
    EXPECT_EQ(seen[2].getDelta(), (engine::Vec2{100, 100}));
    EXPECT_FALSE(harness.director().isTouchActive());
}

TEST_F(DispatchFixture, CustomEventsByNameWithAndWithoutData) {
    Node* node = addNode(scene, 0);
    std::vector<std::string> got;
    // This listener belongs to no node, so pausing or removing nodes does not affect it.
    dispatcher().addCustomEventListener("Video_Completed", [&](engine::EventCustom* event) {
        got.push_back("fixed:" + std::string(event->getUserData().isNull() ? "null" : "data"));
    });
    auto* nodeListener = engine::EventListenerCustom::create(
        "PermissionsResultExternalStorage", [&](engine::EventCustom* event) {
            got.push_back(event->getUserData().asBool() ? "yes" : "no");
            // For a listener bound to a node, the event names that node as its current target
            // while the handler runs.
            EXPECT_EQ(event->getCurrentTarget(), node);
        });
    dispatcher().addEventListenerWithSceneGraphPriority(nodeListener, node);

    // Sent without data, the event carries a null value, which the handler logs as "fixed:null".
    dispatcher().dispatchCustomEvent("Video_Completed");
    dispatcher().dispatchCustomEvent("PermissionsResultExternalStorage", engine::Value(true));
    dispatcher().dispatchCustomEvent("PermissionsResultExternalStorage", engine::Value(false));
    // A name without listeners is no error: nothing is called and nothing is logged.
    dispatcher().dispatchCustomEvent("nobody-listens");
    EXPECT_EQ(got, (std::vector<std::string>{"fixed:null", "yes", "no"}));

    // A paused node's custom listener is skipped like its touch listeners.
    got.clear();
    node->pause();
    dispatcher().dispatchCustomEvent("PermissionsResultExternalStorage", engine::Value(true));
    EXPECT_TRUE(got.empty());
    node->resume();

    // Removal by name, and stopPropagation.
    dispatcher().addCustomEventListener("Video_Completed",
                                        [&](engine::EventCustom*) { got.push_back("second"); });
    auto* stopper =
        engine::EventListenerCustom::create("Video_Completed", [&](engine::EventCustom* event) {
            got.push_back("stopper");
            event->stopPropagation();
        });
    // Priority -1 puts the stopper ahead of the two listeners added by name, although it is
    // registered last. It stops the event, so neither of them is called.
    dispatcher().addEventListenerWithFixedPriority(stopper, -1);
    dispatcher().dispatchCustomEvent("Video_Completed");
    EXPECT_EQ(got, (std::vector<std::string>{"stopper"}));
    got.clear();
    // Removes every listener of that name, however it was registered, the stopper included.
    dispatcher().removeCustomEventListeners("Video_Completed");
    dispatcher().dispatchCustomEvent("Video_Completed");
    EXPECT_TRUE(got.empty());
    qvtest::AssertCapture caught;
    EXPECT_EQ(engine::EventListenerCustom::create("", [](engine::EventCustom*) {}), nullptr);
    EXPECT_EQ(caught.count(), 1u);
}

TEST_F(DispatchFixture, CustomListenerRemovingItselfAndAnotherDuringDispatch) {
    std::vector<std::string> got;
    // Declared before the first handler so that the handler can capture it by reference. It gets
    // its value before the first dispatch, and the handler reads it only then.
    engine::EventListenerCustom* second = nullptr;
    engine::EventListenerCustom* first =
        dispatcher().addCustomEventListener("e", [&](engine::EventCustom*) {
            got.push_back("first");
            // The handler removes itself and goes on using its captures, so the dispatcher has to
            // keep the listener alive until the call returns.
            dispatcher().removeEventListener(first);
            dispatcher().removeEventListener(second);
            dispatcher().addCustomEventListener(
                "e", [&](engine::EventCustom*) { got.push_back("added"); });
        });
    second = dispatcher().addCustomEventListener(
        "e", [&](engine::EventCustom*) { got.push_back("second"); });
    // The first dispatch logs only "first": "second" is removed before its turn and "added" has to
    // wait. The second dispatch finds "added" alone.
    dispatcher().dispatchCustomEvent("e");
    dispatcher().dispatchCustomEvent("e");
    EXPECT_EQ(got, (std::vector<std::string>{"first", "added"}));
}

namespace {

// A layer that reports its touches to a log it does not own; the log must outlive the layer. The
// constructor is private, so instances come from create(), which runs init() and hands the new
// reference to the pool. The caller must therefore add or retain the layer before the pool drains.
class TouchLayer : public engine::Layer {
public:
    static TouchLayer* create(std::vector<std::string>* log, bool claims) {
        auto* layer = new TouchLayer(log, claims);
        layer->init();
        layer->autorelease();
        return layer;
    }
    bool onTouchBegan(engine::Touch* touch, engine::Event*) override {
        // Truncates x to a whole number, so a touch at x = 40 is logged as "layer.began@40".
        _log->push_back("layer.began@" + std::to_string(static_cast<int>(touch->getLocation().x)));
        return _claims;
    }
    void onTouchMoved(engine::Touch*, engine::Event*) override { _log->push_back("layer.moved"); }
    void onTouchEnded(engine::Touch*, engine::Event*) override { _log->push_back("layer.ended"); }

private:
    TouchLayer(std::vector<std::string>* log, bool claims) : _log(log), _claims(claims) {}
    std::vector<std::string>* _log;
    bool _claims;
};

}  // namespace

TEST_F(DispatchFixture, LayerTouchesSwallowByDefaultAndCanBeSwitchedOff) {
    Node* behind = addNode(scene, 0);
    dispatcher().addEventListenerWithSceneGraphPriority(touchListener("behind", true, false),
                                                        behind);
    TouchLayer* layer = TouchLayer::create(&log, true);
    scene->addChild(layer, 1);
    // No size was set in the test, so init() must have given the layer the window's size.
    EXPECT_EQ(layer->getContentSize(), harness.director().getWinSize());
    layer->setTouchEnabled(true);
    layer->setTouchEnabled(true);  // still one listener
    // One listener for `behind` and one for the layer; a second enable that registered again would
    // make it 3.
    EXPECT_EQ(dispatcher().getListenerCount(), 2u);
    // `behind` would claim too, but the layer in front claims and swallows, so nothing reaches it.
    harness.drag({40, 40}, {60, 60}, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"layer.began@40", "layer.moved", "layer.ended"}));

    log.clear();
    // Changed while touches are enabled; it takes effect on the next tap without switching them
    // off and on.
    layer->setSwallowsTouches(false);
    harness.tap({40, 40});
    EXPECT_EQ(log, (std::vector<std::string>{"layer.began@40", "behind.began", "layer.ended",
                                             "behind.ended"}));

    log.clear();
    layer->setTouchEnabled(false);
    EXPECT_FALSE(layer->isTouchEnabled());
    harness.tap({40, 40});
    EXPECT_EQ(log, (std::vector<std::string>{"behind.began", "behind.ended"}));

    // Cleanup drops the listener; the layer notices and can enable touches again.
    layer->setTouchEnabled(true);
    // The scene's reference goes away with the removal below, and the layer is still needed
    // afterwards. The release at the end balances this one, when the scene holds the layer again.
    layer->retain();
    layer->removeFromParent();
    EXPECT_FALSE(layer->isTouchEnabled());
    scene->addChild(layer, 1);
    layer->setTouchEnabled(true);
    EXPECT_TRUE(layer->isTouchEnabled());
    layer->release();
}
