/*
 * Checks the plane functions against results worked out by hand, where a plane (a, b, c, d) holds
 * the points with ax + by + cz + d = 0. Each test builds its own inputs, and those that also check
 * the return value expect the output pointer back. Comparison is exact where the arithmetic stays
 * in small whole numbers and uses Near where a division or root may round.
 */
#include "platform/d3dx/D3DX9Math.h"
#include "tests/support/D3DXExpect.h"

#include <gtest/gtest.h>

TEST(D3DXPlane, ConstructionAndOperators)
{
    EXPECT_EQ(D3DXPLANE(), D3DXPLANE(0, 0, 0, 0));
    const float values[4] = {1, 2, 3, 4};
    const D3DXPLANE p(values);
    EXPECT_EQ(p, D3DXPLANE(1, 2, 3, 4));
    EXPECT_EQ(-p, D3DXPLANE(-1, -2, -3, -4));
    EXPECT_EQ(static_cast<const float*>(p)[3], 4.0f);
    EXPECT_TRUE(p != -p);
}

TEST(D3DXPlane, DotProducts)
{
    const D3DXPLANE p(1, 2, 3, 4);
    const D3DXVECTOR3 v(1, -1, 2);
    const D3DXVECTOR4 v4(1, -1, 2, 0.5f);
    // The normal gives 1 - 2 + 6 = 5. Coord adds d for 9, Normal leaves d out, and Dot weights d
    // by w for 5 + 4 * 0.5 = 7.
    EXPECT_FLOAT_EQ(D3DXPlaneDotCoord(&p, &v), 9.0f);
    EXPECT_FLOAT_EQ(D3DXPlaneDotNormal(&p, &v), 5.0f);
    EXPECT_FLOAT_EQ(D3DXPlaneDot(&p, &v4), 7.0f);
}

TEST(D3DXPlane, NormalizeScalesByTheNormalLength)
{
    const D3DXPLANE p(0, 3, 4, 10);
    D3DXPLANE out;
    EXPECT_EQ(D3DXPlaneNormalize(&out, &p), &out);
    // The normal (0, 3, 4) has length 5, and d is divided by it too: 10 / 5 = 2.
    EXPECT_TRUE(Near(out, D3DXPLANE(0, 0.6f, 0.8f, 2)));

    const D3DXPLANE noNormal(0, 0, 0, 5);
    D3DXPlaneNormalize(&out, &noNormal);
    EXPECT_EQ(out, D3DXPLANE());
}

TEST(D3DXPlane, FromPointNormalKeepsTheNormalAsGiven)
{
    const D3DXVECTOR3 point(1, 2, 3);
    const D3DXVECTOR3 normal(0, 0, 2);
    D3DXPLANE out;
    EXPECT_EQ(D3DXPlaneFromPointNormal(&out, &point, &normal), &out);
    // d is -(normal . point) = -(2 * 3), with the normal's length of 2 left in.
    EXPECT_EQ(out, D3DXPLANE(0, 0, 2, -6));
    EXPECT_EQ(D3DXPlaneDotCoord(&out, &point), 0.0f);
}

TEST(D3DXPlane, FromPointsUsesTheUnitNormalOfTheWinding)
{
    struct Case
    {
        D3DXVECTOR3 v1, v2, v3;
        D3DXPLANE expected;
    };
    // In the second case the edges (0, 2, 0) and (3, 0, 0) cross to (0, 0, -6), so the unit normal
    // is -z and d is 5.
    const Case cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1, 0}},
        {{0, 0, 5}, {0, 2, 5}, {3, 0, 5}, {0, 0, -1, 5}},
        {{1, 0, 0}, {1, 4, 0}, {1, 0, 4}, {1, 0, 0, -1}},
    };
    for (const Case& c : cases)
    {
        D3DXPLANE out;
        EXPECT_EQ(D3DXPlaneFromPoints(&out, &c.v1, &c.v2, &c.v3), &out);
        EXPECT_TRUE(Near(out, c.expected));
    }
}

TEST(D3DXPlane, IntersectLineUsesTheWholeLine)
{
    const D3DXPLANE zIs2(0, 0, 1, -2);
    const D3DXVECTOR3 v1(1, 1, 0);
    const D3DXVECTOR3 v2(1, 1, 1);
    D3DXVECTOR3 out;
    EXPECT_EQ(D3DXPlaneIntersectLine(&out, &zIs2, &v1, &v2), &out);
    // The hit at z = 2 lies beyond v2 at z = 1, so the segment's ends must not clip it.
    EXPECT_TRUE(Near(out, D3DXVECTOR3(1, 1, 2)));

    const D3DXVECTOR3 slantedEnd(3, 1, 4);
    D3DXPlaneIntersectLine(&out, &zIs2, &v1, &slantedEnd);
    EXPECT_TRUE(Near(out, D3DXVECTOR3(2, 1, 2)));
}

TEST(D3DXPlane, IntersectLineParallelToThePlaneIsNull)
{
    const D3DXPLANE zIs2(0, 0, 1, -2);
    const D3DXVECTOR3 v1(1, 1, 0);
    const D3DXVECTOR3 v2(5, -1, 0);
    D3DXVECTOR3 out(7, 7, 7);
    EXPECT_EQ(D3DXPlaneIntersectLine(&out, &zIs2, &v1, &v2), nullptr);
    // A failed call must leave the caller's vector as it was.
    EXPECT_EQ(out, D3DXVECTOR3(7, 7, 7));
    // Equal end points give a zero direction, which counts as parallel.
    EXPECT_EQ(D3DXPlaneIntersectLine(&out, &zIs2, &v1, &v1), nullptr);
}
