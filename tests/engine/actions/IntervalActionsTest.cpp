// Interval actions and easing: where they start, where they end, and in which frame.
#include <cmath>
#include <functional>
#include <ostream>
#include <utility>

#include "engine/actions/Blink.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/Ease.h"
#include "engine/actions/Easing.h"
#include "engine/actions/Fade.h"
#include "engine/actions/Jump.h"
#include "engine/actions/Move.h"
#include "engine/actions/Rotate.h"
#include "engine/actions/Scale.h"
#include "engine/actions/Tint.h"
#include "tests/engine/actions/ActionTestSupport.h"
#include "tests/support/LogCapture.h"

using engine::Color3B;
using engine::FiniteTimeAction;
using engine::Node;
using engine::Vec2;

namespace {

// A snapshot of the node properties that the cases below compare. The field defaults are also the
// start state of a case that lists no changes of its own.
struct NodeState {
    // Away from the origin, a relative move and an absolute one end in different places: a move by
    // (5.1, 7.9) ends near (15.1, 17.9), a move to that point on the point itself.
    Vec2 position{10, 10};
    float scaleX = 1, scaleY = 1;
    float rotation = 0;
    uint8_t opacity = 255;
    Color3B color = Color3B::white();
    bool visible = true;

    // Compares member by member with no tolerance for the floats, so an action that stops a
    // rounding error short of its end value fails the test.
    bool operator==(const NodeState&) const = default;

    // The braces fill the fields by position, so this list has to follow the order in which the
    // fields are declared.
    static NodeState of(const Node* node) {
        return {node->getPosition(), node->getScaleX(), node->getScaleY(), node->getRotation(),
                node->getOpacity(),  node->getColor(),  node->isVisible()};
    }
    // Writes every field, so a node used by one case carries nothing into the next, such as the
    // opacity of 0 that a fade-out leaves behind.
    void applyTo(Node* node) const {
        node->setPosition(position);
        node->setScale(scaleX, scaleY);
        node->setRotation(rotation);
        node->setOpacity(opacity);
        node->setColor(color);
        node->setVisible(visible);
    }
};

// GoogleTest finds this by argument-dependent lookup when a comparison fails, so it has to stay in
// the same namespace as NodeState. The opacity is cast to int because a uint8_t would be streamed
// as a character.
void PrintTo(const NodeState& s, std::ostream* os) {
    *os << "pos (" << s.position.x << ", " << s.position.y << ") scale (" << s.scaleX << ", "
        << s.scaleY << ") rot " << s.rotation << " opacity " << int(s.opacity) << " colour ("
        << int(s.color.r) << ", " << int(s.color.g) << ", " << int(s.color.b) << ") visible "
        << s.visible;
}

// One row of the end point table. States are given as edits rather than in full: the end edits
// apply on top of the finished start state, and an empty function means no change.
struct EndPointCase {
    const char* name;
    // A factory rather than an action, because each case needs two fresh ones: one driven by hand
    // and one run by the manager.
    std::function<FiniteTimeAction*()> make;
    std::function<void(NodeState&)> start;             // changes to the default start state
    std::function<void(NodeState&)> end;               // changes from the start state at the end
    // Edits a copy of the start state, not of the end state. Only the blink sets it, since its
    // first update already hides the node.
    std::function<void(NodeState&)> atZero = nullptr;  // progress 0, if not the start state
};

using actiontest::ActionFixture;
using actiontest::kFrame;

}  // namespace

// Every interval action: untouched by its start, exactly on its end value in frame
// ceil(d / dt) (0.5 s at 1/60 s: frame 30), and no frame later.
TEST_F(ActionFixture, IntervalActionsStartInPlaceAndEndExactlyOnTheirEndValue) {
    // Every row has to last 0.5 s, because the loop checks that duration and the 30 frames for all
    // of them. The RotateTo row goes from 0 to 270: the short way is 90 degrees backwards, yet the
    // rotation must read 270 at the end, not -90.
    const EndPointCase cases[] = {
        {"MoveTo",
         [] {
             return engine::MoveTo::create(0.5f, {30.3f, -40.7f});
         },
         nullptr,
         [](NodeState& s) {
             s.position = {30.3f, -40.7f};
         }},
        {"MoveBy",
         [] {
             return engine::MoveBy::create(0.5f, {5.1f, 7.9f});
         },
         nullptr,
         [](NodeState& s) {
             // Written as a float sum rather than as rounded literals, because the comparison with
             // the node's position is exact.
             s.position = Vec2{10, 10} + Vec2{5.1f, 7.9f};
         }},
        {"ScaleTo", [] { return engine::ScaleTo::create(0.5f, 2.2f, 3.3f); }, nullptr,
         [](NodeState& s) { s.scaleX = 2.2f, s.scaleY = 3.3f; }},
        {"ScaleBy", [] { return engine::ScaleBy::create(0.5f, 2.0f); },
         [](NodeState& s) { s.scaleX = 1.5f, s.scaleY = 0.5f; },
         [](NodeState& s) { s.scaleX = 3.0f, s.scaleY = 1.0f; }},
        {"RotateTo the short way", [] { return engine::RotateTo::create(0.5f, 270.0f); }, nullptr,
         [](NodeState& s) { s.rotation = 270.0f; }},
        {"RotateBy", [] { return engine::RotateBy::create(0.5f, 450.0f); },
         [](NodeState& s) { s.rotation = 30.0f; }, [](NodeState& s) { s.rotation = 480.0f; }},
        {"FadeIn", [] { return engine::FadeIn::create(0.5f); }, [](NodeState& s) { s.opacity = 0; },
         [](NodeState& s) { s.opacity = 255; }},
        {"FadeOut", [] { return engine::FadeOut::create(0.5f); }, nullptr,
         [](NodeState& s) { s.opacity = 0; }},
        {"FadeTo", [] { return engine::FadeTo::create(0.5f, 100); },
         [](NodeState& s) { s.opacity = 200; }, [](NodeState& s) { s.opacity = 100; }},
        {"TintTo", [] { return engine::TintTo::create(0.5f, 10, 20, 30); }, nullptr,
         [](NodeState& s) {
             s.color = {10, 20, 30};
         }},
        {"JumpTo",
         [] {
             return engine::JumpTo::create(0.5f, {50.5f, 0.25f}, 20.0f, 2);
         },
         nullptr,
         [](NodeState& s) {
             s.position = {50.5f, 0.25f};
         }},
        {"JumpBy in place",
         [] {
             // With no offset, the third hop has to bring the node back to exactly the height it
             // started from, so the row lists no end change.
             return engine::JumpBy::create(0.5f, {0, 0}, 30.0f, 3);
         },
         nullptr, nullptr},
        {"Blink", [] { return engine::Blink::create(0.5f, 3); }, nullptr, nullptr,
         [](NodeState& s) { s.visible = false; }},
        {"DelayTime", [] { return engine::DelayTime::create(0.5f); }, nullptr, nullptr},
        {"eased MoveTo",
         [] {
             return engine::EaseSineInOut::create(engine::MoveTo::create(0.5f, {-7.7f, 3.3f}));
         },
         nullptr,
         [](NodeState& s) {
             s.position = {-7.7f, 3.3f};
         }},
        {"bounced MoveBy",
         [] {
             return engine::EaseBounceOut::create(engine::MoveBy::create(0.5f, {0, -33.3f}));
         },
         nullptr,
         [](NodeState& s) {
             // The end is the plain sum of start and offset, so the bounce curve has to give
             // exactly 1 at progress 1.
             s.position = Vec2{10, 10} + Vec2{0, -33.3f};
         }},
    };
    for (const EndPointCase& c : cases) {
        SCOPED_TRACE(c.name);
        NodeState start;
        if (c.start) c.start(start);
        // Copied after the start edits, so a field that the end edits leave out must still hold
        // its start value. For FadeTo the opacity goes from 200 to 100 and everything else has to
        // stay as it was.
        NodeState end = start;
        if (c.end) c.end(end);

        // Driven by hand: the start leaves the node alone and progress 0 is the start value.
        Node* probe = Node::create();
        // This node is never added to the scene or given a running action, so only the direct
        // calls below change it.
        start.applyTo(probe);
        FiniteTimeAction* direct = c.make();
        ASSERT_NE(direct, nullptr);
        direct->startWithTarget(probe);
        // Holds for the blink too: starting it leaves the node visible, and only the update to
        // progress 0 hides it.
        EXPECT_EQ(NodeState::of(probe), start);
        direct->update(0.0f);
        NodeState atZero = start;
        if (c.atZero) c.atZero(atZero);
        EXPECT_EQ(NodeState::of(probe), atZero);
        // Jumps straight from progress 0 to 1, so the end value can't depend on the steps in
        // between.
        direct->update(1.0f);
        EXPECT_EQ(NodeState::of(probe), end);
        direct->stop();

        // Through the action manager at 1/60 s.
        start.applyTo(node);
        FiniteTimeAction* action = c.make();
        EXPECT_FLOAT_EQ(action->getDuration(), 0.5f);
        // 0.5 s at 60 frames a second is 30 frames. A result of 31 would mean the summed frame
        // times fell short of the duration, and -1 that the action never ended.
        EXPECT_EQ(runToEnd(action), 30);
        EXPECT_EQ(NodeState::of(node), end);
    }
}

TEST_F(ActionFixture, IntervalActionsPassThroughTheirMiddle) {
    // From the origin the position equals the distance moved, so half of (60, -30) reads as (30,
    // -15).
    node->setPosition(0, 0);
    engine::MoveBy* move = engine::MoveBy::create(1.0f, {60, -30});
    node->runAction(move);
    harness.advanceFrames(30);
    EXPECT_NEAR(node->getPositionX(), 30.0f, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), -15.0f, 1e-3f);

    // A jump peaks at its height halfway through each arc.
    Node* jumper = Node::create();
    scene->addChild(jumper);
    // Two hops in 1 s take 30 frames each, so frame 15 is the top of the first arc and frame 30
    // its landing.
    jumper->runAction(engine::JumpBy::create(1.0f, {0, 0}, 40.0f, 2));
    harness.advanceFrames(15);
    EXPECT_NEAR(jumper->getPositionY(), 40.0f, 1e-3f);
    harness.advanceFrames(15);
    EXPECT_NEAR(jumper->getPositionY(), 0.0f, 1e-3f);

    // Blink: hidden in the first half of each slice, shown in the second.
    Node* blinker = Node::create();
    scene->addChild(blinker);
    blinker->runAction(engine::Blink::create(1.0f, 2));
    // Two blinks in 1 s make slices of 30 frames, each hidden for 15 and shown for 15. The samples
    // keep one frame away from the switches at 15, 30 and 45, where rounding in the summed time
    // could decide the result.
    const std::pair<int, bool> expected[] = {{1, false},  {14, false}, {16, true}, {29, true},
                                             {31, false}, {44, false}, {46, true}, {59, true}};
    int frame = 0;
    for (auto [at, visible] : expected) {
        // The table holds absolute frame numbers, so only the difference is advanced: from 1 to 14
        // that is 13 frames.
        harness.advanceFrames(at - frame);
        frame = at;
        EXPECT_EQ(blinker->isVisible(), visible) << "frame " << frame;
    }
}

TEST(Easing, CurvesEndExactlyOnZeroAndOneAndStayInsideOnTheWay) {
    struct Curve {
        const char* name;
        float (*fn)(float);
        // False for the bounce, which falls back after each touch of the end value and so can't be
        // checked for steady growth.
        bool monotonic;
    };
    const Curve curves[] = {{"sineIn", engine::easing::sineIn, true},
                            {"sineOut", engine::easing::sineOut, true},
                            {"sineInOut", engine::easing::sineInOut, true},
                            {"bounceOut", engine::easing::bounceOut, false}};
    for (const Curve& curve : curves) {
        SCOPED_TRACE(curve.name);
        EXPECT_EQ(curve.fn(0.0f), 0.0f);
        EXPECT_EQ(curve.fn(1.0f), 1.0f);
        // Progress outside 0 to 1 is clamped to the nearer end, and NaN counts as 0.
        EXPECT_EQ(curve.fn(-0.5f), 0.0f);
        EXPECT_EQ(curve.fn(1.5f), 1.0f);
        EXPECT_EQ(curve.fn(std::nanf("")), 0.0f);
        float previous = 0.0f;
        for (int i = 1; i < 1000; ++i) {
            const float value = curve.fn(static_cast<float>(i) / 1000.0f);
            EXPECT_GE(value, 0.0f);
            // The upper bound leaves room for float rounding just above 1; the lower bound has
            // none.
            EXPECT_LE(value, 1.0f + 1e-6f);
            if (curve.monotonic) {
                EXPECT_GE(value, previous);
            }
            previous = value;
        }
    }
    // Shapes: sine-in lags, sine-out leads, in-out is symmetric about the middle.
    EXPECT_LT(engine::easing::sineIn(0.5f), 0.5f);
    EXPECT_GT(engine::easing::sineOut(0.5f), 0.5f);
    EXPECT_NEAR(engine::easing::sineInOut(0.5f), 0.5f, 1e-6f);
    EXPECT_NEAR(engine::easing::sineInOut(0.25f) + engine::easing::sineInOut(0.75f), 1.0f, 1e-6f);
    // The bounce reaches the end at 1/2.75 and dips to 0.75, 0.9375, 0.984375 in between.
    EXPECT_NEAR(engine::easing::bounceOut(1.0f / 2.75f), 1.0f, 1e-5f);
    // The three dips lie midway between neighbouring touches: 1.5 between 1 and 2, 2.25 between 2
    // and 2.5, and 2.625 between 2.5 and 2.75, all over 2.75.
    EXPECT_NEAR(engine::easing::bounceOut(1.5f / 2.75f), 0.75f, 1e-5f);
    EXPECT_NEAR(engine::easing::bounceOut(2.25f / 2.75f), 0.9375f, 1e-5f);
    EXPECT_NEAR(engine::easing::bounceOut(2.625f / 2.75f), 0.984375f, 1e-5f);
}

TEST_F(ActionFixture, EasedActionsFollowTheirCurveAndPassStopThrough) {
    struct EaseCase {
        const char* name;
        std::function<engine::ActionEase*(engine::ActionInterval*)> wrap;
        // The bare curve that the wrapped action must follow. The inner move runs from x 0 to 100,
        // so x is 100 times the curve's value.
        float (*curve)(float);
    };
    const EaseCase cases[] = {
        {"sineIn", [](engine::ActionInterval* a) { return engine::EaseSineIn::create(a); },
         engine::easing::sineIn},
        {"sineOut", [](engine::ActionInterval* a) { return engine::EaseSineOut::create(a); },
         engine::easing::sineOut},
        {"sineInOut", [](engine::ActionInterval* a) { return engine::EaseSineInOut::create(a); },
         engine::easing::sineInOut},
        {"bounceOut", [](engine::ActionInterval* a) { return engine::EaseBounceOut::create(a); },
         engine::easing::bounceOut},
    };
    for (const EaseCase& c : cases) {
        SCOPED_TRACE(c.name);
        node->setPosition(0, 0);
        // The previous case's action has run only 42 of its 60 frames by now, so without this it
        // would go on moving the same node.
        node->stopAllActions();
        engine::ActionEase* eased = c.wrap(engine::MoveTo::create(1.0f, {100, 0}));
        ASSERT_NE(eased, nullptr);
        EXPECT_FLOAT_EQ(eased->getDuration(), 1.0f);
        node->runAction(eased);
        // 21 frames are 0.35 s, away from the middle, where the symmetric curve can't be told from
        // a straight line.
        harness.advanceFrames(21);
        EXPECT_NEAR(node->getPositionX(), 100.0f * c.curve(21 * kFrame), 1e-3f);

        // The clone runs the same curve on its own copy of the inner action.
        Node* other = Node::create();
        scene->addChild(other);
        // The clone is taken while the original is a third of the way through, yet starts from its
        // own beginning: after 21 frames it is at the same curve value. The check also relies on a
        // new node starting at x 0.
        other->runAction(eased->clone());
        harness.advanceFrames(21);
        EXPECT_NEAR(other->getPositionX(), 100.0f * c.curve(21 * kFrame), 1e-3f);
        other->removeFromParent();
    }

    // Stopping the eased action stops the inner one exactly once.
    std::vector<std::string> log;
    actiontest::Probe* probe = keep(actiontest::Probe::create("inner", 1.0f, &log));
    engine::ActionEase* eased = engine::EaseSineOut::create(probe);
    node->runAction(eased);
    // Three of 60 frames, so the stop in the log comes from stopAction and not from the action
    // reaching its end.
    harness.advanceFrames(3);
    node->stopAction(eased);
    // The probe writes to the log only when it starts and stops, so the updates in between add no
    // entries.
    EXPECT_EQ(log, (std::vector<std::string>{"inner:start", "inner:stop"}));

    qvtest::LogCapture logCapture;
    EXPECT_EQ(engine::EaseSineIn::create(nullptr), nullptr);
    EXPECT_EQ(logCapture.problemCount(), 1u);
}

TEST(ActionFactories, RefuseBadArgumentsWithOneLogLine) {
    qvtest::ScenarioHarness harness;
    const float nan = std::nanf("");
    const float inf = INFINITY;
    struct BadCase {
        const char* name;
        std::function<engine::Action*()> make;
    };
    // Each row has exactly one bad argument and is otherwise valid, so the refusal and its single
    // log line can only come from that argument.
    const BadCase cases[] = {
        {"negative duration",
         [] {
             return engine::MoveBy::create(-1.0f, {1, 1});
         }},
        {"NaN duration", [nan] { return engine::DelayTime::create(nan); }},
        {"infinite position",
         [inf] {
             return engine::MoveTo::create(1.0f, {inf, 0});
         }},
        {"NaN scale", [nan] { return engine::ScaleTo::create(1.0f, nan); }},
        {"NaN angle", [nan] { return engine::RotateBy::create(1.0f, nan); }},
        {"NaN jump height",
         [nan] {
             return engine::JumpBy::create(1.0f, {0, 0}, nan, 1);
         }},
        {"negative jumps",
         [] {
             return engine::JumpTo::create(1.0f, {0, 0}, 1.0f, -1);
         }},
        {"no blinks", [] { return engine::Blink::create(1.0f, 0); }},
        {"NaN fade time", [nan] { return engine::FadeIn::create(nan); }},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Created anew for each case, so the count covers that one factory call.
        qvtest::LogCapture log;
        EXPECT_EQ(c.make(), nullptr);
        EXPECT_EQ(log.problemCount(), 1u);
    }
    // Zero lasts one step and lands on the end.
    engine::Node* node = engine::Node::create();
    // Unlike a negative duration, zero is accepted.
    engine::MoveTo* move = engine::MoveTo::create(0.0f, {5, 6});
    move->startWithTarget(node);
    // No time passes in this step, and elapsed time over duration would be 0 / 0, yet this one
    // step has to finish the action and put the node on the end point.
    move->step(0.0f);
    EXPECT_TRUE(move->isDone());
    EXPECT_EQ(node->getPosition(), (Vec2{5, 6}));
}
