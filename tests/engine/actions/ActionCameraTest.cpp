// The look-at camera: where it puts its target, when it does so, and how long it holds on.
#include <cmath>

#include "engine/actions/ActionCamera.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "tests/engine/actions/ActionTestSupport.h"
#include "tests/support/LogCapture.h"

using actiontest::ActionFixture;
using engine::ActionCamera;
using engine::AffineTransform;
using engine::Node;
using engine::RefPtr;
using engine::Vec2;

namespace {

void expectNear(Vec2 actual, Vec2 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

/// Looks straight down on (x, y), as the play field does every frame.
void lookDownAt(ActionCamera* camera, float x, float y) {
    camera->setCenter(x, y, 0.0f);
    camera->setEye(x, y, 1.0f);
}

/// A node that keeps its camera, like the play field, and reports its destruction.
class CameraHolder : public Node {
public:
    static CameraHolder* create(bool* destroyed) {
        auto* node = new (std::nothrow) CameraHolder(destroyed);
        return engine::createdOrNull(node, node && node->init());
    }
    RefPtr<ActionCamera> camera;
    ~CameraHolder() override { *_destroyed = true; }

private:
    explicit CameraHolder(bool* destroyed) : _destroyed(destroyed) {}
    bool* _destroyed;
};

}  // namespace

TEST_F(ActionFixture, CameraLookingStraightDownShiftsItsTargetByMinusTheCentre) {
    Node* parent = Node::create();
    parent->setPosition(10, 20);
    scene->addChild(parent);
    Node* target = Node::create();
    parent->addChild(target);
    ActionCamera* camera = ActionCamera::create();
    ASSERT_NE(camera, nullptr);
    target->runAction(camera);
    // Default eye, centre and up leave the target where it is.
    EXPECT_EQ(target->getNodeToParentTransform(), AffineTransform::identity());

    const Vec2 centres[] = {{0, 0}, {123.5f, -40.25f}, {-1000, 2000.75f}, {0.1f, 0.2f}};
    const Vec2 points[] = {{0, 0}, {5, 7}, {-300, 120.5f}};
    for (Vec2 c : centres) {
        SCOPED_TRACE(testing::Message() << "centre " << c.x << ", " << c.y);
        lookDownAt(camera, c.x, c.y);
        EXPECT_EQ(camera->getViewTransform(), AffineTransform::translation(-c.x, -c.y));
        EXPECT_EQ(target->getNodeToParentTransform(), AffineTransform::translation(-c.x, -c.y));
        for (Vec2 p : points) expectNear(target->convertToWorldSpace(p), Vec2{10, 20} + p - c);
        // The centre itself is drawn at the target's origin.
        expectNear(target->convertToWorldSpace(c), {10, 20});
        expectNear(target->convertToNodeSpace({10, 20}), c);
    }
    // The eye's height does not matter when it is straight above.
    camera->setEye(0.1f, 0.2f, 500.0f);
    EXPECT_EQ(target->getNodeToParentTransform(), AffineTransform::translation(-0.1f, -0.2f));
}

TEST_F(ActionFixture, CameraFollowsEverySetWhilePausedAndAfterManyFrames) {
    // The play field eases its camera by 2.75/60 of the distance per frame, sets centre and
    // eye every time, and is paused after a lost ball while the camera must still jump.
    const engine::Size visible{568, 320};
    Node* field = Node::create();
    scene->addChild(field);
    ActionCamera* camera = ActionCamera::create();
    RefPtr<ActionCamera> kept(camera);
    field->runAction(camera);
    const Vec2 ball{900, 400};
    const Vec2 goal{ball.x - 0.35f * visible.width, ball.y - 0.5f * visible.height};
    for (int i = 0; i < 600; ++i) {
        const Vec2 c{camera->getCenter().x, camera->getCenter().y};
        const Vec2 n = c + (goal - c) * (2.75f / 60.0f);
        lookDownAt(camera, n.x, n.y);
        harness.advanceFrames(1);
    }
    expectNear(field->convertToWorldSpace(ball), {0.35f * visible.width, 0.5f * visible.height},
               0.01f);
    EXPECT_EQ(field->getNumberOfRunningActions(), 1u);  // it never ends by itself

    field->pause();
    lookDownAt(camera, -50, 75);
    harness.advanceFrames(3);
    expectNear(field->convertToWorldSpace({-50, 75}), {0, 0});
    field->resume();
    lookDownAt(camera, 10, 10);
    expectNear(field->convertToWorldSpace({10, 10}), {0, 0});
}

TEST_F(ActionFixture, CameraLetsGoOfItsTargetWhenStoppedAndOutlivesItSafely) {
    // The play-field pattern: the target keeps its own camera in a RefPtr. Removing the target
    // with cleanup unbinds the camera and frees the target; a camera kept elsewhere stays
    // usable and never reaches the freed node (the sanitizer build checks this).
    bool destroyed = false;
    CameraHolder* holder = CameraHolder::create(&destroyed);
    scene->addChild(holder);
    ActionCamera* camera = ActionCamera::create();
    holder->camera = camera;
    holder->runAction(camera);
    RefPtr<ActionCamera> outliving(camera);
    lookDownAt(camera, 30, 40);
    EXPECT_EQ(camera->getViewTarget(), holder);

    holder->removeFromParentAndCleanup(true);
    EXPECT_EQ(camera->getViewTarget(), nullptr);
    harness.advanceFrames(1);
    EXPECT_TRUE(destroyed);
    lookDownAt(camera, 1, 2);
    camera->setUp(0, 1, 0);
    EXPECT_EQ(camera->getViewTransform(), AffineTransform::translation(-1, -2));

    // Stopped and run again: values set meanwhile apply at the new start.
    Node* target = Node::create();
    scene->addChild(target);
    target->runAction(camera);
    EXPECT_EQ(target->getNodeToParentTransform(), AffineTransform::translation(-1, -2));
    target->stopAction(camera);
    lookDownAt(camera, 7, 8);
    EXPECT_EQ(target->getNodeToParentTransform(), AffineTransform::translation(-1, -2));
    target->runAction(camera);
    EXPECT_EQ(target->getNodeToParentTransform(), AffineTransform::translation(-7, -8));

    // A clone copies the view but is bound to nothing.
    ActionCamera* copy = camera->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getViewTarget(), nullptr);
    EXPECT_EQ(copy->getCenter(), camera->getCenter());
    EXPECT_EQ(copy->getEye(), camera->getEye());
    target->stopAllActions();
}

TEST_F(ActionFixture, CameraViewTurnsWithItsUpAndRefusesBadInput) {
    ActionCamera* camera = ActionCamera::create();
    node->setPosition(0, 0);
    node->runAction(camera);
    lookDownAt(camera, 5, 5);

    // With up along +x, what lies right of the centre is drawn above it.
    camera->setUp(1, 0, 0);
    expectNear(node->convertToWorldSpace({6, 5}), {0, 1}, 1e-5f);
    expectNear(node->convertToWorldSpace({5, 6}), {-1, 0}, 1e-5f);
    camera->setUp(0, 1, 0);

    // A tilted eye foreshortens along the tilt, orthographically: eye 45 degrees south of
    // the centre shrinks y distances by cos 45 and leaves x alone.
    camera->setEye(5, 4, 1);
    const AffineTransform tilted = camera->getViewTransform();
    EXPECT_NEAR(tilted.a, 1.0f, 1e-6f);
    EXPECT_NEAR(tilted.d, std::sqrt(0.5f), 1e-6f);
    expectNear(node->convertToWorldSpace({5, 5}), {0, 0}, 1e-5f);

    // Degenerate directions fall back to the straight-down view of the centre.
    camera->setEye(5, 5, 0);
    EXPECT_EQ(camera->getViewTransform(), AffineTransform::translation(-5, -5));
    camera->setEye(5, 5, 1);
    camera->setUp(0, 0, 1);
    EXPECT_EQ(camera->getViewTransform(), AffineTransform::translation(-5, -5));
    camera->setUp(0, 1, 0);

    // Non-finite input is refused with a log line; the view stays.
    qvtest::LogCapture log;
    camera->setCenter(std::nanf(""), 0, 0);
    camera->setEye(INFINITY, 0, 1);
    camera->setUp(0, std::nanf(""), 0);
    EXPECT_EQ(log.problemCount(), 3u);
    EXPECT_EQ(node->getNodeToParentTransform(), AffineTransform::translation(-5, -5));
    EXPECT_TRUE(camera->getViewTransform().a == 1.0f);
}
