// Scene-graph behaviour: child order, geometry, colour cascading and lifecycle order.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScenarioHarness.h"

using engine::AffineTransform;
using engine::Node;
using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace {

std::vector<int> childTags(const Node* parent) {
    std::vector<int> tags;
    for (const Node* child : parent->getChildren()) tags.push_back(child->getTag());
    return tags;
}

std::vector<int> drawOrderTags(Node* root) {
    std::vector<int> tags;
    root->forEachInDrawOrder([&](Node* node) { tags.push_back(node->getTag()); });
    return tags;
}

void expectNear(Vec2 actual, Vec2 expected, float eps = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
}

// Writes every lifecycle call as "<name>.<call>".
class Recorder : public Node {
public:
    static Recorder* create(std::string name, std::vector<std::string>* log) {
        auto* node = new Recorder(std::move(name), log);
        node->autorelease();
        return node;
    }
    // Each call is logged on arrival, so the log shows the order of invocation.
    void onEnter() override {
        _log->push_back(_name + ".enter");
        Node::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        _log->push_back(_name + ".enterDone");
        Node::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        _log->push_back(_name + ".exitStart");
        Node::onExitTransitionDidStart();
    }
    void onExit() override {
        _log->push_back(_name + ".exit");
        Node::onExit();
    }
    void cleanup() override {
        _log->push_back(_name + ".cleanup");
        Node::cleanup();
    }

private:
    Recorder(std::string name, std::vector<std::string>* log) : _name(std::move(name)), _log(log) {}
    std::string _name;
    std::vector<std::string>* _log;
};

}  // namespace

TEST(NodeOrder, ChildrenSortByZThenArrivalAndReorderGoesLast) {
    qvtest::ScenarioHarness harness;
    Node* parent = Node::create();
    parent->setTag(0);
    // Tags name the insertion: same z keeps arrival order, negatives go first.
    parent->addChild(Node::create(), 1, 1);
    parent->addChild(Node::create(), -1, 2);
    parent->addChild(Node::create(), 1, 3);
    parent->addChild(Node::create(), 0, 4);
    parent->addChild(Node::create(), -1, 5);
    EXPECT_EQ(childTags(parent), (std::vector<int>{2, 5, 4, 1, 3}));

    // Moving tag 1 to z 1 again puts it after the other z-1 child (arrival is re-stamped).
    parent->reorderChild(parent->getChildByTag(1), 1);
    EXPECT_EQ(childTags(parent), (std::vector<int>{2, 5, 4, 3, 1}));
    parent->getChildByTag(4)->setLocalZOrder(-1);
    EXPECT_EQ(childTags(parent), (std::vector<int>{2, 5, 4, 3, 1}));
    parent->getChildByTag(2)->setLocalZOrder(5);
    EXPECT_EQ(childTags(parent), (std::vector<int>{5, 4, 3, 1, 2}));

    // Draw order: negative-z children, the node itself, then the rest.
    EXPECT_EQ(drawOrderTags(parent), (std::vector<int>{5, 4, 0, 3, 1, 2}));
    EXPECT_EQ(parent->getChildByTag(3)->getLocalZOrder(), 1);
    EXPECT_EQ(parent->getChildByTag(99), nullptr);
    EXPECT_EQ(parent->getChildByTag(Node::kInvalidTag), nullptr);
}

TEST(NodeOrder, RefusesInvalidChildren) {
    qvtest::ScenarioHarness harness;
    Node* a = Node::create();
    Node* b = Node::create();
    a->addChild(b);
    qvtest::AssertCapture caught;
    a->addChild(nullptr);
    a->addChild(a);
    b->addChild(a);  // would make a cycle
    Node* other = Node::create();
    other->addChild(b);  // b already has a parent
    EXPECT_EQ(caught.count(), 4u);
    EXPECT_EQ(a->getChildrenCount(), 1u);
    EXPECT_EQ(b->getChildrenCount(), 0u);
    EXPECT_EQ(other->getChildrenCount(), 0u);
    EXPECT_EQ(b->getParent(), a);
}

TEST(NodeGeometry, BoundingBoxOfRotatedAndScaledNodeIsAxisAligned) {
    qvtest::ScenarioHarness harness;
    struct Case {
        float rotation, scaleX, scaleY;
        Rect expected;
    };
    // A 100 x 50 node, anchor at its centre, placed at (200, 100).
    const Case cases[] = {
        {0, 1, 1, {150, 75, 100, 50}},
        {0, 2, 0.5f, {100, 87.5f, 200, 25}},
        {90, 1, 1, {175, 50, 50, 100}},
        {-90, 2, 1, {175, 0, 50, 200}},
        // 45 degrees: the box of a rotated rectangle grows to (w + h) / sqrt(2) a side.
        {45, 1, 1, {200 - 53.0330f, 100 - 53.0330f, 106.0660f, 106.0660f}},
        {180, 1, 1, {150, 75, 100, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "rotation " << c.rotation << " scale " << c.scaleX << "," << c.scaleY);
        Node* node = Node::create();
        node->setContentSize({100, 50});
        node->setAnchorPoint({0.5f, 0.5f});
        node->setPosition(200, 100);
        node->setRotation(c.rotation);
        node->setScale(c.scaleX, c.scaleY);
        const Rect box = node->getBoundingBox();
        EXPECT_NEAR(box.getMinX(), c.expected.getMinX(), 1e-3f);
        EXPECT_NEAR(box.getMinY(), c.expected.getMinY(), 1e-3f);
        EXPECT_NEAR(box.size.width, c.expected.size.width, 1e-3f);
        EXPECT_NEAR(box.size.height, c.expected.size.height, 1e-3f);
    }
}

TEST(NodeGeometry, RotationIsClockwiseAndAnchorIsThePivot) {
    qvtest::ScenarioHarness harness;
    Node* node = Node::create();
    node->setContentSize({10, 10});
    node->setAnchorPoint({0, 0});
    node->setRotation(90);
    // Clockwise: the node's +x axis points down in the parent.
    expectNear(node->convertToWorldSpace({10, 0}), {0, -10});

    // Ignoring the anchor for position: the position names the bottom-left corner, while
    // the anchor still pivots the scale.
    Node* layerLike = Node::create();
    layerLike->setContentSize({100, 100});
    layerLike->setAnchorPoint({0.5f, 0.5f});
    layerLike->setIgnoreAnchorPointForPosition(true);
    layerLike->setPosition(10, 20);
    expectNear(layerLike->convertToWorldSpace({0, 0}), {10, 20});
    layerLike->setScale(2);
    expectNear(layerLike->convertToWorldSpace({50, 50}), {60, 70});
    expectNear(layerLike->convertToWorldSpace({0, 0}), {-40, -30});
}

TEST(NodeGeometry, ConversionsUseTheWholeChainIncludingAdditionalTransforms) {
    qvtest::ScenarioHarness harness;
    Node* root = Node::create();
    root->setPosition(100, 50);
    Node* camera = Node::create();  // plays the part of the camera-driven play field
    root->addChild(camera);
    Node* child = Node::create();
    child->setPosition(10, 0);
    child->setScale(2);
    camera->addChild(child);

    expectNear(child->convertToWorldSpace({1, 1}), {112, 52});

    // A view that shifts by (-30, 0) and zooms by 0.5 about the origin.
    camera->setAdditionalTransform(
        AffineTransform::translation(-30, 0).then(AffineTransform::scaling(0.5f, 0.5f)));
    const Vec2 world = child->convertToWorldSpace({1, 1});
    expectNear(world, {100 + (12 - 30) * 0.5f, 50 + 2 * 0.5f});
    // Round trip through the inverse chain.
    expectNear(child->convertToNodeSpace(world), {1, 1});
    // The root's origin lies 30 units right of the shifted view's origin.
    expectNear(camera->convertToNodeSpace(root->convertToWorldSpace({0, 0})), {30, 0});
    // The additional transform is part of node-to-parent, so it shows in the bounding box.
    camera->setContentSize({100, 100});
    EXPECT_NEAR(camera->getBoundingBox().size.width, 50.0f, 1e-4f);
    EXPECT_NEAR(camera->getBoundingBox().getMinX(), -15.0f, 1e-4f);

    camera->clearAdditionalTransform();
    expectNear(child->convertToWorldSpace({1, 1}), {112, 52});
    // AR variants measure from the anchor point.
    child->setContentSize({4, 4});
    child->setAnchorPoint({0.5f, 0.5f});
    expectNear(child->convertToNodeSpaceAR(child->convertToWorldSpaceAR({0, 0})), {0, 0});
    expectNear(child->convertToWorldSpaceAR({0, 0}), root->convertToWorldSpace({10, 0}));
}

TEST(NodeGeometry, SingularScaleNeverProducesNonFiniteConversions) {
    qvtest::ScenarioHarness harness;
    Node* node = Node::create();
    node->setScale(0);
    const Vec2 local = node->convertToNodeSpace({5, 5});
    EXPECT_TRUE(local.isFinite());
}

namespace {

// Node-to-parent composed from the primitive transforms, step by step, from the getters:
// what the cached, multiplied-out transform must always equal.
AffineTransform composedNodeToParent(const Node& node, const AffineTransform* additional) {
    const Vec2 pivot = node.getAnchorPointInPoints();
    Vec2 origin = node.getPosition();
    if (node.isIgnoreAnchorPointForPosition()) origin += pivot;
    AffineTransform t =
        AffineTransform::translation(-pivot.x, -pivot.y)
            .then(AffineTransform::scaling(node.getScaleX(), node.getScaleY()))
            .then(AffineTransform::rotation(-engine::degreesToRadians(node.getRotation())))
            .then(AffineTransform::translation(origin.x, origin.y));
    return additional ? additional->then(t) : t;
}

void expectSameTransform(const AffineTransform& actual, const AffineTransform& expected) {
    const float linear = 1e-4f, translation = 2e-3f;
    EXPECT_NEAR(actual.a, expected.a, linear);
    EXPECT_NEAR(actual.b, expected.b, linear);
    EXPECT_NEAR(actual.c, expected.c, linear);
    EXPECT_NEAR(actual.d, expected.d, linear);
    EXPECT_NEAR(actual.tx, expected.tx, translation);
    EXPECT_NEAR(actual.ty, expected.ty, translation);
}

}  // namespace

TEST(NodeGeometry, CachedTransformsFollowEveryChangeThroughTheTree) {
    // A three-level tree takes a long, seeded sequence of changes (each setter, hiding,
    // the additional transform, values set twice); after each frame every transform the
    // node caches must equal the one composed afresh: node-to-parent, its inverse, and
    // the world transform that the visit drew with (for nodes whose chain is visible).
    qvtest::ScenarioHarness harness;
    engine::Scene* scene = engine::Scene::create();
    harness.runScene(scene);
    std::vector<Node*> nodes;
    std::vector<int> parentOf;
    for (int i = 0; i < 13; ++i) {
        Node* node = Node::create();
        node->setContentSize({20.0f + static_cast<float>(i), 10.0f});
        const int parent = i == 0 ? -1 : (i - 1) / 3;  // 1 root, 3 children, 9 grandchildren
        (parent < 0 ? static_cast<Node*>(scene) : nodes[static_cast<size_t>(parent)])
            ->addChild(node, i % 3 - 1);
        nodes.push_back(node);
        parentOf.push_back(parent);
    }
    std::vector<bool> hasAdditional(nodes.size(), false);
    std::vector<AffineTransform> additional(nodes.size());

    // First the case a cache gets wrong most easily: the world moves while a subtree is
    // hidden, and the subtree is shown again in a frame where nothing else changes.
    harness.advanceFrames(1);
    nodes[1]->setVisible(false);
    nodes[0]->setPosition(40, 30);
    nodes[0]->setRotation(30);
    harness.advanceFrames(1);
    nodes[1]->setVisible(true);
    harness.advanceFrames(1);
    for (size_t i : {1u, 4u, 5u, 6u}) {
        SCOPED_TRACE(testing::Message() << "shown again: node " << i);
        expectSameTransform(nodes[i]->getLastVisitTransform(), nodes[i]->getNodeToWorldTransform());
    }

    uint32_t seed = 12345u;
    auto next = [&seed](uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    auto value = [&next](float low, float high) {
        return low + (high - low) * static_cast<float>(next(1000)) / 999.0f;
    };
    for (int frame = 0; frame < 120; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        for (int change = 0; change < 4; ++change) {
            const size_t i = next(static_cast<uint32_t>(nodes.size()));
            Node* node = nodes[i];
            switch (next(9)) {
                case 0:
                    node->setPosition(value(-100, 100), value(-100, 100));
                    break;
                case 1:
                    node->setRotation(next(4) == 0 ? 0.0f : value(-720, 720));
                    break;
                case 2:
                    node->setScale(value(0.25f, 3), value(0.25f, 3));
                    break;
                case 3:
                    node->setAnchorPoint({value(0, 1), value(0, 1)});
                    break;
                case 4:
                    node->setContentSize({value(1, 50), value(1, 50)});
                    break;
                case 5:
                    node->setIgnoreAnchorPointForPosition(!node->isIgnoreAnchorPointForPosition());
                    break;
                case 6:
                    node->setVisible(!node->isVisible());
                    break;
                case 7:
                    if (next(2)) {
                        additional[i] = AffineTransform::translation(value(-9, 9), value(-9, 9))
                                            .then(AffineTransform::scaling(value(0.5f, 2), 1));
                        node->setAdditionalTransform(additional[i]);
                        hasAdditional[i] = true;
                    } else {
                        node->clearAdditionalTransform();
                        hasAdditional[i] = false;
                    }
                    break;
                default:
                    // The same values again must not disturb anything.
                    node->setRotation(node->getRotation());
                    node->setPosition(node->getPosition());
                    break;
            }
        }
        harness.advanceFrames(1);

        for (size_t i = 0; i < nodes.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "node " << i);
            const Node& node = *nodes[i];
            const AffineTransform expected =
                composedNodeToParent(node, hasAdditional[i] ? &additional[i] : nullptr);
            expectSameTransform(node.getNodeToParentTransform(), expected);
            expectSameTransform(node.getParentToNodeTransform(), expected.inverted());
            bool drawn = true;
            for (int p = static_cast<int>(i); p >= 0; p = parentOf[static_cast<size_t>(p)])
                drawn = drawn && nodes[static_cast<size_t>(p)]->isVisible();
            if (drawn)
                expectSameTransform(node.getLastVisitTransform(), node.getNodeToWorldTransform());
        }
        if (testing::Test::HasFailure()) break;
    }
}

TEST(NodeGeometry, NonFiniteValuesNeverReachTheTransform) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    Node* node = Node::create();
    node->setPosition(3, 4);
    node->setRotation(30);
    node->setScale(2);
    node->setContentSize(Size(10, 10));
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    const AffineTransform before = node->getNodeToParentTransform();

    qvtest::LogCapture log;
    node->setPosition(nan, 1);
    node->setPosition(1, inf);
    node->setRotation(nan);
    node->setScale(inf, 1);
    node->setContentSize(Size(nan, 1));
    node->setAnchorPoint(Vec2(0, -inf));
    EXPECT_EQ(log.problemCount(), 6u);

    const AffineTransform after = node->getNodeToParentTransform();
    EXPECT_EQ(after.a, before.a);
    EXPECT_EQ(after.d, before.d);
    EXPECT_EQ(after.tx, before.tx);
    EXPECT_EQ(after.ty, before.ty);
    EXPECT_EQ(node->getPosition(), Vec2(3, 4));
    EXPECT_EQ(node->getRotation(), 30.0f);
}

TEST(NodeAppearance, OpacityAndColourCascadeOnlyWhenEnabled) {
    qvtest::ScenarioHarness harness;
    Node* parent = Node::create();
    Node* child = Node::create();
    Node* grandchild = Node::create();
    parent->addChild(child);
    child->addChild(grandchild);
    parent->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 255);

    parent->setCascadeOpacityEnabled(true);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 255);  // the child does not cascade
    child->setCascadeOpacityEnabled(true);
    child->setOpacity(128);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 128 * 128 / 255);
    EXPECT_EQ(child->getOpacity(), 128);  // the own value stays as set

    parent->setCascadeColorEnabled(true);
    parent->setColor({255, 0, 128});
    EXPECT_EQ(child->getDisplayedColor(), (engine::Color3B{255, 0, 128}));
    // A child added later picks up the cascaded values at once.
    Node* late = Node::create();
    parent->addChild(late);
    EXPECT_EQ(late->getDisplayedOpacity(), 128);
    EXPECT_EQ(late->getDisplayedColor(), (engine::Color3B{255, 0, 128}));
}

TEST(NodeLifecycle, AddAndRemoveUnderARunningSceneCallInOrder) {
    std::vector<std::string> log;  // outlives the harness, whose teardown still logs
    qvtest::ScenarioHarness harness;
    engine::Scene* scene = engine::Scene::create();
    harness.runScene(scene);

    Recorder* parent = Recorder::create("p", &log);
    parent->addChild(Recorder::create("c", &log));
    scene->addChild(parent);
    EXPECT_EQ(log, (std::vector<std::string>{"p.enter", "c.enter", "p.enterDone", "c.enterDone"}));
    EXPECT_TRUE(parent->isRunning());

    log.clear();
    parent->removeFromParentAndCleanup(true);
    // Every phase reaches the whole subtree before the next phase starts.
    EXPECT_EQ(log, (std::vector<std::string>{"p.exitStart", "c.exitStart", "p.exit", "c.exit",
                                             "p.cleanup", "c.cleanup"}));
    EXPECT_FALSE(parent->isRunning());

    // Adding to a node that is not running calls nothing; adding that subtree later enters all.
    log.clear();
    Recorder* offstage = Recorder::create("o", &log);
    offstage->retain();
    Node* holder = Node::create();
    holder->addChild(offstage);
    EXPECT_TRUE(log.empty());
    scene->addChild(holder);
    EXPECT_EQ(log, (std::vector<std::string>{"o.enter", "o.enterDone"}));

    // Removal without cleanup exits but keeps schedules for re-adding.
    log.clear();
    offstage->schedule([](float) {}, "tick");
    offstage->removeFromParentAndCleanup(false);
    EXPECT_EQ(log, (std::vector<std::string>{"o.exitStart", "o.exit"}));
    EXPECT_TRUE(offstage->isScheduled("tick"));
    offstage->release();
}

TEST(NodeLifecycle, RemovingSiblingsFromInsideOnEnterIsSafe) {
    qvtest::ScenarioHarness harness;
    struct Remover : Node {
        Node* victim = nullptr;
        void onEnter() override {
            Node::onEnter();
            if (victim) victim->removeFromParent();
        }
    };
    engine::Scene* scene = engine::Scene::create();
    Node* parent = Node::create();
    auto* remover = new Remover();
    remover->autorelease();
    Node* victim = Node::create();
    remover->victim = victim;
    parent->addChild(remover);
    parent->addChild(victim);
    scene->addChild(parent);
    harness.runScene(scene);
    EXPECT_EQ(parent->getChildrenCount(), 1u);
    EXPECT_TRUE(remover->isRunning());
    EXPECT_FALSE(victim->isRunning());
    harness.advanceFrames(1);
}
