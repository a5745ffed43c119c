#pragma once
// Ear-clipping triangulation of a polygon outline (no holes). Points are in any units; the
// outline may run clockwise or counter-clockwise and is not closed by repeating its first
// point (a repeated closing point is tolerated and skipped).

#include <vector>

#include "engine/base/Math.h"

class Triangulate {
public:
    /// Signed area of the closed outline: positive when it runs counter-clockwise.
    static float Area(const std::vector<engine::Vec2>& contour);

    /// True when P lies inside triangle A, B, C (counter-clockwise) or on one of its edges.
    static bool InsideTriangle(float Ax, float Ay, float Bx, float By, float Cx, float Cy, float Px,
                               float Py);

    /// Whether the corner at V[v] between V[u] and V[w] is an ear of the n outline points that
    /// `V` (indices into `contour`, counter-clockwise) still holds: a convex corner whose
    /// triangle holds no other remaining point.
    static bool Snip(const std::vector<engine::Vec2>& contour, int u, int v, int w, int n,
                     const int* V);

    /// Appends the triangles of `contour` to `result`, three points each, counter-clockwise.
    /// False when there are fewer than 3 distinct points, a coordinate is not finite (then
    /// nothing is appended), or the outline is not simple: clipping then stops and the
    /// triangles found so far stay in `result`.
    static bool Process(const std::vector<engine::Vec2>& contour,
                        std::vector<engine::Vec2>& result);
};
