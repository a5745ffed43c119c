/*
 * Feeds Triangulate::Process outlines and judges the result with tilesOutline, so no test has to
 * write down an expected list of triangles. The helpers build the input: fixed shapes, a comb,
 * random stars and random shapes with a bridged hole. The tests then move from plain shapes
 * through repeated and touching points to input that must be refused. Where an outline is run in
 * both directions, the check still gets it as built, because it takes the absolute area and
 * demands counter-clockwise triangles either way.
 */
#include "Game/Object/PRKit/Triangulate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/game/Game/Object/PRKit/TriangulationCheck.h"
#include "tests/support/LogCapture.h"

namespace {

using engine::Vec2;
using prkittest::tilesOutline;

// Takes its argument by value, so the caller's outline keeps its direction and can still be handed
// to the check.
std::vector<Vec2> reversed(std::vector<Vec2> outline) {
    std::reverse(outline.begin(), outline.end());
    return outline;
}

// Corners run counter-clockwise from (radius, 0). The first corner is not repeated at the end; the
// closing edge is implied.
std::vector<Vec2> regularPolygon(int sides, float radius) {
    std::vector<Vec2> outline;
    for (int i = 0; i < sides; ++i) {
        const float angle = 2.0f * engine::kPi * static_cast<float>(i) / static_cast<float>(sides);
        outline.push_back({radius * std::cos(angle), radius * std::sin(angle)});
    }
    return outline;
}

/// A comb: a spine along the bottom with `teeth` narrow teeth pointing up (many reflex corners).
std::vector<Vec2> comb(int teeth) {
    std::vector<Vec2> outline{{0, 0}, {static_cast<float>(teeth * 4), 0}};
    // Teeth are added from right to left to keep the outline counter-clockwise. Each is 2 wide
    // with a gap of 2 to the next: for i = 1, x is 4 and the tooth spans 5 to 7. Twelve teeth give
    // 2 + 4 * 12 = 50 points. At least one tooth is needed, or the last assignment would overwrite
    // the spine's first point.
    for (int i = teeth - 1; i >= 0; --i) {
        const auto x = static_cast<float>(i * 4);
        outline.push_back({x + 3, 10});
        outline.push_back({x + 3, 30});
        outline.push_back({x + 1, 30});
        outline.push_back({x + 1, 10});
    }
    outline.back() = {0, 10};  // the last tooth's inner corner becomes the spine's corner
    return outline;
}

/// A star-shaped outline around the origin: one point in each of `points` equal sectors at a
/// random angle and radius, so the origin sees every edge (simple and, mostly, concave).
std::vector<Vec2> randomStar(std::mt19937& random, int points, float minRadius = 20.0f,
                             float maxRadius = 500.0f) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const float sector = 2.0f * engine::kPi / static_cast<float>(points);
    std::vector<Vec2> outline;
    for (int i = 0; i < points; ++i) {
        // The draw is kept between 5% and 95% of the sector, so neighbouring angles differ by at
        // least a tenth of a sector. They therefore rise strictly and two points can't fall on the
        // same ray. The angle is drawn before the radius; swapping the two draws would change the
        // outlines a seed produces.
        const float angle = sector * (static_cast<float>(i) + 0.05f + 0.9f * unit(random));
        const float radius = minRadius + (maxRadius - minRadius) * unit(random);
        outline.push_back({radius * std::cos(angle), radius * std::sin(angle)});
    }
    return outline;
}

/// A star-shaped outline with a star-shaped hole around the origin (at least 4 points each, so
/// no gap between neighbouring angles reaches half a turn and the origin sees every edge), joined
/// into one outline by a bridge along a ray from the origin that is walked out and back (the way an
/// editor stores a shape with a hole).
std::vector<Vec2> randomKeyhole(std::mt19937& random, int outerPoints, int holePoints) {
    const std::vector<Vec2> hole = randomStar(random, holePoints, 10.0f, 60.0f);
    std::vector<Vec2> outer = randomStar(random, outerPoints, 150.0f, 500.0f);
    // atan2 gives angles from -pi to pi, while randomStar lays its points out from 0 to 2 pi.
    // Shifting the negative ones, such as -pi/2 to 3 pi/2, makes the two orders agree.
    auto angleOf = [](Vec2 p) {
        const float angle = std::atan2(p.y, p.x);
        return angle < 0.0f ? angle + 2.0f * engine::kPi : angle;
    };
    const Vec2 h = hole.front();
    // The bridge's outer end lies on the ray through h at distance 120, beyond the hole's largest
    // radius of 60 and short of the outer star's smallest of 150.
    const Vec2 o = h.getNormalized() * 120.0f;
    size_t at = 0;
    while (at < outer.size() && angleOf(outer[at]) < angleOf(h)) ++at;
    // o goes in after the outer corners with a smaller angle than h, which keeps the outer loop
    // sorted by angle. If there are no larger angles, it lands at the end.
    outer.insert(outer.begin() + static_cast<std::ptrdiff_t>(at), o);
    // With o in front, the outer loop can be closed by adding o again, and the outline's implied
    // last edge, from h to o, becomes the way back over the bridge.
    std::rotate(outer.begin(), outer.begin() + static_cast<std::ptrdiff_t>(at), outer.end());

    std::vector<Vec2> outline = outer;
    outline.push_back(o);
    outline.push_back(h);
    // The hole is walked backwards, so its area counts against the outer loop's. Index 0 is h,
    // which is added by hand before and after, hence the stop at 1. In all there are outerPoints +
    // holePoints + 3 points, 11 for 4 and 4.
    for (size_t i = hole.size() - 1; i > 0; --i) outline.push_back(hole[i]);
    outline.push_back(h);
    return outline;
}

// Brings a triangle list into one fixed form, so two lists compare equal whatever the order of the
// triangles or the starting corner and direction within them. Sorting loses the direction, so that
// has to be checked separately.
std::vector<std::array<Vec2, 3>> asSortedTriangles(const std::vector<Vec2>& points) {
    auto less = [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); };
    std::vector<std::array<Vec2, 3>> triangles;
    // Written as i + 2 < size because size - 2 would wrap around for an empty list. An incomplete
    // last triple is dropped.
    for (size_t i = 0; i + 2 < points.size(); i += 3) {
        std::array<Vec2, 3> triangle{points[i], points[i + 1], points[i + 2]};
        std::sort(triangle.begin(), triangle.end(), less);
        triangles.push_back(triangle);
    }
    std::sort(triangles.begin(), triangles.end(), [&](const auto& a, const auto& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), less);
    });
    return triangles;
}

struct NamedOutline {
    std::string name;
    std::vector<Vec2> outline;  // counter-clockwise
};

// Each outline of n points here must give n - 2 triangles, including those with points in the
// middle of an edge. The far triangle tests precision: products of coordinates near 100000 reach
// 1e10, where neighbouring floats are 1024 apart, while twice its area is just 120000.
std::vector<NamedOutline> simpleOutlines() {
    return {
        {"triangle", {{0, 0}, {10, 0}, {0, 10}}},
        {"square", {{0, 0}, {100, 0}, {100, 100}, {0, 100}}},
        {"12-gon", regularPolygon(12, 50)},
        {"L shape", {{0, 0}, {60, 0}, {60, 20}, {20, 20}, {20, 80}, {0, 80}}},
        {"arrow", {{0, 0}, {50, 20}, {100, 0}, {50, 100}}},
        {"star", {{0, 30}, {20, 20}, {30, 0}, {40, 20}, {60, 30}, {40, 40}, {30, 60}, {20, 40}}},
        {"comb of 12 teeth", comb(12)},
        // Points in the middle of edges, and a run of three along the top.
        {"square with edge midpoints",
         {{0, 0}, {50, 0}, {100, 0}, {100, 50}, {100, 100}, {50, 100}, {0, 100}, {0, 50}}},
        {"U with collinear runs",
         {{0, 0},
          {30, 0},
          {60, 0},
          {90, 0},
          {90, 60},
          {60, 60},
          {60, 30},
          {30, 30},
          {30, 60},
          {0, 60}}},
        // A thin sliver and far-apart coordinates, as level shapes can be.
        {"sliver", {{0, 0}, {5000, 0}, {5000, 0.5f}, {0, 2}}},
        {"far from origin", {{100000, 100000}, {100400, 100000}, {100200, 100300}}},
    };
}

TEST(TriangulateTest, AreaIsSignedByDirectionAndInsideCountsEdges) {
    const std::vector<Vec2> square{{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    EXPECT_FLOAT_EQ(Triangulate::Area(square), 16.0f);
    EXPECT_FLOAT_EQ(Triangulate::Area(reversed(square)), -16.0f);
    EXPECT_FLOAT_EQ(Triangulate::Area({}), 0.0f);

    // The points cover the inside, the corners and the edges, which count as inside: (2, 2) lies
    // on the slanted edge x + y = 4, and (3, 3) beyond it. The two at -0.01 are barely outside.
    struct Case {
        Vec2 p;
        bool inside;
    };
    // Triangle (0,0), (4,0), (0,4), counter-clockwise.
    for (const Case& c : {Case{{1, 1}, true}, Case{{2, 0}, true}, Case{{2, 2}, true},
                          Case{{0, 0}, true}, Case{{0, 4}, true}, Case{{3, 3}, false},
                          Case{{-0.01f, 1}, false}, Case{{1, -0.01f}, false}}) {
        EXPECT_EQ(Triangulate::InsideTriangle(0, 0, 4, 0, 0, 4, c.p.x, c.p.y), c.inside)
            << "(" << c.p.x << ", " << c.p.y << ")";
    }
}

TEST(TriangulateTest, SimpleOutlinesAreTiledInEitherDirection) {
    for (const NamedOutline& shape : simpleOutlines()) {
        SCOPED_TRACE(shape.name);
        std::vector<Vec2> counterClockwise, clockwise;
        ASSERT_TRUE(Triangulate::Process(shape.outline, counterClockwise));
        ASSERT_TRUE(Triangulate::Process(reversed(shape.outline), clockwise));
        EXPECT_EQ(counterClockwise.size(), 3 * (shape.outline.size() - 2));
        EXPECT_TRUE(tilesOutline(shape.outline, counterClockwise));
        EXPECT_TRUE(tilesOutline(shape.outline, clockwise));
        // Both results were just shown to be counter-clockwise tilings. This asks for more: the
        // same triangles whichever way the outline was given.
        EXPECT_EQ(asSortedTriangles(clockwise), asSortedTriangles(counterClockwise));
    }
}

TEST(TriangulateTest, SquareGivesTwoTrianglesAppendedToTheResult) {
    std::vector<Vec2> result{{-1, -1}};  // what the caller had stays in front
    ASSERT_TRUE(Triangulate::Process({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, result));
    // One point from before plus two triangles of three. It is an ASSERT because the lines below
    // index into the result and skip its first element.
    ASSERT_EQ(result.size(), 7u);
    EXPECT_EQ(result[0], Vec2(-1, -1));
    EXPECT_TRUE(tilesOutline({{0, 0}, {10, 0}, {10, 10}, {0, 10}},
                             std::vector<Vec2>(result.begin() + 1, result.end())));
}

TEST(TriangulateTest, RandomConcaveOutlinesAreTiled) {
    std::mt19937 random(20261223);
    for (int round = 0; round < 300; ++round) {
        // Sizes run from 3 to 62 points, five rounds of each. As 60 is even, odd sizes go in as
        // drawn and even sizes reversed.
        const std::vector<Vec2> outline = randomStar(random, 3 + round % 60);
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<Vec2> triangles;
        EXPECT_TRUE(Triangulate::Process(round % 2 ? reversed(outline) : outline, triangles));
        EXPECT_EQ(triangles.size(), 3 * (outline.size() - 2));
        ASSERT_TRUE(tilesOutline(outline, triangles));
    }
}

TEST(TriangulateTest, DegenerateOutlinesGiveNoTriangles) {
    const struct {
        std::string name;
        std::vector<Vec2> outline;
    } cases[] = {
        {"no points", {}},
        {"two points", {{0, 0}, {5, 5}}},
        {"three collinear points", {{0, 0}, {5, 5}, {10, 10}}},
        {"one point three times", {{3, 3}, {3, 3}, {3, 3}}},
        {"a segment there and back", {{0, 0}, {10, 0}, {20, 0}, {10, 0}}},
        {"two distinct points repeated", {{0, 0}, {0, 0}, {4, 1}, {4, 1}}},
    };
    // These have too few points or enclose no area. Process must return false and also leave the
    // output untouched.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Vec2> triangles;
        EXPECT_FALSE(Triangulate::Process(c.outline, triangles));
        EXPECT_TRUE(triangles.empty());
    }
}

TEST(TriangulateTest, RepeatedPointsDoNotStallClipping) {
    const std::vector<Vec2> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const std::vector<Vec2> hexagon = regularPolygon(6, 10);
    const struct {
        std::string name;
        std::vector<Vec2> outline;
        // Expected triangles are the distinct corners minus 2, not the points minus 2: the doubled
        // hexagon has 12 points but 6 corners, so 4 triangles.
        size_t triangles;
    } cases[] = {
        {"closing point repeats the first", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 2},
        {"a corner given twice", {{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}}, 2},
        {"every point given twice",
         {hexagon[0], hexagon[0], hexagon[1], hexagon[1], hexagon[2], hexagon[2], hexagon[3],
          hexagon[3], hexagon[4], hexagon[4], hexagon[5], hexagon[5]},
         4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::vector<Vec2>& outline : {c.outline, reversed(c.outline)}) {
            std::vector<Vec2> triangles;
            EXPECT_TRUE(Triangulate::Process(outline, triangles));
            EXPECT_EQ(triangles.size(), 3 * c.triangles);
            EXPECT_TRUE(tilesOutline(c.outline, triangles));
        }
    }
}

TEST(TriangulateTest, OutlinesTouchingThemselvesAreTiled) {
    const struct {
        std::string name;
        std::vector<Vec2> outline;
    } cases[] = {
        // Two squares sharing one corner; the outline passes (10, 10) twice.
        {"squares touching at a corner",
         {{0, 0}, {10, 0}, {10, 10}, {20, 10}, {20, 20}, {10, 20}, {10, 10}, {0, 10}}},
        // A square with a square hole, joined by a bridge of zero width walked both ways.
        {"square with a hole through a bridge",
         {{0, 0},
          {100, 0},
          {100, 100},
          {0, 100},
          {0, 50},
          {30, 50},
          {30, 70},
          {70, 70},
          {70, 30},
          {30, 30},
          {30, 50},
          {0, 50}}},
        // A notch whose tip touches the opposite corner of a square pocket.
        {"pinched pocket",
         {{0, 0},
          {40, 0},
          {40, 40},
          {20, 40},
          {20, 20},
          {30, 30},
          {30, 10},
          {10, 10},
          {20, 20},
          {20, 40},
          {0, 40}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::vector<Vec2>& outline : {c.outline, reversed(c.outline)}) {
            std::vector<Vec2> triangles;
            EXPECT_TRUE(Triangulate::Process(outline, triangles));
            // A bridge walked both ways adds no area and is crossed twice by the even-odd test, so
            // it cancels out. For the square with a hole the triangles must cover 100 * 100 - 40 *
            // 40 = 8400.
            EXPECT_TRUE(tilesOutline(c.outline, triangles));
        }
    }
}

TEST(TriangulateTest, RandomOutlinesWithABridgedHoleAreTiled) {
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        // Outer sizes run from 4 to 33 and hole sizes from 4 to 14. The two cycles line up again
        // after 330 rounds, so no pair of sizes repeats within these 200.
        const std::vector<Vec2> outline = randomKeyhole(random, 4 + round % 30, 4 + round % 11);
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<Vec2> triangles;
        EXPECT_TRUE(Triangulate::Process(round % 2 ? reversed(outline) : outline, triangles));
        ASSERT_TRUE(tilesOutline(outline, triangles));
    }
}

TEST(TriangulateTest, CrossingOutlineStopsWithFiniteTriangles) {
    // A bow tie crosses itself at (5, 5): no ear clipping can finish it.
    const std::vector<Vec2> bowTie{{0, 0}, {10, 10}, {10, 0}, {0, 10}};
    std::vector<Vec2> triangles;
    EXPECT_FALSE(Triangulate::Process(bowTie, triangles));
    // How many triangles come out before Process gives up is left open, and none is fine too.
    // Those that do must be complete and finite.
    EXPECT_EQ(triangles.size() % 3, 0u);
    for (const Vec2& point : triangles) EXPECT_TRUE(point.isFinite());
}

TEST(TriangulateTest, PointsThatAreNotFiniteAreRefused) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const Vec2 bad : {Vec2{nan, 0}, Vec2{0, inf}, Vec2{-inf, nan}}) {
        // A fresh capture for each bad point, so the count below means exactly one logged problem
        // per refused outline.
        qvtest::LogCapture log;
        std::vector<Vec2> triangles;
        EXPECT_FALSE(Triangulate::Process({{0, 0}, {10, 0}, bad, {0, 10}}, triangles));
        EXPECT_TRUE(triangles.empty());
        EXPECT_EQ(log.problemCount(), 1u);
    }
}

}  // namespace
