/*
 * Checks the triangles a DrawNode builds from drawing calls, and then what a renderer receives
 * from them. Shapes add up in the node's vertex and index lists until clear(), so the table-driven
 * tests clear before each case. The geometry tests read those lists straight from the node. The
 * last two tests hand the node to a renderer between the begin and end of a frame, and read the
 * statistics once the frame has ended.
 */
#include "engine/draw/DrawNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/render/NullRenderer.h"
#include "tests/engine/draw/DrawTestSupport.h"
#include "tests/support/LogCapture.h"

using namespace engine;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
const Color4F kWhite{1, 1, 1, 1};
// Two triangles for the rectangle along the segment plus one half-round cap at each end.
constexpr size_t kSegmentTriangles = 2 + 2 * DrawNode::kCapSegments;

class DrawNodeTest : public testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so shapes drawn in one test cannot add
    // to the counts of another.
    void SetUp() override { _node = DrawNode::create(); }
    void TearDown() override {
        // The reference goes first, so the fixture no longer holds the node when drain() runs.
        _node = nullptr;
        drawtest::drain();
    }
    RefPtr<DrawNode> _node;
};

TEST_F(DrawNodeTest, TriangleCountsOfEveryShapeAndOfInputThatMustDrawNothing) {
    const Vec2 pentagon[] = {{0, 0}, {10, 0}, {12, 8}, {5, 12}, {-2, 8}};
    // The bad vertex comes last, so a check of the leading points alone would let it through.
    const Vec2 nanPoint[] = {{0, 0}, {10, 0}, {kNaN, 5}};
    struct Case {
        const char* what;
        std::function<void(DrawNode&)> draw;
        size_t triangles;
    };
    const std::vector<Case> cases = {
        {"segment",
         [](DrawNode& n) {
             n.drawSegment({0, 0}, {10, 5}, 2, kWhite);
         },
         kSegmentTriangles},
        // The stroke of a finger lifted where it went down.
        {"zero-length segment is a dot",
         [](DrawNode& n) {
             n.drawSegment({3, 3}, {3, 3}, 2, kWhite);
         },
         DrawNode::kDotSegments},
        {"dot",
         [](DrawNode& n) {
             n.drawDot({0, 0}, 4, kWhite);
         },
         DrawNode::kDotSegments},
        {"solid pentagon", [&](DrawNode& n) { n.drawSolidPoly(pentagon, 5, kWhite); }, 3},
        {"pentagon with border",
         [&](DrawNode& n) {
             // The fill takes n - 2 = 3 triangles. The border is one full segment for each of the
             // five edges, including the closing edge from the last point to the first.
             n.drawPolygon(pentagon, 5, kWhite, 1.0f, Color4F{0, 0, 0, 1});
         },
         3 + 5 * kSegmentTriangles},
        {"transparent fill, border only",
         [&](DrawNode& n) {
             // A fill with zero alpha adds no triangles, so the 3 of the case above drop out.
             n.drawPolygon(pentagon, 5, Color4F{0, 0, 0, 0}, 1.0f, kWhite);
         },
         5 * kSegmentTriangles},
        {"two shapes accumulate",
         [](DrawNode& n) {
             n.drawDot({0, 0}, 1, kWhite);
             n.drawSegment({0, 0}, {1, 0}, 1, kWhite);
         },
         DrawNode::kDotSegments + kSegmentTriangles},
        {"polygon of two points", [&](DrawNode& n) { n.drawSolidPoly(pentagon, 2, kWhite); }, 0},
        {"null polygon", [](DrawNode& n) { n.drawSolidPoly(nullptr, 5, kWhite); }, 0},
        {"zero radius",
         [](DrawNode& n) {
             n.drawSegment({0, 0}, {10, 0}, 0, kWhite);
         },
         0},
        {"negative radius",
         [](DrawNode& n) {
             n.drawDot({0, 0}, -1, kWhite);
         },
         0},
        {"NaN radius",
         [](DrawNode& n) {
             // NaN compares false with everything, so a test such as radius <= 0 would not catch
             // it.
             n.drawSegment({0, 0}, {10, 0}, kNaN, kWhite);
         },
         0},
        {"NaN end",
         [](DrawNode& n) {
             n.drawSegment({0, 0}, {kNaN, 0}, 2, kWhite);
         },
         0},
        {"infinite centre",
         [](DrawNode& n) {
             n.drawDot({kInf, 0}, 2, kWhite);
         },
         0},
        {"ends too far apart for a float",
         [](DrawNode& n) {
             // Both ends are finite, but their difference of 6e38 is above the float maximum of
             // about 3.4e38 and becomes infinite. Checking the ends alone is therefore not enough.
             n.drawSegment({-3e38f, 0}, {3e38f, 0}, 2, kWhite);
         },
         0},
        {"NaN polygon vertex", [&](DrawNode& n) { n.drawSolidPoly(nanPoint, 3, kWhite); }, 0},
        {"NaN border width adds no border",
         [&](DrawNode& n) { n.drawPolygon(pentagon, 5, kWhite, kNaN, kWhite); }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        _node->clear();
        c.draw(*_node);
        EXPECT_EQ(_node->getTriangleCount(), c.triangles);
        // Counts alone would not reveal bad coordinates, so positions and index range are checked
        // as well. A failed ASSERT here ends the whole test, and the remaining cases do not run.
        for (const Vertex& v : _node->getVertices()) ASSERT_TRUE(v.position.isFinite());
        for (uint16_t index : _node->getIndices()) ASSERT_LT(index, _node->getVertices().size());
    }
}

// A segment is a capsule: every vertex lies within the radius of the segment, and the
// outline reaches the radius all round (its bounding box is the segment's grown by it).
TEST_F(DrawNodeTest, SegmentIsACapsuleOfTheGivenRadius) {
    struct Case {
        Vec2 from, to;
        float radius;
    };
    // A horizontal, a vertical and a slanted axis, the last one 15 long from the offset (12, 9).
    // No case may have equal ends, because the projection below divides by the squared length.
    const Case cases[] = {{{0, 0}, {10, 0}, 2}, {{5, 5}, {5, -20}, 0.5f}, {{-3, 4}, {9, 13}, 3}};
    for (const Case& c : cases) {
        _node->clear();
        _node->drawSegment(c.from, c.to, c.radius, kWhite);
        // Starting from opposite infinities lets the first vertex set all four bounds. If nothing
        // was drawn they stay infinite and the checks below fail.
        float minX = kInf, maxX = -kInf, minY = kInf, maxY = -kInf;
        const Vec2 axis = c.to - c.from;
        for (const Vertex& v : _node->getVertices()) {
            // Projects the vertex onto the axis and clamps to the ends, giving the nearest point
            // of the segment. In the first case a point at (12, 0) gives 120 / 100 = 1.2, clamped
            // to 1, so its distance is measured from (10, 0) and is 2.
            const float t =
                std::clamp((v.position - c.from).dot(axis) / axis.lengthSquared(), 0.0f, 1.0f);
            // The small factor allows for float rounding only.
            EXPECT_LE(v.position.distance(c.from + axis * t), c.radius * 1.0001f);
            minX = std::min(minX, v.position.x);
            maxX = std::max(maxX, v.position.x);
            minY = std::min(minY, v.position.y);
            maxY = std::max(maxY, v.position.y);
        }
        // A 16-gon cap approximates the circle to within 2 % of the radius.
        const float slack = c.radius * 0.02f;
        // A side of the 16-gon may face an axis direction instead of a corner, which falls short
        // by 1 - cos(pi / 16), about 1.9 % of the radius.
        EXPECT_NEAR(minX, std::min(c.from.x, c.to.x) - c.radius, slack);
        EXPECT_NEAR(maxX, std::max(c.from.x, c.to.x) + c.radius, slack);
        EXPECT_NEAR(minY, std::min(c.from.y, c.to.y) - c.radius, slack);
        EXPECT_NEAR(maxY, std::max(c.from.y, c.to.y) + c.radius, slack);
        // Covered area: rectangle plus a disc, less what the polygonal caps cut off.
        const float expected = axis.length() * 2 * c.radius + kPi * c.radius * c.radius;
        // For the first case this is 40 + 12.57 = 52.57. Overlapping triangles would count twice
        // and gaps would be missed out, so the sum also catches errors that the bounding box
        // cannot show.
        EXPECT_NEAR(drawtest::triangleArea(_node->getVertices(), _node->getIndices()), expected,
                    expected * 0.02f);
    }
}

TEST_F(DrawNodeTest, ColoursAreClampedBytesAndNaNBecomesZero) {
    // One channel for each rule: 2.0 is cut to 255, -1.0 rises to 0, NaN gives 0, and 0.5 * 255 =
    // 127.5 rounds to 128 where truncation would give 127.
    _node->drawDot({0, 0}, 1, Color4F{2.0f, -1.0f, kNaN, 0.5f});
    // Without this an empty node would pass, as the loop would have nothing to compare.
    ASSERT_FALSE(_node->getVertices().empty());
    for (const Vertex& v : _node->getVertices()) EXPECT_EQ(v.color, (Color4B{255, 0, 0, 128}));
}

TEST_F(DrawNodeTest, DrawsInWorldSpaceWithTheNodeOpacityAndClearEmptiesIt) {
    _node->setPosition(100, 50);
    _node->setOpacity(128);
    _node->drawSegment({0, 0}, {10, 0}, 2, Color4F{1, 1, 1, 1});

    drawtest::KeepingRenderer renderer;
    renderer.begin();
    _node->visit(renderer, AffineTransform::identity(), true);
    renderer.endFrame();
    // The loop below indexes both lists with one counter, so a difference in size has to stop the
    // test here.
    ASSERT_EQ(renderer.vertices().size(), _node->getVertices().size());
    for (size_t i = 0; i < renderer.vertices().size(); ++i) {
        // The node's own vertices stay in local space; the offset of (100, 50) appears only in
        // what the renderer gets.
        EXPECT_EQ(renderer.vertices()[i].position,
                  _node->getVertices()[i].position + Vec2(100, 50));
        EXPECT_EQ(renderer.vertices()[i].color.a, 128);
    }
    // This is the only geometry in the frame, so the indices arrive without any offset.
    EXPECT_EQ(renderer.indices(), _node->getIndices());
    EXPECT_EQ(renderer.firstTexture(), nullptr) << "solid colour, no texture";
    EXPECT_EQ(renderer.getLastFrameStats().triangles, kSegmentTriangles);
    EXPECT_EQ(renderer.getLastFrameStats().drawCalls, 1u);

    _node->clear();
    EXPECT_TRUE(_node->isEmpty());
    renderer.begin();
    _node->visit(renderer, AffineTransform::identity(), true);
    renderer.endFrame();
    EXPECT_EQ(renderer.getLastFrameStats().drawCalls, 0u) << "an empty node queues nothing";
}

// More shapes than 16-bit indices can address in one batch: they go out as several
// triangle lists, none lost, and the renderer accepts every one without complaint.
TEST_F(DrawNodeTest, ShapesBeyondOneBatchAreSplitNotLost) {
    // At most 2,730 whole segments fit into the 65,536 vertices that a 16-bit index can reach, so
    // 3,000 need at least two lists.
    constexpr size_t kSegments = 3000;  // 24 vertices each: 72,000 in all
    for (size_t i = 0; i < kSegments; ++i) {
        _node->drawSegment({static_cast<float>(i), 0}, {static_cast<float>(i), 10}, 1, kWhite);
    }
    // Created after the shapes are drawn, so it counts problems logged while rendering.
    qvtest::LogCapture log;
    NullRenderer renderer;
    renderer.beginFrame({Rect(0, 0, 568, 320), 1136, 640, Color4F{}});
    _node->draw(renderer, AffineTransform::identity());
    renderer.endFrame();
    // The full total shows that no segment was dropped where one list ends and the next begins.
    EXPECT_EQ(renderer.getLastFrameStats().triangles, kSegments * kSegmentTriangles);
    EXPECT_EQ(renderer.getLastFrameStats().drawCalls, 2u);
    EXPECT_EQ(log.problemCount(), 0u);
}

}  // namespace
