/*
 * Checks the geometry helpers against cases small enough to work out by hand: the distance along a
 * ray to a plane, whether a point lies in a triangle, and arc functions that accept arguments
 * slightly out of range. Most tests run a table whose row name is printed on failure. Besides
 * plain hits they cover boundaries, degenerate shapes and values that are not numbers.
 */
#include "core/GeometryHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace
{
// Comparisons with it are false, so a check written the wrong way round would let it through as a
// hit.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
} // namespace

TEST(RayPlaneDistance, DistanceToTheFrontSide)
{
    struct Case
    {
        const char* name;
        D3DXVECTOR3 origin, direction;
        D3DXPLANE plane;
        float distance;
    };
    // The plane z = 2 with its front towards larger z, written as 0x + 0y + 1z - 2 = 0.
    const D3DXPLANE zIs2(0, 0, 1, -2);
    // The slanted ray has to drop 4 units at 0.8 per unit of length, which gives 5. The plane 2z -
    // 4 = 0 is again z = 2, so the scale of the normal must cancel out. An origin behind the plane
    // gives a negative distance: 0.5 - 2 = -1.5.
    const Case cases[] = {
        {"straight down", {0, 0, 5}, {0, 0, -1}, zIs2, 3},
        {"slanted", {0, 0, 6}, {0.6f, 0, -0.8f}, zIs2, 5},
        {"unnormalised plane", {1, 1, 5}, {0, 0, -1}, {0, 0, 2, -4}, 3},
        {"origin on the plane", {4, 4, 2}, {0, 0, -1}, zIs2, 0},
        {"origin behind the plane", {0, 0, 0.5f}, {0, 0, -1}, zIs2, -1.5f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(RayPlaneDistance(c.origin, c.direction, c.plane), c.distance) << c.name;
}

TEST(RayPlaneDistance, ParallelOrLeavingRaysGiveMinusOne)
{
    const D3DXPLANE zIs2(0, 0, 1, -2);
    const D3DXVECTOR3 above(0, 0, 5);
    EXPECT_EQ(RayPlaneDistance(above, {1, 0, 0}, zIs2), -1.0f);
    EXPECT_EQ(RayPlaneDistance(above, {0, 0, 1}, zIs2), -1.0f);
    // This ray does cross the plane, after 2 / 0.8 = 2.5 units, but from behind. Only rays running
    // against the normal get a distance.
    EXPECT_EQ(RayPlaneDistance({0, 0, 0}, {0, 0.6f, 0.8f}, zIs2), -1.0f);
    EXPECT_EQ(RayPlaneDistance(above, {0, 0, kNaN}, zIs2), -1.0f);
}

TEST(PointInTriangle, InsideOutsideAndOnTheBoundary)
{
    struct Case
    {
        const char* name;
        D3DXVECTOR3 point;
        bool inside;
    };
    const D3DXVECTOR3 a(0, 0, 0), b(4, 0, 0), c(0, 4, 0);
    // The long edge is the line x + y = 4, so (2,2) is on it and (3,3) is beyond it. Boundary
    // points count as inside. The point at z = 7 is inside as well, because the height above the
    // plane is ignored.
    const Case cases[] = {
        {"inside", {1, 1, 0}, true},
        {"beyond the long edge", {3, 3, 0}, false},
        {"left of it", {-1, 1, 0}, false},
        {"below it", {1, -0.5f, 0}, false},
        {"on the bottom edge", {2, 0, 0}, true},
        {"on the upright edge", {0, 2, 0}, true},
        {"on the long edge", {2, 2, 0}, true},
        {"on a corner", {0, 0, 0}, true},
        {"on the far corner", {4, 0, 0}, true},
        {"on the line of an edge, past the corner", {5, 0, 0}, false},
        {"off the plane", {1, 1, 7}, true},
        {"not a number", {kNaN, 1, 0}, false},
    };
    for (const Case& t : cases)
        EXPECT_EQ(PointInTriangle(t.point, a, b, c), t.inside) << t.name;
}

TEST(PointInTriangle, PointsBelowAndAboveACornerOfTheProjection)
{
    struct Case
    {
        const char* name;
        D3DXVECTOR3 point;
        bool inside;
    };
    // The apex lies between the base corners in x, so a vertical line through it meets a corner
    // and not just the edges.
    const D3DXVECTOR3 a(0, 0, 0), b(4, 0, 0), apex(2, 4, 0);
    const Case cases[] = {
        {"below the apex, inside", {2, 1, 0}, true},
        {"above the apex", {2, 5, 0}, false},
        {"below the base, under the apex", {2, -1, 0}, false},
        {"at the apex", {2, 4, 0}, true},
    };
    for (const Case& t : cases)
    {
        EXPECT_EQ(PointInTriangle(t.point, a, b, apex), t.inside) << t.name;
        // The same corners in the opposite winding: the answer must not depend on their order.
        EXPECT_EQ(PointInTriangle(t.point, apex, b, a), t.inside) << t.name << ", reversed";
    }
}

TEST(PointInTriangle, EdgesWithEqualCoordinates)
{
    struct Case
    {
        const char* name;
        D3DXVECTOR3 point;
        bool inside;
    };
    // An upright edge (equal x) and a flat edge (equal y).
    const D3DXVECTOR3 a(0, 0, 0), b(0, 4, 0), c(3, 0, 0);
    // (0,5) and (0,-1) are on the line of the upright edge but past its ends, so being in line
    // with an edge is not enough. Equal coordinates would also make a slope calculation divide by
    // zero.
    const Case cases[] = {
        {"on the upright edge", {0, 2, 0}, true},
        {"above the upright edge", {0, 5, 0}, false},
        {"below the upright edge", {0, -1, 0}, false},
        {"on the flat edge", {1.5f, 0, 0}, true},
        {"left of the upright edge", {-0.1f, 2, 0}, false},
        {"inside next to both", {0.1f, 0.1f, 0}, true},
    };
    for (const Case& t : cases)
        EXPECT_EQ(PointInTriangle(t.point, a, b, c), t.inside) << t.name;
}

TEST(PointInTriangle, ProjectsAlongTheDominantNormalAxis)
{
    struct Case
    {
        const char* name;
        D3DXVECTOR3 a, b, c, point;
        bool inside;
    };
    // The first four triangles would collapse to a line if z were dropped, so the axis has to
    // follow the normal. The slanted one has the normal (-4,-4,16), where z is largest, and both
    // of its points lie on its plane.
    const Case cases[] = {
        {"x-z plane, inside", {0, 5, 0}, {4, 5, 0}, {0, 5, 4}, {1, 5, 1}, true},
        {"x-z plane, outside", {0, 5, 0}, {4, 5, 0}, {0, 5, 4}, {3, 5, 3}, false},
        {"y-z plane, inside", {7, 0, 0}, {7, 4, 0}, {7, 0, 4}, {7, 1, 1}, true},
        {"y-z plane, outside", {7, 0, 0}, {7, 4, 0}, {7, 0, 4}, {7, 3, 3}, false},
        {"slanted, inside", {0, 0, 0}, {4, 0, 1}, {0, 4, 1}, {1, 1, 0.5f}, true},
        {"slanted, outside", {0, 0, 0}, {4, 0, 1}, {0, 4, 1}, {3, 3, 1.5f}, false},
    };
    for (const Case& t : cases)
        EXPECT_EQ(PointInTriangle(t.point, t.a, t.b, t.c), t.inside) << t.name;
}

TEST(PointInTriangle, TrianglesWithoutAreaContainNothing)
{
    const D3DXVECTOR3 p(1, 1, 1);
    // The point is one of the corners and still not inside, because the three corners lie on one
    // line. The next case shrinks the triangle to the point itself.
    EXPECT_FALSE(PointInTriangle(p, {0, 0, 0}, {1, 1, 1}, {2, 2, 2}));
    EXPECT_FALSE(PointInTriangle(p, p, p, p));
    EXPECT_FALSE(PointInTriangle(p, {0, 0, 0}, {kNaN, 0, 0}, {0, 2, 0}));
}

TEST(SafeTrigonometry, ClampsTheArgument)
{
    constexpr double pi = std::numbers::pi;
    struct Case
    {
        double x, acos, asin;
    };
    // Outside -1 to 1 the standard functions return NaN, so 1.0000001, the kind of value rounding
    // produces, has to act as 1. The rows at 0.5, 0 and -1 show that valid arguments are not
    // changed.
    const Case cases[] = {
        {1.0000001, 0, pi / 2}, {-1.5, pi, -pi / 2}, {2, 0, pi / 2},    {-2, pi, -pi / 2},
        {0.5, pi / 3, pi / 6},  {0, pi / 2, 0},      {-1, pi, -pi / 2},
    };
    for (const Case& c : cases)
    {
        EXPECT_DOUBLE_EQ(SafeAcos(c.x), c.acos) << c.x;
        EXPECT_DOUBLE_EQ(SafeAsin(c.x), c.asin) << c.x;
    }
}

TEST(SafeTrigonometry, WorksInDoublePrecisionOnFloatInput)
{
    const float x = 0.1f;
    // The float is widened before the call, so the expected value is that of 0.1f, not of 0.1. The
    // exact comparison leaves no room for a result rounded to float.
    EXPECT_EQ(SafeAcos(x), std::acos(static_cast<double>(x)));
    EXPECT_EQ(SafeAsin(x), std::asin(static_cast<double>(x)));
}
