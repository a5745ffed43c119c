#pragma once
// Checks that a list of triangles tiles a polygon outline: every triangle is finite,
// counter-clockwise and not degenerate, is made of outline points and lies inside the
// outline, and together they cover exactly the outline's area. Triangles that lie inside
// and add up to the whole area cannot overlap, so this is a full check of a triangulation.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/base/Math.h"

namespace prkittest {

using engine::Vec2;

inline double twiceSignedArea(Vec2 a, Vec2 b, Vec2 c) {
    return (static_cast<double>(b.x) - a.x) * (static_cast<double>(c.y) - a.y) -
           (static_cast<double>(b.y) - a.y) * (static_cast<double>(c.x) - a.x);
}

inline double outlineArea(const std::vector<Vec2>& outline) {
    double twice = 0.0;
    for (size_t p = outline.size() - 1, q = 0; q < outline.size(); p = q++) {
        twice += static_cast<double>(outline[p].x) * outline[q].y -
                 static_cast<double>(outline[q].x) * outline[p].y;
    }
    return twice / 2.0;
}

/// Even-odd rule; a point on the boundary may go either way, so callers test interior points.
inline bool insideOutline(const std::vector<Vec2>& outline, double x, double y) {
    bool inside = false;
    for (size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
        const double xi = outline[i].x, yi = outline[i].y, xj = outline[j].x, yj = outline[j].y;
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
}

inline bool isOutlinePoint(const std::vector<Vec2>& outline, Vec2 point) {
    for (const Vec2& p : outline) {
        if (p == point) return true;
    }
    return false;
}

/// Samples inside triangle a, b, c (centroid and points near each corner and edge).
inline std::vector<Vec2> interiorSamples(Vec2 a, Vec2 b, Vec2 c) {
    std::vector<Vec2> samples;
    const float weights[][3] = {
        {1 / 3.f, 1 / 3.f, 1 / 3.f}, {0.8f, 0.1f, 0.1f},   {0.1f, 0.8f, 0.1f},  {0.1f, 0.1f, 0.8f},
        {0.45f, 0.45f, 0.1f},        {0.1f, 0.45f, 0.45f}, {0.45f, 0.1f, 0.45f}};
    for (const auto& w : weights) samples.push_back(a * w[0] + b * w[1] + c * w[2]);
    return samples;
}

inline ::testing::AssertionResult tilesOutline(const std::vector<Vec2>& outline,
                                               const std::vector<Vec2>& triangles,
                                               double relativeTolerance = 1e-4) {
    if (triangles.size() % 3 != 0) {
        return ::testing::AssertionFailure() << triangles.size() << " points: not whole triangles";
    }
    double total = 0.0;
    for (size_t t = 0; t < triangles.size(); t += 3) {
        const Vec2 a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
        const std::string which = "triangle " + std::to_string(t / 3);
        if (!a.isFinite() || !b.isFinite() || !c.isFinite()) {
            return ::testing::AssertionFailure() << which << " is not finite";
        }
        if (!isOutlinePoint(outline, a) || !isOutlinePoint(outline, b) ||
            !isOutlinePoint(outline, c)) {
            return ::testing::AssertionFailure() << which << " uses a point not on the outline";
        }
        const double area = twiceSignedArea(a, b, c) / 2.0;
        if (!(area > 0.0)) {
            return ::testing::AssertionFailure()
                   << which << " is clockwise or degenerate (area " << area << ")";
        }
        for (const Vec2& sample : interiorSamples(a, b, c)) {
            if (!insideOutline(outline, sample.x, sample.y)) {
                return ::testing::AssertionFailure() << which << " leaves the outline near ("
                                                     << sample.x << ", " << sample.y << ")";
            }
        }
        total += area;
    }
    const double expected = std::fabs(outlineArea(outline));
    if (std::fabs(total - expected) > relativeTolerance * std::fmax(1.0, expected)) {
        return ::testing::AssertionFailure()
               << "triangles cover " << total << " of the outline's area " << expected;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace prkittest
