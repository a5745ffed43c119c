/*
 * Checks which part of a sprite a progress timer shows, as a bar or as a radial sweep, and how
 * actions move its percentage. The fixture builds a texture, a sprite on it and a timer on the
 * sprite; tests then set type, midpoint, change rate, direction and percentage and read back the
 * triangles the timer built. Shown areas are compared as fractions of the sprite's size, so
 * expected values don't depend on its dimensions. Drawing is checked through a renderer that keeps
 * its geometry, and actions are stepped by hand without a scheduler.
 */
#include "engine/draw/ProgressTimer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/core/Node.h"
#include "engine/draw/ProgressActions.h"
#include "engine/render/Texture2D.h"
#include "engine/sprite/Sprite.h"
#include "tests/engine/draw/DrawTestSupport.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/LogCapture.h"

using namespace engine;
using Type = ProgressTimer::Type;

namespace {

// Fails ordinary range comparisons, so a plain clamp may let it through or turn it into a limit;
// the tests expect the old value to stay.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class ProgressTimerTest : public testing::Test {
protected:
    // The order follows the dependencies: the sprite needs the texture and the timer needs the
    // sprite. A failed ASSERT here makes the test framework skip the test body, so tests may use
    // these members without checking them.
    void SetUp() override {
        // Width and height differ, so a mix-up of the two axes would change the results.
        const std::vector<uint8_t> pixels(64 * 16 * 4, 255);
        texture = Texture2D::createWithRgba(pixels.data(), 64, 16);
        sprite = Sprite::createWithTexture(texture.get());
        ASSERT_NE(sprite, nullptr);
        timer = ProgressTimer::create(sprite.get());
        ASSERT_NE(timer, nullptr);
        size = sprite->getContentSize();
    }
    // The fixture's references go first and the pool's last, so the objects are gone before the
    // next test builds its own.
    void TearDown() override {
        timer = nullptr;
        sprite = nullptr;
        texture = nullptr;
        drawtest::drain();
    }

    /// The shown area as a fraction of the sprite's quad.
    float shownFraction() const {
        // Triangles are summed one by one, so overlapping ones would push the fraction above the
        // expected value and would not go unnoticed.
        return drawtest::triangleArea(timer->getVertices(), timer->getIndices()) /
               (size.width * size.height);
    }

    RefPtr<Texture2D> texture;
    RefPtr<Sprite> sprite;
    RefPtr<ProgressTimer> timer;
    Size size;
};

// A new timer is centred on its position and shows nothing until a percentage is set.
TEST_F(ProgressTimerTest, CreationTakesTheSpritesSizeAndRefusesNoSprite) {
    EXPECT_EQ(timer->getContentSize(), sprite->getContentSize());
    EXPECT_EQ(timer->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(timer->getPercentage(), 0.0f);
    EXPECT_EQ(timer->getTriangleCount(), 0u) << "0 % shows nothing";
    qvtest::LogCapture log;
    EXPECT_EQ(ProgressTimer::create(nullptr), nullptr);
    EXPECT_EQ(log.problemCount(), 1u);
}

TEST_F(ProgressTimerTest, PercentageIsClampedAndNaNIgnored) {
    struct Case {
        float set, expected;
    };
    // The rows run in order on one timer, and a NaN row expects the value left by the row before
    // it: 50 after 50, and 100 after 100. Infinity is not treated like NaN but clamped to 100.
    const Case cases[] = {{50, 50},    {kNaN, 50}, {150, 100},
                          {-5, 0},     {100, 100}, {std::numeric_limits<float>::infinity(), 100},
                          {kNaN, 100}, {0, 0}};
    for (const Case& c : cases) {
        timer->setPercentage(c.set);
        EXPECT_EQ(timer->getPercentage(), c.expected) << "after setting " << c.set;
    }
    // Each component is handled by itself: the NaN keeps the default x of 0.5 while y is clamped
    // from 2 to 1.
    timer->setMidpoint({kNaN, 2.0f});
    EXPECT_EQ(timer->getMidpoint(), Vec2(0.5f, 1.0f));
    // The same for the rate: -1 is clamped to 0, and the NaN leaves y at 1.
    timer->setBarChangeRate({-1.0f, kNaN});
    EXPECT_EQ(timer->getBarChangeRate(), Vec2(0.0f, 1.0f));
}

TEST_F(ProgressTimerTest, BarShowsTheRectangleThatMidpointRateAndPercentageSelect) {
    struct Case {
        const char* what;
        Vec2 midpoint, rate;
        float percent;
        bool reverse;
        Rect expected;  // in fractions of the quad
    };
    // The rows follow one rule per axis: the shown length is 1 - rate + rate * percentage / 100,
    // centred on the midpoint and then pushed inside 0 to 1. For midpoint 0.9 at 40 %, the span
    // 0.7 to 1.1 moves to 0.6 to 1. With rate 0.5 at 0 %, half the width stays visible, from 0.25
    // to 0.75. Reversing mirrors the result: 0 to 0.25 becomes 0.75 to 1.
    const Case cases[] = {
        // The tutorial line: fills from its left edge at full height.
        {"from the left, half", {0, 0}, {1, 0}, 50, false, {0, 0, 0.5f, 1}},
        {"from the left, full", {0, 0}, {1, 0}, 100, false, {0, 0, 1, 1}},
        {"from the left, empty", {0, 0}, {1, 0}, 0, false, {0, 0, 0, 1}},
        {"from the left, reversed", {0, 0}, {1, 0}, 25, true, {0.75f, 0, 0.25f, 1}},
        {"from the right", {1, 0}, {1, 0}, 25, false, {0.75f, 0, 0.25f, 1}},
        {"from the bottom", {0, 0}, {0, 1}, 30, false, {0, 0, 1, 0.3f}},
        {"from the centre both ways", {0.5f, 0.5f}, {1, 1}, 50, false, {0.25f, 0.25f, 0.5f, 0.5f}},
        {"centre, partly following", {0.5f, 0.5f}, {0.5f, 0}, 0, false, {0.25f, 0, 0.5f, 1}},
        {"near an edge it is pushed inside", {0.9f, 0}, {1, 0}, 40, false, {0.6f, 0, 0.4f, 1}},
        {"no rate: always full", {0.3f, 0.3f}, {0, 0}, 0, false, {0, 0, 1, 1}},
    };
    timer->setType(Type::Bar);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All four settings are set for each row because the timer is shared, and a value left
        // from the row before would change the result.
        timer->setMidpoint(c.midpoint);
        timer->setBarChangeRate(c.rate);
        timer->setReverseDirection(c.reverse);
        timer->setPercentage(c.percent);
        const Rect got = timer->getBarFraction();
        EXPECT_NEAR(got.getMinX(), c.expected.getMinX(), 1e-6f);
        EXPECT_NEAR(got.getMinY(), c.expected.getMinY(), 1e-6f);
        EXPECT_NEAR(got.size.width, c.expected.size.width, 1e-6f);
        EXPECT_NEAR(got.size.height, c.expected.size.height, 1e-6f);

        const float area = c.expected.size.width * c.expected.size.height;
        // A part without area must give no triangles at all, not two flat ones.
        EXPECT_EQ(timer->getTriangleCount(), area > 0 ? 2u : 0u);
        EXPECT_NEAR(shownFraction(), area, 1e-5f);
        for (const Vertex& v : timer->getVertices()) {
            // An area alone could be right in the wrong place, so the vertices are also held
            // between the expected left and right edges.
            EXPECT_GE(v.position.x, c.expected.getMinX() * size.width - 1e-3f);
            EXPECT_LE(v.position.x, c.expected.getMaxX() * size.width + 1e-3f);
        }
    }
}

// Texture coordinates follow the sprite's own quad, so the bar shows the same texels that
// the sprite shows at those places.
TEST_F(ProgressTimerTest, BarTexturesThePartOfTheSpriteItCovers) {
    timer->setType(Type::Bar);
    timer->setMidpoint({0, 0});
    timer->setBarChangeRate({1, 0});
    timer->setPercentage(50);
    // The expected corners are taken from the sprite's own quad, not from fixed numbers, so they
    // hold for whatever texture coordinates the sprite uses.
    const QuadVertices& quad = sprite->getQuad();
    ASSERT_EQ(timer->getVertices().size(), 4u);
    // Vertex 1 is the bottom right of the shown part and vertex 2 its top left. At 50 % the right
    // edge lies midway between the quad's left and right corners, for position and texture alike.
    const Vertex& bottomRight = timer->getVertices()[1];
    const Vertex& topLeft = timer->getVertices()[2];
    EXPECT_EQ(topLeft.position, quad.tl.position);
    EXPECT_EQ(topLeft.texCoord, quad.tl.texCoord);
    EXPECT_EQ(bottomRight.position, (quad.bl.position + quad.br.position) * 0.5f);
    EXPECT_EQ(bottomRight.texCoord, (quad.bl.texCoord + quad.br.texCoord) * 0.5f);
}

TEST_F(ProgressTimerTest, RadialSweepsClockwiseFromTwelveOClock) {
    timer->setType(Type::Radial);
    // One triangle per square corner passed, plus one.
    const std::pair<float, size_t> counts[] = {{0, 0},  {10, 1}, {25, 2}, {30, 2},
                                               {50, 3}, {60, 3}, {80, 4}, {100, 5}};
    // The corners are passed at 12.5, 37.5, 62.5 and 87.5 %. So 10 % has passed none and needs one
    // triangle, 30 % has passed one and needs two, and 80 % has passed three and needs four.
    for (const auto& [percent, triangles] : counts) {
        timer->setPercentage(percent);
        EXPECT_EQ(timer->getTriangleCount(), triangles) << percent << " %";
    }
    // About the centre every eighth of a turn covers an eighth of the square.
    for (int eighths = 0; eighths <= 8; ++eighths) {
        // In fractions of the quad, an eighth of a turn from the centre is a triangle with base
        // 0.5 and height 0.5, so its area is 0.125. Stretching it to the sprite's shape leaves
        // that fraction unchanged.
        timer->setPercentage(12.5f * static_cast<float>(eighths));
        EXPECT_NEAR(shownFraction(), static_cast<float>(eighths) / 8.0f, 1e-5f)
            << eighths << " eighths";
    }
    // A quarter turn clockwise is the top-right quarter; reversed, the top-left one.
    for (const bool reverse : {false, true}) {
        SCOPED_TRACE(reverse ? "reversed" : "clockwise");
        timer->setReverseDirection(reverse);
        timer->setPercentage(25);
        // Both directions start at the top, so the vertices stay in the upper half; only the side
        // differs.
        for (const Vertex& v : timer->getVertices()) {
            EXPECT_GE(v.position.y, size.height * 0.5f - 1e-3f);
            if (reverse) {
                EXPECT_LE(v.position.x, size.width * 0.5f + 1e-3f);
            } else {
                EXPECT_GE(v.position.x, size.width * 0.5f - 1e-3f);
            }
        }
    }
    // A sweep about a corner still covers exactly what it should.
    timer->setReverseDirection(false);
    // From the bottom-left corner the sweep starts along the left edge. A quarter turn brings it
    // down to the bottom edge, past the whole quad, and an eighth reaches the diagonal, which cuts
    // the quad in half.
    timer->setMidpoint({0, 0});
    timer->setPercentage(25);
    EXPECT_NEAR(shownFraction(), 1.0f, 1e-5f)
        << "a quarter turn about the bottom-left corner covers all";
    timer->setPercentage(12.5f);
    EXPECT_NEAR(shownFraction(), 0.5f, 1e-5f)
        << "an eighth of a turn about it reaches the far corner";
}

TEST_F(ProgressTimerTest, DrawsThePartWithTheSpritesTextureAndTheTimersOpacity) {
    timer->setType(Type::Bar);
    timer->setMidpoint({0, 0});
    timer->setBarChangeRate({1, 0});
    timer->setPercentage(50);
    timer->setPosition(200, 100);
    timer->setOpacity(128);

    drawtest::KeepingRenderer renderer;
    renderer.begin();
    // Drawn through visit, so that the timer's own position and anchor are applied on top of the
    // identity passed in. A size of 64 by 16, for instance, would put the first vertex at (200 -
    // 32, 100 - 8) = (168, 92).
    timer->visit(renderer, AffineTransform::identity(), true);
    renderer.endFrame();
    EXPECT_EQ(renderer.getLastFrameStats().triangles, 2u);
    EXPECT_EQ(renderer.firstTexture(), texture.get());
    ASSERT_EQ(renderer.vertices().size(), 4u);
    // Anchored in the middle: the bottom-left of the content is half a size left and down.
    EXPECT_EQ(renderer.vertices()[0].position,
              Vec2(200 - size.width * 0.5f, 100 - size.height * 0.5f));
    // Premultiplied texture: colour and alpha both carry the opacity.
    EXPECT_EQ(renderer.vertices()[0].color, (Color4B{128, 128, 128, 128}));

    // An empty timer must not cost a draw call.
    timer->setPercentage(0);
    renderer.begin();
    timer->visit(renderer, AffineTransform::identity(), true);
    renderer.endFrame();
    EXPECT_EQ(renderer.getLastFrameStats().drawCalls, 0u);
}

TEST_F(ProgressTimerTest, ProgressActionsEndExactlyOnTheirPercentage) {
    timer->setPercentage(20);
    RefPtr<ProgressTo> to(ProgressTo::create(1.0f, 80));
    // The starting percentage is read here, not when the action is created: halfway from 20 to 80
    // is 50.
    to->startWithTarget(timer.get());
    to->step(0.5f);
    EXPECT_FLOAT_EQ(timer->getPercentage(), 50) << "from the percentage at the start";
    to->step(0.5f);
    EXPECT_TRUE(to->isDone());
    EXPECT_EQ(timer->getPercentage(), 80);

    // The tutorial's fill: 0.65 s at 60 frames a second ends on 100 exactly, in 39 steps.
    timer->setPercentage(0);
    RefPtr<ProgressTo> fill(ProgressTo::create(0.65f, 100));
    fill->startWithTarget(timer.get());
    int steps = 0;
    // The limit of 100 stops the loop if the action never finishes. 0.65 * 60 is 39, but 1/60 is
    // not exact as a float, so the sum of the steps may fall slightly short of the duration; the
    // count shows that this doesn't cost a 40th step.
    while (!fill->isDone() && steps < 100) {
        fill->step(1.0f / 60);
        ++steps;
    }
    EXPECT_EQ(steps, 39);
    EXPECT_EQ(timer->getPercentage(), 100);

    // From-to ignores what the timer showed; a clone keeps both ends.
    RefPtr<ProgressFromTo> fromTo(ProgressFromTo::create(2.0f, 100, 40));
    RefPtr<ProgressFromTo> copy(fromTo->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getFromPercentage(), 100);
    EXPECT_EQ(copy->getToPercentage(), 40);
    EXPECT_EQ(copy->getDuration(), 2.0f);
    // The timer is set away from 100 so that the start value counts: halfway from 100 to 40 is 70,
    // whereas starting from the timer's 0 would give 20.
    timer->setPercentage(0);
    copy->startWithTarget(timer.get());
    copy->step(1.0f);
    EXPECT_FLOAT_EQ(timer->getPercentage(), 70);
    copy->step(1.0f);
    EXPECT_EQ(timer->getPercentage(), 40);
}

TEST_F(ProgressTimerTest, ProgressActionsRefuseBadArgumentsAndIgnoreOtherTargets) {
    // The plus sign turns each lambda into a plain function pointer, and the casts give them one
    // return type; without both, the braced list would have no common element type.
    for (const auto& make :
         {+[] { return static_cast<Action*>(ProgressTo::create(-1, 50)); },
          +[] { return static_cast<Action*>(ProgressTo::create(kNaN, 50)); },
          +[] { return static_cast<Action*>(ProgressTo::create(1, kNaN)); },
          +[] { return static_cast<Action*>(ProgressFromTo::create(1, kNaN, 50)); }}) {
        qvtest::LogCapture log;
        EXPECT_EQ(make(), nullptr);
        EXPECT_EQ(log.problemCount(), 1u);
    }
    RefPtr<Node> plain(Node::create());
    RefPtr<ProgressTo> to(ProgressTo::create(1.0f, 80));
    qvtest::LogCapture log;
    qvtest::AssertCapture caught;
    // A plain node has no percentage to change. The action must report that once, at the start or
    // in the step but not in both, and still run to its end.
    to->startWithTarget(plain.get());
    to->step(1.0f);
    EXPECT_TRUE(to->isDone());
    EXPECT_EQ(log.problemCount(), 1u) << "one line says the target cannot show progress";
    EXPECT_EQ(caught.count(), 1u);
}

}  // namespace
