/*
 * Derives a line's xy equation, extent and heading from two end points, and measures distances to
 * it. Height plays no part.
 */
#include "level/PLine.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kHeadingTurn = 3.1415927f;
} // namespace

bool CPLine::SetEnds(const D3DXVECTOR3& startPoint, const D3DXVECTOR3& endPoint)
{
    start = startPoint;
    end = endPoint;
    const float dx = end.x - start.x;
    const float dy = end.y - start.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Written as a negation so that a NaN length fails too.
    if (!(length > 0.0f) || !std::isfinite(length))
        return false;
    // From (0,0) to (10,0) the normal is (0,-1), so the point (5,-2) lies at +2, on the right.
    normal = D3DXVECTOR2(dy / length, -dx / length);
    offset = (dx * start.y - dy * start.x) / length;
    minimum = D3DXVECTOR3(std::min(start.x, end.x), std::min(start.y, end.y), 0.0f);
    maximum = D3DXVECTOR3(std::max(start.x, end.x), std::max(start.y, end.y), 0.0f);
    centre = D3DXVECTOR3((minimum.x + maximum.x) * 0.5f, (minimum.y + maximum.y) * 0.5f, 0.0f);
    // Rounding could push the ratio just past 1, where acos gives NaN.
    const float angle = std::acos(std::clamp(dx / length, -1.0f, 1.0f));
    heading = (dy > 0.0f ? angle : -angle) + kHeadingTurn;
    return true;
}

float CPLine::SignedDistance(const D3DXVECTOR3& point) const
{
    const float dx = end.x - start.x;
    const float dy = end.y - start.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (!(length > 0.0f))
        return 0.0f;
    // Uses the end points directly, not the stored normal.
    return (dy * point.x - dx * point.y - (start.x * end.y - end.x * start.y)) / length;
}

float CPLine::SquaredCentreDistance(const D3DXVECTOR3& point) const
{
    const float dx = point.x - centre.x;
    const float dy = point.y - centre.y;
    return dx * dx + dy * dy;
}
