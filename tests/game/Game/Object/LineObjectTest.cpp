/*
 * Tests how a LineObject turns a list of vertices into stretched bar sprites and joint sprites,
 * what geometry it reports, and which sprites it hides when they are far from the view. The
 * fixture starts a 1000 x 640 window with a running scene, and its helper sets the flags before
 * the points, because setPolylinePoints builds the sprites from the flags it finds. The tests then
 * compare the segment, outline and joint lists with counts, positions and limits worked out by
 * hand. Search paths and the texture cache live in singletons, so the fixture sets the paths
 * before each test and clears both afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Game/Object/LineObject.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/draw/DrawNode.h"
#include "engine/io/FileUtils.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/sprite/Sprite.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScenarioHarness.h"

namespace {

using engine::Color3B;
using engine::Sprite;
using engine::Vec2;
using Sprites = std::vector<engine::RefPtr<Sprite>>;

// Expected tints: white for the bars and joints of an ordinary line, amber for those of a buffer
// line, dark for the outlines and the larger joints that go with them.
constexpr Color3B kWhite{255, 255, 255};
constexpr Color3B kAmber{255, 193, 0};
constexpr Color3B kDark{26, 24, 23};

/// A 1000 x 640 window (the culling is defined against the window width), with the game's
/// picture folders.
class LineObjectTest : public ::testing::Test {
protected:
    // The harness is a member, so it is already built when this body runs. The paths must be set
    // before a line is made, since building its sprites loads pictures.
    LineObjectTest() : _harness({1000, 640}) {
        engine::FileUtils::getInstance()->setResourceRoot("Resources");
        engine::FileUtils::getInstance()->setSearchPaths({"images", "data"});
        _harness.runScene(engine::Scene::create());
    }
    // This body runs before _harness is destroyed, so the cache goes while the harness still
    // exists. A picture left in the cache could otherwise still be found by the test that expects
    // missing pictures.
    ~LineObjectTest() override {
        engine::TextureCache::destroyInstance();
        engine::FileUtils::getInstance()->reset();
    }

    /// A line built in the level loader's order, added to the running scene.
    LineObject* makeLine(const std::vector<Vec2>& points, int course = 0, bool buffer = false,
                         bool noRoundPoint = false, bool startLine = false) {
        LineObject* line = LineObject::create();
        // An ASSERT macro returns without a value and so cannot be used in a function that returns
        // a pointer. The failure is recorded here and the null is handed to the caller.
        EXPECT_NE(line, nullptr);
        if (!line) return nullptr;
        line->setIsStartLine(startLine);
        line->setNoRoundPoint(noRoundPoint);
        line->setisBufferLine(buffer);
        line->setlineCourse(course);
        // Comes after the flags and the course: the sprites are laid out in this call, and a flag
        // changed later shows only at the next call.
        line->setPolylinePoints(points);
        _harness.scene()->addChild(line, 9, 9);
        return line;
    }

    // A joint must match in both colour and z order to be counted. One with the right colour on
    // the wrong layer is missed here and shows up as a difference from the list's total size.
    static size_t countJoints(const LineObject& line, const Color3B& color, int zOrder) {
        size_t count = 0;
        for (const auto& joint : line.getJointSprites()) {
            if (joint->getColor() == color && joint->getLocalZOrder() == zOrder) ++count;
        }
        return count;
    }

    /// Joints of `color` sitting on `vertex`.
    static size_t jointsAt(const LineObject& line, Vec2 vertex, const Color3B& color) {
        size_t count = 0;
        for (const auto& joint : line.getJointSprites()) {
            // Exact comparison works because a joint sits on its vertex with the coordinates
            // unchanged.
            if (joint->getColor() == color && joint->getPosition() == vertex) ++count;
        }
        return count;
    }

    qvtest::ScenarioHarness _harness;
};

// ---- what gets built ----------------------------------------------------------------------

TEST_F(LineObjectTest, SpritesBuiltFollowTheFlagsAndTheCourse) {
    const std::vector<Vec2> two{{0, 0}, {100, 0}};
    const std::vector<Vec2> three{{0, 0}, {100, 20}, {200, 0}};
    const std::vector<Vec2> four{{0, 0}, {100, 20}, {200, 0}, {300, 10}};
    struct Case {
        const char* name;
        std::vector<Vec2> points;
        int course;
        bool buffer;
        bool noRoundPoint;
        // The expected sizes. A segment joins two neighbouring vertices, so n points give n - 1
        // segments; joints are counted per vertex, once in the line's tint and once in dark.
        size_t segments, outlines, colouredJoints, darkJoints;
    };
    // For example, course 3 with four points: three segments with three outlines, and joints on
    // the two inner vertices, giving two white and two dark. A buffer line has neither outlines
    // nor dark joints, while the no-round-point flag takes away the dark joints but leaves the
    // outlines.
    const Case cases[] = {
        {"two points, course 0", two, 0, false, false, 1, 1, 2, 2},
        {"two points, course 1", two, 1, false, false, 1, 1, 2, 2},
        {"course number outside 0..4 takes every vertex", three, 7, false, false, 2, 2, 3, 3},
        {"course 2 skips the first vertex", two, 2, false, false, 1, 1, 1, 1},
        {"course 3 on two points has no joints", two, 3, false, false, 1, 1, 0, 0},
        {"course 3 keeps the inner vertices", four, 3, false, false, 3, 3, 2, 2},
        {"buffer line", three, 0, true, false, 2, 0, 3, 0},
        {"buffer line ignores course 3", three, 3, true, false, 2, 0, 3, 0},
        {"no round point", three, 1, false, true, 2, 2, 3, 0},
        {"one point", {{40, 50}}, 0, false, false, 0, 0, 0, 0},
        {"no points", {}, 0, false, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lines from earlier cases stay in the scene, but the counts are read from this line
        // alone, so the cases do not mix.
        LineObject* line = makeLine(c.points, c.course, c.buffer, c.noRoundPoint);
        ASSERT_NE(line, nullptr);
        const Color3B tint = c.buffer ? kAmber : kWhite;
        EXPECT_EQ(line->getSegmentSprites().size(), c.segments);
        EXPECT_EQ(line->getOutlineSprites().size(), c.outlines);
        EXPECT_EQ(countJoints(*line, tint, LineObject::kJointZOrder), c.colouredJoints);
        EXPECT_EQ(countJoints(*line, kDark, LineObject::kDarkJointZOrder), c.darkJoints);
        // The two counts must add up to the whole list, which rules out joints with another colour
        // or on another layer.
        EXPECT_EQ(line->getJointSprites().size(), c.colouredJoints + c.darkJoints);
        for (const auto& segment : line->getSegmentSprites()) {
            EXPECT_EQ(segment->getColor(), tint);
            EXPECT_EQ(segment->getLocalZOrder(), LineObject::kSegmentZOrder);
            EXPECT_EQ(segment->getTag(), LineObject::kBarTag);
        }
        for (const auto& outline : line->getOutlineSprites()) {
            EXPECT_EQ(outline->getColor(), kDark);
            EXPECT_EQ(outline->getLocalZOrder(), LineObject::kOutlineZOrder);
            EXPECT_EQ(outline->getTag(), LineObject::kBarTag);
        }
        // Every sprite is a child of the line, next to the one draw node of `create`.
        EXPECT_EQ(line->getChildrenCount(),
                  1 + c.segments + c.outlines + c.colouredJoints + c.darkJoints);
    }
}

// Checks which vertices are skipped, where the table above checks just how many. Course 2 drops
// the first vertex; course 3 drops the first and the last.
TEST_F(LineObjectTest, CourseTwoAndThreeLeaveOutTheEndJoints) {
    const std::vector<Vec2> points{{0, 0}, {100, 20}, {200, 0}};
    LineObject* second = makeLine(points, 2);
    EXPECT_EQ(jointsAt(*second, points[0], kWhite), 0u);
    EXPECT_EQ(jointsAt(*second, points[1], kWhite), 1u);
    EXPECT_EQ(jointsAt(*second, points[2], kDark), 1u);

    LineObject* third = makeLine(points, 3);
    // Adding white and dark shows that an omitted vertex loses both of its joints, not just the
    // visible upper one.
    EXPECT_EQ(jointsAt(*third, points[0], kWhite) + jointsAt(*third, points[0], kDark), 0u);
    EXPECT_EQ(jointsAt(*third, points[1], kWhite), 1u);
    EXPECT_EQ(jointsAt(*third, points[1], kDark), 1u);
    EXPECT_EQ(jointsAt(*third, points[2], kWhite) + jointsAt(*third, points[2], kDark), 0u);
}

TEST_F(LineObjectTest, BarsAreStretchedAndTurnedAlongTheirSegments) {
    const std::vector<Vec2> points{{0, 0}, {30, 40}, {-30, 40}};
    LineObject* line = makeLine(points, 1);
    ASSERT_EQ(line->getSegmentSprites().size(), 2u);
    ASSERT_EQ(line->getOutlineSprites().size(), 2u);

    struct Expected {
        float length, degrees;
        Vec2 mid;
    };
    // First segment: (0, 0) to (30, 40) has length 50, angle atan2(40, 30) = 53.13 degrees and
    // middle (15, 20). Second: (30, 40) to (-30, 40) has length 60, runs straight left, hence 180
    // degrees, and has its middle at (0, 40).
    const Expected expected[] = {{50, 53.130102f, {15, 20}}, {60, 180, {0, 40}}};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const Sprite& segment = *line->getSegmentSprites()[i];
        const Sprite& outline = *line->getOutlineSprites()[i];
        const float pictureWidth = segment.getContentSize().width;
        // The width is the divisor in the next check, so a picture of no width has to stop the
        // test first.
        ASSERT_GT(pictureWidth, 0.0f);
        EXPECT_FLOAT_EQ(segment.getScaleX(), expected[i].length / pictureWidth);
        EXPECT_FLOAT_EQ(segment.getScaleY(), 1.0f);
        // The sign is turned because a node's rotation runs clockwise, while the expected angles
        // are measured counterclockwise from the x axis.
        EXPECT_NEAR(segment.getRotation(), -expected[i].degrees, 1e-3f);
        EXPECT_TRUE(segment.getPosition().fuzzyEquals(expected[i].mid, 1e-4f));
        // With the anchor in the centre, placing a bar at the segment's middle makes it reach both
        // vertices after stretching and turning.
        EXPECT_EQ(segment.getAnchorPoint(), Vec2(0.5f, 0.5f));
        // The outline is the same bar one and a half times as thick, so a quarter of the
        // line's thickness shows on each side.
        EXPECT_FLOAT_EQ(outline.getScaleX(), segment.getScaleX());
        EXPECT_FLOAT_EQ(outline.getScaleY(), 1.5f);
        EXPECT_FLOAT_EQ(outline.getRotation(), segment.getRotation());
        EXPECT_EQ(outline.getPosition(), segment.getPosition());
    }
    for (const auto& joint : line->getJointSprites()) {
        const bool dark = joint->getColor() == kDark;
        // Dark joints are enlarged by the same 1.5 as the outline's thickness, so the dark rim
        // continues around the corners.
        EXPECT_FLOAT_EQ(joint->getScale(), dark ? 1.5f : 1.0f);
    }

    // Segments and joints are standalone pictures set up for smooth minification.
    const engine::TexParams trilinear{engine::TexParam::kLinearMipmapLinear,
                                      engine::TexParam::kLinear, engine::TexParam::kClampToEdge,
                                      engine::TexParam::kClampToEdge};
    for (const Sprite* sprite :
         {line->getSegmentSprites()[0].get(), line->getJointSprites()[0].get()}) {
        ASSERT_NE(sprite->getTexture(), nullptr);
        EXPECT_TRUE(sprite->getTexture()->hasMipmaps());
        EXPECT_EQ(sprite->getTexture()->getTexParameters(), trilinear);
    }
    // Bars and joints use two different pictures, which is also why the missing-picture test
    // expects two messages.
    EXPECT_NE(line->getSegmentSprites()[0]->getTexture(), line->getJointSprites()[0]->getTexture());
}

TEST_F(LineObjectTest, StartLineIsDrawnAsCourseZeroWithADoubleOutline) {
    // The level loader's order: the course number comes after the sprites are built.
    LineObject* line = LineObject::create();
    ASSERT_NE(line, nullptr);
    line->setIsStartLine(true);
    line->setNoRoundPoint(true);
    line->setPosition(50, 100);
    line->setLineWidth(8);
    const std::vector<Vec2> points{{0, 0}, {100, 0}, {200, 0}};
    line->setPolylinePoints(points);
    // The sprites already exist, so this changes the stored course number but not the layout. The
    // three white joints checked below are those of course 0; the no-round-point flag is what
    // removes the dark ones.
    line->setlineCourse(LineObject::kStartLineCourse);
    _harness.scene()->addChild(line, 10, 9);

    EXPECT_EQ(countJoints(*line, kWhite, LineObject::kJointZOrder), 3u);
    EXPECT_EQ(countJoints(*line, kDark, LineObject::kDarkJointZOrder), 0u);
    EXPECT_FLOAT_EQ(line->getLineWidth(), 8.0f);
    EXPECT_EQ(line->getlineCourse(), 4);

    // Besides the listed sprites, one extra dark bar per segment.
    std::vector<const Sprite*> extraBars;
    for (engine::Node* child : line->getChildren()) {
        auto* sprite = dynamic_cast<Sprite*>(child);
        // Joints are in neither of the two lists searched below, so the tag has to keep them out.
        // The draw node already drops out because it is not a Sprite.
        if (!sprite || sprite->getTag() != LineObject::kBarTag) continue;
        bool listed = false;
        for (const Sprites* list : {&line->getSegmentSprites(), &line->getOutlineSprites()}) {
            // Compares addresses, not properties: an extra bar may look much like an outline, but
            // it is a separate sprite that neither list holds.
            for (const auto& s : *list) listed = listed || s.get() == sprite;
        }
        if (!listed) extraBars.push_back(sprite);
    }
    ASSERT_EQ(extraBars.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const Sprite& outline = *line->getOutlineSprites()[i];
        const Sprite& bar = *extraBars[i];
        // Segment middles are 50 and 150 in the line's own space, so the line's position of (50,
        // 100) does not enter. The outlines are expected at 48.5 and 148.5, and the extra bars 5
        // further right at 53.5 and 153.5.
        const float mid = 50.0f + 100.0f * static_cast<float>(i);
        EXPECT_FLOAT_EQ(outline.getScaleY(), 1.5f * 0.75f);
        EXPECT_FLOAT_EQ(outline.getPositionX(), mid - 1.5f);
        EXPECT_FLOAT_EQ(bar.getPositionX(), mid - 1.5f + 5.0f);
        EXPECT_FLOAT_EQ(bar.getPositionY(), 0.0f);
        // The stretch for a 100-unit segment, shortened by 0.942: the extra bar is 94.2 units long
        // whatever the picture's width.
        EXPECT_FLOAT_EQ(bar.getScaleX(), 100.0f / bar.getContentSize().width * 0.942f);
        EXPECT_FLOAT_EQ(bar.getScaleY(), 0.75f);
        EXPECT_EQ(bar.getColor(), kDark);
        EXPECT_EQ(bar.getLocalZOrder(), LineObject::kOutlineZOrder);
    }
}

TEST_F(LineObjectTest, FactoriesSetDefaultsAndDrawNodes) {
    LineObject* empty = LineObject::create();
    ASSERT_NE(empty, nullptr);
    EXPECT_FLOAT_EQ(empty->getLineWidth(), 5.0f);
    EXPECT_FLOAT_EQ(empty->getSizeWidth(), 0.0f);
    EXPECT_EQ(empty->getlineCourse(), 0);
    EXPECT_EQ(empty->getlineIndex(), 0);
    // Joined with "or", so a single flag that starts out true fails the check.
    EXPECT_FALSE(empty->getisLineCourse() || empty->getisBufferLine() ||
                 empty->getisCheckVertex() || empty->getisResetPosition() ||
                 empty->getNoRoundPoint() || empty->getIsStartLine());
    EXPECT_TRUE(empty->isCascadeOpacityEnabled());
    EXPECT_EQ(empty->getContentSize(), engine::Size());
    ASSERT_EQ(empty->getChildrenCount(), 1u);
    auto* drawNode = dynamic_cast<engine::DrawNode*>(empty->getChildByTag(0));
    ASSERT_NE(drawNode, nullptr);
    EXPECT_EQ(drawNode->getLocalZOrder(), 0);

    LineObject* built = LineObject::createWithPolylinePoints({{0, 0}, {100, 0}});
    ASSERT_NE(built, nullptr);
    EXPECT_FLOAT_EQ(built->getLineWidth(), 5.0f);
    EXPECT_TRUE(built->isCascadeOpacityEnabled());
    EXPECT_EQ(built->getSegmentSprites().size(), 1u);
    // Two vertices at the default course, each with one white and one dark joint.
    EXPECT_EQ(built->getJointSprites().size(), 4u);
    // The draw nodes of this factory carry their z order as their tag, so one number checks both.
    // The plain create has just the one with tag 0.
    for (int tag : {1, 3, 0}) {
        SCOPED_TRACE(tag);
        engine::Node* node = built->getChildByTag(tag);
        // A dynamic_cast of null gives null, so this stops both a missing child and one of another
        // type before the node is used below.
        ASSERT_NE(dynamic_cast<engine::DrawNode*>(node), nullptr);
        EXPECT_EQ(node->getLocalZOrder(), tag);
    }
}

TEST_F(LineObjectTest, FlagsRoundTripThroughTheirAccessors) {
    LineObject* line = LineObject::create();
    ASSERT_NE(line, nullptr);
    // The values are written in one go before the first is read back, and the three numbers
    // differ, so a setter that overwrote another number would show.
    line->setLineWidth(7.5f);
    line->setlineCourse(3);
    line->setlineIndex(6);
    line->setisLineCourse(true);
    line->setisBufferLine(true);
    line->setisCheckVertex(true);
    line->setisResetPosition(true);
    line->setNoRoundPoint(true);
    line->setIsStartLine(true);
    EXPECT_FLOAT_EQ(line->getLineWidth(), 7.5f);
    EXPECT_EQ(line->getlineCourse(), 3);
    EXPECT_EQ(line->getlineIndex(), 6);
    EXPECT_TRUE(line->getisLineCourse() && line->getisBufferLine() && line->getisCheckVertex() &&
                line->getisResetPosition() && line->getNoRoundPoint() && line->getIsStartLine());
    // The flag must go back to false as well; a setter that could merely switch it on would pass
    // the checks above.
    line->setisResetPosition(false);
    EXPECT_FALSE(line->getisResetPosition());
}

// ---- geometry -----------------------------------------------------------------------------

TEST_F(LineObjectTest, BoundingRectangleEnclosesThePoints) {
    // x runs from 10 to 110 and y from -30 to 80, so the box starts at (10, -30) and measures 100
    // x 110. The first vertex is not the lowest corner, so the minimum has to be searched for.
    LineObject* line = makeLine({{10, 20}, {110, -30}, {60, 80}});
    EXPECT_EQ(line->getBoundingRect(), engine::Rect(10, -30, 100, 110));
    EXPECT_EQ(line->getContentSize(), engine::Size(100, 110));
    // The qualified call picks the base class version, so the size held by the node must agree
    // with the one the line reports.
    EXPECT_EQ(line->engine::Node::getContentSize(), engine::Size(100, 110));
    EXPECT_FLOAT_EQ(line->getSizeWidth(), 100.0f);

    line->setPosition(5, -5);
    // The bounding rectangle is in the line's own space; the bounding box is in the parent's, so
    // it moves by (5, -5) to (15, -35) with the same size.
    EXPECT_EQ(line->getBoundingBox(), engine::Rect(15, -35, 100, 110));

    // Each new polyline adds its width.
    line->setPolylinePoints({{0, 0}, {40, 0}});
    EXPECT_EQ(line->getBoundingRect(), engine::Rect(0, 0, 40, 0));
    // 100 from the first polyline plus 40 from this one. The rectangle is replaced by each call,
    // while the width adds up.
    EXPECT_FLOAT_EQ(line->getSizeWidth(), 140.0f);

    LineObject* dot = makeLine({{40, 50}});
    EXPECT_EQ(dot->getBoundingRect(), engine::Rect(40, 50, 0, 0));
    EXPECT_EQ(dot->getContentSize(), engine::Size());
    EXPECT_FLOAT_EQ(dot->getDistanceLine(), 0.0f);

    // No points at all: an empty box, not the starting extremes.
    LineObject* empty = makeLine({});
    EXPECT_EQ(empty->getBoundingRect(), engine::Rect());
    EXPECT_FLOAT_EQ(empty->getSizeWidth(), 0.0f);
    EXPECT_TRUE(empty->getPolylinePoints().empty());
    EXPECT_FLOAT_EQ(empty->getDistanceLine(), 0.0f);
}

TEST_F(LineObjectTest, PolylinePointsAreReportedInTheParentsSpace) {
    const std::vector<Vec2> points{{0, 0}, {120, 30}, {300, -20}};
    LineObject* line = makeLine(points);
    EXPECT_EQ(line->getPolylinePoints(), points);
    // The straight distance from the first vertex to the last, about 300.7. Following the two
    // segments would give about 310.5.
    EXPECT_FLOAT_EQ(line->getDistanceLine(), std::hypot(300.0f, -20.0f));

    line->setPosition(250, -40);
    const std::vector<Vec2> moved = line->getPolylinePoints();
    ASSERT_EQ(moved.size(), points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        // Moving the node shifts what is reported: (120, 30) becomes (370, -10).
        EXPECT_EQ(moved[i], points[i] + Vec2(250, -40)) << i;
    }
    // Local geometry does not follow the node.
    EXPECT_EQ(line->getLocalPolylinePoints(), points);
    EXPECT_FLOAT_EQ(line->getDistanceLine(), std::hypot(300.0f, -20.0f));

    // Scale and rotation go through node-to-parent as well (pivot: the anchor).
    line->setPosition(0, 0);
    line->setScale(2.0f);
    const engine::AffineTransform& toParent = line->getNodeToParentTransform();
    const std::vector<Vec2> scaled = line->getPolylinePoints();
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_TRUE(scaled[i].fuzzyEquals(toParent.apply(points[i]), 1e-3f)) << i;
    }
    // A difference between two points is used because the pivot's offset cancels out: 120 units
    // apart become 240 at scale 2.
    EXPECT_FLOAT_EQ(scaled[1].x - scaled[0].x, 240.0f);

    // Asked again without a change, and after new points under the same transform.
    line->setScale(1.0f);
    line->setPosition(100, 0);
    // Takes the list by value, so the caller's points stay as they were and a shifted copy comes
    // back.
    const auto shifted = [](std::vector<Vec2> list) {
        for (Vec2& p : list) p.x += 100;
        return list;
    };
    EXPECT_EQ(line->getPolylinePoints(), shifted(points));
    EXPECT_EQ(line->getPolylinePoints(), shifted(points));
    const std::vector<Vec2> next{{10, 10}, {50, 70}};
    // The transform is unchanged here and just the points are new, so a result remembered for the
    // transform alone would be out of date.
    line->setPolylinePoints(next);
    EXPECT_EQ(line->getPolylinePoints(), shifted(next));
}

TEST_F(LineObjectTest, PointsThatAreNotFiniteAreLeftOut) {
    // Has to exist before the line is made, since the message is written while the points are
    // taken in.
    qvtest::LogCapture log;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Two of the five points are dropped, and the remaining neighbours are joined directly: (0, 0)
    // to (100, 0) to (200, 10), two segments. There is one message for the whole call, not one per
    // bad point.
    LineObject* line = makeLine({{0, 0}, {nan, 5}, {100, 0}, {50, inf}, {200, 10}});
    EXPECT_EQ(line->getLocalPolylinePoints(), (std::vector<Vec2>{{0, 0}, {100, 0}, {200, 10}}));
    EXPECT_EQ(line->getSegmentSprites().size(), 2u);
    EXPECT_EQ(line->getBoundingRect(), engine::Rect(0, 0, 200, 10));
    EXPECT_EQ(log.problemCount(), 1u);
    EXPECT_TRUE(log.contains("not finite"));
    for (const Sprites* list :
         {&line->getSegmentSprites(), &line->getOutlineSprites(), &line->getJointSprites()}) {
        for (const auto& sprite : *list) {
            // A single NaN vertex would spread into the middle, length and angle of the bars next
            // to it, so the sprites are checked as well as the point list.
            EXPECT_TRUE(sprite->getPosition().isFinite());
            EXPECT_TRUE(std::isfinite(sprite->getScaleX()) && std::isfinite(sprite->getRotation()));
        }
    }
}

TEST_F(LineObjectTest, ANewPolylineReplacesTheOldSprites) {
    LineObject* line = makeLine({{0, 0}, {100, 0}, {200, 0}, {300, 0}}, 1);
    ASSERT_EQ(line->getJointSprites().size(), 8u);

    line->setPolylinePoints({{0, 0}, {50, 50}});
    EXPECT_EQ(line->getSegmentSprites().size(), 1u);
    EXPECT_EQ(line->getOutlineSprites().size(), 1u);
    EXPECT_EQ(line->getJointSprites().size(), 4u);
    // The draw node, one segment, one outline and four joints. Old sprites still attached to the
    // line would push this count up even if the lists were right.
    EXPECT_EQ(line->getChildrenCount(), 1u + 1u + 1u + 4u);
    for (const auto& joint : line->getJointSprites()) {
        EXPECT_TRUE(joint->getPosition() == Vec2(0, 0) || joint->getPosition() == Vec2(50, 50));
    }

    // Turning into a buffer line drops the outlines and retints the bars.
    line->setisBufferLine(true);
    line->setPolylinePoints({{0, 0}, {50, 50}, {100, 0}});
    EXPECT_EQ(line->getOutlineSprites().size(), 0u);
    EXPECT_EQ(line->getSegmentSprites().size(), 2u);
    for (const auto& segment : line->getSegmentSprites()) EXPECT_EQ(segment->getColor(), kAmber);
    EXPECT_EQ(line->getChildrenCount(), 1u + 2u + 3u);

    // And back: the outlines come back, one per segment.
    line->setisBufferLine(false);
    // The points are the same as in the call before, yet the sprites must be rebuilt, because the
    // flag has changed in between.
    line->setPolylinePoints({{0, 0}, {50, 50}, {100, 0}});
    EXPECT_EQ(line->getOutlineSprites().size(), 2u);
    for (const auto& segment : line->getSegmentSprites()) EXPECT_EQ(segment->getColor(), kWhite);
}

// ---- culling ------------------------------------------------------------------------------

TEST_F(LineObjectTest, SpritesNearTheViewStayVisibleByTheirXAlone) {
    // Window 1000 and x = 1000: a sprite centred at 250 or less, or at 2050 or more, goes.
    struct Case {
        float spriteX;
        bool visible;
    };
    // The limits come from x - 750 and x + 1050, as 1000 - 750 = 250 and 1000 + 1050 = 2050. Both
    // are exclusive, so values on the limit and half a unit inside it are tried.
    const Case cases[] = {{-5000, false},  {250, false},  {250.5f, true}, {1000, true},
                          {2049.5f, true}, {2050, false}, {9000, false}};
    // The second round moves the line and shifts its vertices back by as much, so the sprites end
    // up at the same x. Culling that ignored the line's own position would fail there.
    for (float lineX : {0.0f, 700.0f}) {
        SCOPED_TRACE(lineX);
        // Vertices far apart in y: only x counts.
        std::vector<Vec2> points;
        for (size_t i = 0; i < std::size(cases); ++i) {
            points.push_back({cases[i].spriteX - lineX, (i % 2 == 0) ? -3000.0f : 3000.0f});
        }
        LineObject* line = makeLine(points, 1);
        line->setPositionX(lineX);
        line->updateLineSprite(1000);
        ASSERT_EQ(line->getJointSprites().size(), 2 * std::size(cases));
        for (const auto& joint : line->getJointSprites()) {
            const float x = joint->getPositionX() + lineX;
            for (const Case& c : cases) {
                // The halves used here are exact in a float, also after subtracting and adding
                // 700, so each joint finds its case by plain equality.
                if (c.spriteX == x) {
                    EXPECT_EQ(joint->isVisible(), c.visible) << "joint at " << x;
                }
            }
        }
        // Segment and outline bars are culled by their centres the same way.
        for (const Sprites* list : {&line->getSegmentSprites(), &line->getOutlineSprites()}) {
            for (const auto& bar : *list) {
                const float x = bar->getPositionX() + lineX;
                // The closest bar centres are 250.25, between 250 and 250.5, and 2049.75, between
                // 2049.5 and 2050. Both are just inside and must show, although one end of each
                // bar is hidden.
                EXPECT_EQ(bar->isVisible(), x > 250.0f && x < 2050.0f) << "bar at " << x;
            }
        }
    }
}

TEST_F(LineObjectTest, CullingAsTheViewMovesShowsWhatAFreshPassWould) {
    // The culling only changes the sprites that enter or leave the view's reach since its
    // last pass: however the view and the line move, and across a new layout, every sprite
    // must end as a pass over that sprite alone would leave it. Vertices out of x order, a
    // zigzag and repeated x values, so that list order and x order differ.
    LineObject* line = makeLine({{0, 0},
                                 {900, 40},
                                 {300, -40},
                                 {300, 80},
                                 {2600, 0},
                                 {1200, 10},
                                 {4100, 0},
                                 {-800, 30},
                                 {5200, 0}},
                                1);
    ASSERT_NE(line, nullptr);
    // Works out the answer from nothing but the current positions. The view reaches 350 to the
    // left and 650 to the right, widened by 200, and a sprite counts as 200 to each side of its
    // centre. With viewX 0 that gives -550 and 850, so centres between -750 and 1050 are shown.
    const auto expectFreshPass = [&](float viewX, const char* when) {
        const float left = viewX - 350.0f - 200.0f, right = viewX + 650.0f + 200.0f;
        for (const Sprites* list :
             {&line->getSegmentSprites(), &line->getOutlineSprites(), &line->getJointSprites()}) {
            for (const auto& sprite : *list) {
                const float x = line->getPositionX() + sprite->getPositionX();
                EXPECT_EQ(sprite->isVisible(), left < x + 200.0f && right > x - 200.0f)
                    << when << ": view " << viewX << ", sprite at " << x;
            }
        }
    };
    struct Step {
        float lineX;
        float viewX;
    };
    // Forward in small and large steps, back again, and with the line moved along (a
    // recycled course) under a still view.
    const Step steps[] = {{0, 0},       {0, 40},       {0, 700},     {0, 2500}, {0, 6000},
                          {0, 9000},    {0, 1500},     {0, -2000},   {0, 350},  {1800, 350},
                          {-2400, 350}, {-2400, 2000}, {5000, 2000}, {0, 2000}};
    // The line is not rebuilt between steps, so each pass starts from the visibility the last one
    // left. A sprite missed in one step would show as wrong here or later.
    for (const Step& step : steps) {
        line->setPositionX(step.lineX);
        line->updateLineSprite(step.viewX);
        expectFreshPass(step.viewX, "moved");
    }
    // A new layout moves the sprites: the next pass starts from it.
    line->setPolylinePoints({{2000, 0}, {100, 50}, {3000, 0}});
    // Each view picks out a different vertex: 1000 shows the joints at 2000, 3500 those at 3000,
    // and 200 those at 100. The middle jump goes past the whole line but for its last vertex.
    for (float viewX : {1000.0f, 3500.0f, 200.0f}) {
        line->updateLineSprite(viewX);
        expectFreshPass(viewX, "after a new layout");
    }
}

TEST_F(LineObjectTest, ANewLineShowsWhatIsNearTheFirstScreen) {
    // Built as if the ball were at 0.35 W: shown strictly between -400 and 1400 (window
    // 1000); the segment centres are -650, 100, 900, 1400 and 2750.
    LineObject* line = makeLine({{-1000, 0}, {-300, 0}, {500, 0}, {1300, 0}, {1500, 0}, {4000, 0}});
    for (const auto& joint : line->getJointSprites()) {
        const float x = joint->getPositionX();
        EXPECT_EQ(joint->isVisible(), x > -400.0f && x < 1400.0f) << x;
    }
    // The fourth centre lies exactly on 1400 and is hidden, since the limit is exclusive.
    const std::vector<bool> segmentsShown{false, true, true, false, false};
    ASSERT_EQ(line->getSegmentSprites().size(), segmentsShown.size());
    for (size_t i = 0; i < segmentsShown.size(); ++i) {
        EXPECT_EQ(line->getSegmentSprites()[i]->isVisible(), segmentsShown[i]) << i;
    }

    // Only the shown sprites reach the renderer, and they batch by picture.
    _harness.advanceFrames(1);
    size_t shown = 0;
    for (const Sprites* list :
         {&line->getSegmentSprites(), &line->getOutlineSprites(), &line->getJointSprites()}) {
        for (const auto& sprite : *list) shown += sprite->isVisible() ? 1 : 0;
    }
    // Ten quads: two segments, two outlines, and two joints on each of -300, 500 and 1300. Two of
    // those vertices lie outside the 1000-wide window, so a quad is counted for a visible sprite
    // even when it is off screen.
    EXPECT_EQ(_harness.renderer().getLastFrameStats().quads, shown);
}

// ---- missing pictures ---------------------------------------------------------------------

TEST_F(LineObjectTest, MissingPicturesLeaveAWorkingLineWithoutSprites) {
    // Replaces the paths set by the fixture before any picture is asked for, so loading fails for
    // bars and joints alike. The fixture's destructor resets the paths.
    engine::FileUtils::getInstance()->setSearchPaths({"no-such-folder"});
    engine::FileUtils::getInstance()->setResourceRoot("tests");
    qvtest::LogCapture log;
    LineObject* line = makeLine({{0, 0}, {100, 0}, {200, 50}}, 1);
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->getSegmentSprites().empty());
    EXPECT_TRUE(line->getOutlineSprites().empty());
    EXPECT_TRUE(line->getJointSprites().empty());
    // The geometry comes from the points, not from the sprites, so it stays complete when there is
    // nothing to show.
    EXPECT_EQ(line->getBoundingRect(), engine::Rect(0, 0, 200, 50));
    EXPECT_EQ(line->getPolylinePoints().size(), 3u);
    // One line per missing picture, not one per sprite.
    EXPECT_EQ(log.problemCount(), 2u);
    // A culling pass and a drawn frame must both cope with empty sprite lists.
    line->updateLineSprite(500);
    _harness.advanceFrames(1);
}

}  // namespace
