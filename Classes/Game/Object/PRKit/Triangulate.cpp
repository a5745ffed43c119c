#include "Game/Object/PRKit/Triangulate.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/base/Log.h"

namespace {
constexpr const char* kTag = "prkit";
}  // namespace

using engine::Vec2;

namespace {

// Corners whose doubled area is below this are clockwise or degenerate: not ears.
constexpr float kEpsilon = 1e-10f;
// Share of the outline's area below which what is left to clip counts as nothing.
constexpr double kAreaLeftOver = 1e-6;

double twiceTriangleArea(Vec2 a, Vec2 b, Vec2 c) {
    return (static_cast<double>(b.x) - a.x) * (static_cast<double>(c.y) - a.y) -
           (static_cast<double>(b.y) - a.y) * (static_cast<double>(c.x) - a.x);
}

double twiceOutlineArea(const std::vector<Vec2>& contour) {
    double twiceArea = 0.0;
    for (size_t p = contour.size() - 1, q = 0; q < contour.size(); p = q++) {
        twiceArea += static_cast<double>(contour[p].x) * contour[q].y -
                     static_cast<double>(contour[q].x) * contour[p].y;
    }
    return twiceArea;
}

/// Indices of `contour` in counter-clockwise order, leaving out a point equal to the one
/// before it (a repeated closing point included): a zero-length edge makes every corner at
/// it degenerate, and its twin would block the neighbouring ears, so clipping would stall.
std::vector<int> counterClockwiseIndices(const std::vector<Vec2>& contour) {
    const int n = static_cast<int>(contour.size());
    const bool counterClockwise = Triangulate::Area(contour) > 0.0f;
    std::vector<int> indices;
    indices.reserve(contour.size());
    for (int i = 0; i < n; ++i) {
        const int index = counterClockwise ? i : n - 1 - i;
        if (!indices.empty() &&
            contour[static_cast<size_t>(indices.back())] == contour[static_cast<size_t>(index)]) {
            continue;
        }
        indices.push_back(index);
    }
    while (indices.size() > 1 && contour[static_cast<size_t>(indices.back())] ==
                                     contour[static_cast<size_t>(indices.front())]) {
        indices.pop_back();
    }
    return indices;
}

/// Whether two of the indexed points are equal: the outline touches itself there.
bool hasRepeatedPoint(const std::vector<Vec2>& contour, const std::vector<int>& indices) {
    std::vector<Vec2> points;
    points.reserve(indices.size());
    for (int index : indices) points.push_back(contour[static_cast<size_t>(index)]);
    std::sort(points.begin(), points.end(),
              [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    return std::adjacent_find(points.begin(), points.end()) != points.end();
}

}  // namespace

float Triangulate::Area(const std::vector<Vec2>& contour) {
    // Summed in double: far from the origin the products dwarf a thin shape's area, and
    // float sums could get its direction wrong.
    return static_cast<float>(twiceOutlineArea(contour) * 0.5);
}

bool Triangulate::InsideTriangle(float Ax, float Ay, float Bx, float By, float Cx, float Cy,
                                 float Px, float Py) {
    const float cCrossBP = (Cx - Bx) * (Py - By) - (Cy - By) * (Px - Bx);
    const float aCrossAP = (Bx - Ax) * (Py - Ay) - (By - Ay) * (Px - Ax);
    const float bCrossCP = (Ax - Cx) * (Py - Cy) - (Ay - Cy) * (Px - Cx);
    return cCrossBP >= 0.0f && aCrossAP >= 0.0f && bCrossCP >= 0.0f;
}

bool Triangulate::Snip(const std::vector<Vec2>& contour, int u, int v, int w, int n, const int* V) {
    const Vec2 A = contour[static_cast<size_t>(V[u])];
    const Vec2 B = contour[static_cast<size_t>(V[v])];
    const Vec2 C = contour[static_cast<size_t>(V[w])];
    if ((B.x - A.x) * (C.y - A.y) - (B.y - A.y) * (C.x - A.x) < kEpsilon) return false;
    for (int p = 0; p < n; ++p) {
        if (p == u || p == v || p == w) continue;
        const Vec2 P = contour[static_cast<size_t>(V[p])];
        // An outline that touches itself at a vertex visits that point twice; the twin of
        // a corner of this triangle does not make the triangle leave the polygon.
        if (P == A || P == B || P == C) continue;
        if (InsideTriangle(A.x, A.y, B.x, B.y, C.x, C.y, P.x, P.y)) return false;
    }
    return true;
}

bool Triangulate::Process(const std::vector<Vec2>& contour, std::vector<Vec2>& result) {
    if (contour.size() < 3) return false;
    for (size_t i = 0; i < contour.size(); ++i) {
        if (!contour[i].isFinite()) {
            QV_LOGW(kTag, "Triangulate: point %zu of the outline is not finite; no triangles", i);
            return false;
        }
    }

    std::vector<int> V = counterClockwiseIndices(contour);
    int nv = static_cast<int>(V.size());
    if (nv < 3) return false;

    // An outline that touches itself can leave parts of zero width (a bridge walked both
    // ways) once all of its area is clipped; their corners could pass for ears of a
    // triangle outside the polygon, so clipping such an outline ends when no area is left.
    const bool touchesItself = hasRepeatedPoint(contour, V);
    const double twiceArea = std::fabs(twiceOutlineArea(contour));
    double twiceAreaLeft = twiceArea;

    // Each failed ear test spends one unit; a full lap and more without an ear means the
    // outline crosses itself.
    int guard = 2 * nv;
    for (int v = nv - 1; nv > 2;) {
        if (touchesItself && twiceAreaLeft <= kAreaLeftOver * twiceArea) return twiceArea > 0.0;
        if (guard <= 0) return false;

        int u = v;
        if (u >= nv) u = 0;
        v = u + 1;
        if (v >= nv) v = 0;
        int w = v + 1;
        if (w >= nv) w = 0;

        if (Snip(contour, u, v, w, nv, V.data())) {
            const Vec2 a = contour[static_cast<size_t>(V[static_cast<size_t>(u)])];
            const Vec2 b = contour[static_cast<size_t>(V[static_cast<size_t>(v)])];
            const Vec2 c = contour[static_cast<size_t>(V[static_cast<size_t>(w)])];
            result.push_back(a);
            result.push_back(b);
            result.push_back(c);
            twiceAreaLeft -= twiceTriangleArea(a, b, c);
            V.erase(V.begin() + v);
            --nv;
            guard = 2 * nv;
        } else {
            --guard;
        }
    }
    return true;
}
