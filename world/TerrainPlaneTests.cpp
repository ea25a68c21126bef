/*
 * Decides whether a grid square and a triangle share at least one point in the xy plane.
 * CellOverlapsTriangle tries three tests in turn and stops at the first hit: triangle vertices
 * against the square's bounds, square corners against the triangle, then edges against edges. The
 * corner test rests on the sign of a cross product from PointSegmentSide, the edge test on
 * SegmentsCross. No state is kept between calls, and borders count as inside throughout.
 */
#include "world/TerrainPlaneTests.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace
{
using Segment = std::pair<D3DXVECTOR3, D3DXVECTOR3>;

float LengthXY(float x, float y)
{
    return std::sqrt(x * x + y * y);
}

bool SamePoint(const D3DXVECTOR3& p, const D3DXVECTOR3& q)
{
    return p.x == q.x && p.y == q.y && p.z == q.z;
}

// Expects p to be on the line through a and b already, since PointSegmentSide calls it only after
// the cross product has ruled out both sides. If a and b coincide in xy, a p elsewhere in xy comes
// out as kBeyondEnd.
SegmentSide SideOnLine(const D3DXVECTOR3& p, const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float qx = p.x - a.x;
    const float qy = p.y - a.y;
    // A negative product means p is offset from a against the segment's direction. Both axes are
    // tested because a vertical or horizontal segment has a zero delta on one of them, which makes
    // that product zero.
    if (qx * dx < 0.0f || dy * qy < 0.0f)
        return SegmentSide::kBehindStart;
    if (LengthXY(qx, qy) > LengthXY(dx, dy))
        return SegmentSide::kBeyondEnd;
    // Equality includes z, so a p directly above or below an endpoint falls through to kBetween.
    if (SamePoint(p, a))
        return SegmentSide::kAtStart;
    if (SamePoint(p, b))
        return SegmentSide::kAtEnd;
    return SegmentSide::kBetween;
}

bool NotLeftOfAny(const D3DXVECTOR3& p, const D3DXVECTOR3& t1, const D3DXVECTOR3& t2,
                  const D3DXVECTOR3& t3)
{
    // Only kLeft rejects, so points on an edge pass. A point on an edge's extension is turned away
    // by one of the other edges when the triangle has area.
    return PointSegmentSide(p, t1, t2) != SegmentSide::kLeft &&
           PointSegmentSide(p, t2, t3) != SegmentSide::kLeft &&
           PointSegmentSide(p, t3, t1) != SegmentSide::kLeft;
}

bool RectanglesApart(const D3DXVECTOR3& p1, const D3DXVECTOR3& p2, const D3DXVECTOR3& p3,
                     const D3DXVECTOR3& p4)
{
    return std::min(p1.x, p2.x) > std::max(p3.x, p4.x) ||
           std::min(p3.x, p4.x) > std::max(p1.x, p2.x) ||
           std::min(p1.y, p2.y) > std::max(p3.y, p4.y) ||
           std::min(p3.y, p4.y) > std::max(p1.y, p2.y);
}

bool InRange(float value, float low, float high)
{
    return low <= value && value <= high;
}

bool VertexInSquare(const CellSquare& cell, const D3DXVECTOR3& vertex)
{
    // Relies on lowerLeft holding the smaller x and y; with swapped corners the ranges would be
    // empty. A vertex on a border shared by two cells matches both.
    return InRange(vertex.x, cell.lowerLeft.x, cell.lowerRight.x) &&
           InRange(vertex.y, cell.lowerLeft.y, cell.upperLeft.y);
}

bool AnyVertexInSquare(const CellSquare& cell, const std::array<D3DXVECTOR3, 3>& triangle)
{
    return std::any_of(triangle.begin(), triangle.end(),
                       [&cell](const D3DXVECTOR3& vertex) { return VertexInSquare(cell, vertex); });
}

bool AnyCornerInTriangle(const CellSquare& cell, const std::array<D3DXVECTOR3, 3>& triangle)
{
    const std::array<D3DXVECTOR3, 4> corners = {cell.lowerLeft, cell.lowerRight, cell.upperLeft,
                                                cell.upperRight};
    return std::any_of(corners.begin(), corners.end(),
                       [&triangle](const D3DXVECTOR3& corner) {
                           return PointInTriangleXY(corner, triangle[0], triangle[1], triangle[2]);
                       });
}

bool AnyEdgesCross(const CellSquare& cell, const std::array<D3DXVECTOR3, 3>& triangle)
{
    const std::array<Segment, 4> squareEdges = {
        Segment{cell.lowerLeft, cell.lowerRight}, Segment{cell.lowerRight, cell.upperRight},
        Segment{cell.upperLeft, cell.upperRight}, Segment{cell.upperLeft, cell.lowerLeft}};
    const std::array<Segment, 3> triangleEdges = {Segment{triangle[0], triangle[1]},
                                                  Segment{triangle[1], triangle[2]},
                                                  Segment{triangle[2], triangle[0]}};
    for (const Segment& squareEdge : squareEdges)
    {
        for (const Segment& triangleEdge : triangleEdges)
        {
            if (SegmentsCross(squareEdge.first, squareEdge.second, triangleEdge.first,
                              triangleEdge.second))
                return true;
        }
    }
    return false;
}
} // namespace

SegmentSide PointSegmentSide(const D3DXVECTOR3& p, const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    // With a (0,0), b (4,0) and p (1,2) this gives 2 * 4 - 0 * 1 = 8, so p is left.
    const float cross = (p.y - a.y) * (b.x - a.x) - (b.y - a.y) * (p.x - a.x);
    if (cross > 0.0f)
        return SegmentSide::kLeft;
    if (cross < 0.0f)
        return SegmentSide::kRight;
    return SideOnLine(p, a, b);
}

bool PointInTriangleXY(const D3DXVECTOR3& p, const D3DXVECTOR3& t1, const D3DXVECTOR3& t2,
                       const D3DXVECTOR3& t3)
{
    // Swapping t1 and t3 reverses every edge, so one of the two calls suits either winding.
    return NotLeftOfAny(p, t1, t2, t3) || NotLeftOfAny(p, t3, t2, t1);
}

bool SegmentsCross(const D3DXVECTOR3& p1, const D3DXVECTOR3& p2, const D3DXVECTOR3& p3,
                   const D3DXVECTOR3& p4)
{
    if (RectanglesApart(p1, p2, p3, p4))
        return false;
    const float sx = p2.x - p1.x;
    const float sy = p2.y - p1.y;
    const float wx = p4.x - p3.x;
    const float wy = p4.y - p3.y;
    const float kx = p1.x - p3.x;
    const float ky = p1.y - p3.y;
    const float denominator = wy * sx - wx * sy;
    // Collinear overlaps also end here; CellOverlapsTriangle still catches them through its
    // inclusive vertex and corner tests.
    if (denominator == 0.0f)
        return false;
    // first / denominator is the meeting point's fraction along p3 p4, second / denominator along
    // p1 p2. For (0,0)-(4,0) and (1,-1)-(1,3) the denominator is 16 and both numerators are 4, a
    // quarter of the way along each.
    const float first = ky * sx - kx * sy;
    const float second = ky * wx - kx * wy;
    if (denominator > 0.0f)
        return InRange(first, 0.0f, denominator) && InRange(second, 0.0f, denominator);
    // A negative denominator flips the bounds, which keeps the test free of division.
    return InRange(first, denominator, 0.0f) && InRange(second, denominator, 0.0f);
}

bool CellOverlapsTriangle(const CellSquare& cell, const D3DXVECTOR3& t1, const D3DXVECTOR3& t2,
                          const D3DXVECTOR3& t3)
{
    const std::array<D3DXVECTOR3, 3> triangle = {t1, t2, t3};
    // Edge crossings alone would miss a triangle wholly inside the cell or a cell wholly inside
    // the triangle.
    return AnyVertexInSquare(cell, triangle) || AnyCornerInTriangle(cell, triangle) ||
           AnyEdgesCross(cell, triangle);
}
