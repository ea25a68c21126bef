#include "core/GeometryHelpers.h"

#include <algorithm>
#include <cmath>

namespace
{
struct Point2
{
    float s;
    float w;
};

// Which two coordinates survive the projection: indices into (x, y, z).
struct Projection
{
    int s;
    int w;
};

// The coordinate plane that the normal faces most; false when the normal has
// no length or is not a number.
bool ChooseProjection(const D3DXVECTOR3& normal, Projection& projection)
{
    const float nx = std::fabs(normal.x);
    const float ny = std::fabs(normal.y);
    const float nz = std::fabs(normal.z);
    if (nz >= nx && nz >= ny && nz > 0.0f)
        projection = {0, 1};
    else if (ny >= nz && ny >= nx && ny > 0.0f)
        projection = {0, 2};
    else if (nx >= nz && nx >= ny && nx > 0.0f)
        projection = {1, 2};
    else
        return false;
    return true;
}

Point2 Project(const D3DXVECTOR3& v, Projection projection)
{
    const float* components = v;
    return {components[projection.s], components[projection.w]};
}

// Twice the signed area of (from, to, point): positive when the point lies to
// the left of the edge from -> to.
float EdgeSide(Point2 from, Point2 to, Point2 point)
{
    return (to.s - from.s) * (point.w - from.w) - (to.w - from.w) * (point.s - from.s);
}
} // namespace

float RayPlaneDistance(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction,
                       const D3DXPLANE& plane)
{
    const float denominator = D3DXPlaneDotNormal(&plane, &direction);
    if (!(denominator < 0.0f))
        return -1.0f;
    return -D3DXPlaneDotCoord(&plane, &origin) / denominator;
}

bool PointInTriangle(const D3DXVECTOR3& point, const D3DXVECTOR3& a, const D3DXVECTOR3& b,
                     const D3DXVECTOR3& c)
{
    const D3DXVECTOR3 ab = a - b;
    const D3DXVECTOR3 cb = c - b;
    D3DXVECTOR3 normal;
    D3DXVec3Cross(&normal, &ab, &cb);
    Projection projection{};
    if (!ChooseProjection(normal, projection))
        return false;

    const Point2 p = Project(point, projection);
    const Point2 pa = Project(a, projection);
    const Point2 pb = Project(b, projection);
    const Point2 pc = Project(c, projection);
    const float sides[3] = {EdgeSide(pa, pb, p), EdgeSide(pb, pc, p), EdgeSide(pc, pa, p)};
    const bool noneRight = sides[0] >= 0.0f && sides[1] >= 0.0f && sides[2] >= 0.0f;
    const bool noneLeft = sides[0] <= 0.0f && sides[1] <= 0.0f && sides[2] <= 0.0f;
    return noneRight || noneLeft;
}

double SafeAcos(double x)
{
    return std::acos(std::clamp(x, -1.0, 1.0));
}

double SafeAsin(double x)
{
    return std::asin(std::clamp(x, -1.0, 1.0));
}
