/*
 * Checks an axis-aligned box that stores its minimum and maximum along with a derived centre and
 * half extents. Boxes are built from corners, from other boxes or from oriented boxes, then grown
 * by merging or by their shadow, and finally queried with points, spheres and segments. Not every
 * operation refreshes the derived pair, so several tests check it separately from the bounds. The
 * shadow tests also depend on a global matrix.
 */
#include "core/PAABox.h"
#include "core/POrientedBox.h"
#include "tests/support/D3DXExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// The empty box is inside out, with the minimum far above the maximum. Growing it by a box with
// coordinates within a million therefore yields exactly that box, with no special case for the
// first one.
const D3DXVECTOR3 kEmptyMin(1000000, 1000000, 1000000);
const D3DXVECTOR3 kEmptyMax(-1000000, -1000000, -1000000);

// The box from -1 to 1 on every axis.
CPAABox UnitBox()
{
    return CPAABox({-1, -1, -1}, {1, 1, 1});
}

// Update comes last because the world bounds have to reflect the matrix that was just set.
CPOrientedBox UpdatedBox(const D3DXVECTOR3& centre, const D3DXVECTOR3& halfExtents,
                         const D3DXMATRIX& world)
{
    CPOrientedBox box(centre, halfExtents);
    box.SetWorldMatrix(world);
    box.Update();
    return box;
}

D3DXMATRIX Translation(float x, float y, float z)
{
    D3DXMATRIX m;
    // The D3DX call returns the address of the local matrix, so it is dereferenced here to return
    // a copy.
    return *D3DXMatrixTranslation(&m, x, y, z);
}

// The shadow matrix is global and would affect later tests. Restoring the identity also lets the
// test of its initial value pass in whatever order the tests run.
class ShadowMatrixTest : public testing::Test
{
protected:
    void TearDown() override { D3DXMatrixIdentity(&g_ShadowMatrix); }
};
} // namespace

TEST(PAABox, DefaultIsTheEmptyBoxWithZeroCentreAndHalfExtents)
{
    const CPAABox box;
    EXPECT_EQ(box.minimum, kEmptyMin);
    EXPECT_EQ(box.maximum, kEmptyMax);
    EXPECT_EQ(box.centre, D3DXVECTOR3());
    // The half extents aren't worked out from the empty bounds, which would give -1000000 on each
    // axis.
    EXPECT_EQ(box.halfExtents, D3DXVECTOR3());
}

TEST(PAABox, ConstructionFromMinimumAndMaximumSetsCentreAndHalfExtents)
{
    const CPAABox box({0, -2, 4}, {2, 2, 5});
    // On z, for example, the centre is (4 + 5) / 2 = 4.5 and the half extent is (5 - 4) / 2 = 0.5.
    EXPECT_EQ(box.centre, D3DXVECTOR3(1, 0, 4.5f));
    EXPECT_EQ(box.halfExtents, D3DXVECTOR3(1, 2, 0.5f));
}

TEST(PAABox, MergeAndIncludeGrowPerComponent)
{
    struct Case
    {
        const char* name;
        CPAABox first, second;
        D3DXVECTOR3 minimum, maximum, centre, halfExtents;
    };
    // In the first case x runs from 0 to 1 and from -1 to 0.5, so the result is -1 to 1 with
    // centre 0 and half extent 1. In the last case the inverted bounds are replaced completely.
    const Case cases[] = {
        {"overlapping",
         CPAABox({0, 0, 0}, {1, 1, 1}),
         CPAABox({-1, 0.5f, 0.5f}, {0.5f, 2, 0.8f}),
         {-1, 0, 0},
         {1, 2, 1},
         {0, 1, 0.5f},
         {1, 1, 0.5f}},
        {"inside",
         UnitBox(),
         CPAABox({0, 0, 0}, {0.5f, 0.5f, 0.5f}),
         {-1, -1, -1},
         {1, 1, 1},
         {0, 0, 0},
         {1, 1, 1}},
        {"into the empty box",
         CPAABox(),
         CPAABox({2, 3, 4}, {4, 5, 6}),
         {2, 3, 4},
         {4, 5, 6},
         {3, 4, 5},
         {1, 1, 1}},
    };
    for (const Case& c : cases)
    {
        CPAABox merged = c.first;
        merged.Merge(c.second);
        // Include starts from its own copy of the first box, since it must give the same result as
        // Merge and not build on it.
        CPAABox included = c.first;
        included.Include(c.second);
        for (const CPAABox* box : {&merged, &included})
        {
            EXPECT_EQ(box->minimum, c.minimum) << c.name;
            EXPECT_EQ(box->maximum, c.maximum) << c.name;
            EXPECT_EQ(box->centre, c.centre) << c.name;
            EXPECT_EQ(box->halfExtents, c.halfExtents) << c.name;
        }
    }
}

TEST(PAABox, FromOrientedBoxUsesItsWorldMinimumAndMaximum)
{
    D3DXMATRIX rotation;
    D3DXMatrixRotationZ(&rotation, D3DX_PI / 2);
    // Row vectors apply the left matrix first, so the box turns before it moves. The quarter turn
    // takes (x, y) to (-y, x): the centre (1, 2, 3) becomes (-2, 1, 3) and then (8, 1, 3), while
    // the half extents 1 and 2 trade places. Subtracting and adding (2, 1, 3) gives the expected
    // corners.
    const CPOrientedBox oriented =
        UpdatedBox({1, 2, 3}, {1, 2, 3}, rotation * Translation(10, 0, 0));
    CPAABox box;
    box.FromOrientedBox(oriented);
    EXPECT_TRUE(Near(box.minimum, D3DXVECTOR3(6, 0, 0)));
    EXPECT_TRUE(Near(box.maximum, D3DXVECTOR3(10, 2, 6)));
    EXPECT_TRUE(Near(box.centre, D3DXVECTOR3(8, 1, 3)));
    EXPECT_TRUE(Near(box.halfExtents, D3DXVECTOR3(2, 1, 3)));
}

TEST(PAABox, FromOrientedBoxesCoversEveryBox)
{
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    const std::vector<CPOrientedBox> boxes = {
        UpdatedBox({0, 0, 0}, {1, 1, 1}, identity),
        UpdatedBox({0, 0, 0}, {1, 1, 1}, Translation(3, 0, -2)),
        UpdatedBox({0, 0, 0}, {0.5f, 4, 0.5f}, identity),
    };
    CPAABox box;
    box.FromOrientedBoxes(boxes);
    // The second box sets x up to 4 and z down to -3, and the third sets y to -4 and 4, so no
    // single box accounts for the result.
    EXPECT_EQ(box.minimum, D3DXVECTOR3(-1, -4, -3));
    EXPECT_EQ(box.maximum, D3DXVECTOR3(4, 4, 1));
    EXPECT_EQ(box.centre, D3DXVECTOR3(1.5f, 0, -1));
    EXPECT_EQ(box.halfExtents, D3DXVECTOR3(2.5f, 4, 2));

    // A second call on the same box must start afresh, otherwise the bounds of the two omitted
    // boxes would remain.
    box.FromOrientedBoxes(std::vector<CPOrientedBox>(boxes.begin(), boxes.begin() + 1));
    EXPECT_EQ(box.minimum, D3DXVECTOR3(-1, -1, -1));
    EXPECT_EQ(box.maximum, D3DXVECTOR3(1, 1, 1));
    EXPECT_EQ(box.centre, D3DXVECTOR3(0, 0, 0));
}

TEST(PAABox, FromNoOrientedBoxesGivesTheEmptyBoundsAndKeepsCentreAndHalfExtents)
{
    CPAABox box({0, 0, 0}, {2, 4, 6});
    // With an empty list the bounds are reset but the derived pair isn't touched, so it still
    // describes the former box from 0 to (2, 4, 6).
    box.FromOrientedBoxes({});
    EXPECT_EQ(box.minimum, kEmptyMin);
    EXPECT_EQ(box.maximum, kEmptyMax);
    EXPECT_EQ(box.centre, D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(box.halfExtents, D3DXVECTOR3(1, 2, 3));
}

TEST_F(ShadowMatrixTest, ShadowMatrixStartsAsIdentityAndThenAddsNothing)
{
    EXPECT_TRUE(D3DXMatrixIsIdentity(&g_ShadowMatrix));
    CPAABox box({1, 1, 1}, {2, 2, 3});
    // Under the identity the shadow of the box is the box itself, so the union of the two is
    // unchanged.
    box.AddShadow();
    EXPECT_EQ(box.minimum, D3DXVECTOR3(1, 1, 1));
    EXPECT_EQ(box.maximum, D3DXVECTOR3(2, 2, 3));
}

TEST_F(ShadowMatrixTest, AddShadowGrowsMinimumAndMaximumOnly)
{
    struct Case
    {
        const char* name;
        D3DXVECTOR4 light;
        D3DXVECTOR3 minimum, maximum;
    };
    // A light with w = 0 is a direction. The shadow on z = 0 of a point under the slanted light
    // lies at (x - z, y, 0). With x from 1 to 2 and z from 1 to 3, shadow x runs from 1 - 3 = -2
    // to 2 - 1 = 1, so the minimum x drops to -2 and the maximum stays 2.
    const Case cases[] = {
        {"light from above", {0, 0, 1, 0}, {1, 1, 0}, {2, 2, 3}},
        {"slanted light", {1, 0, 1, 0}, {-2, 1, 0}, {2, 2, 3}},
    };
    const D3DXPLANE ground(0, 0, 1, 0);
    for (const Case& c : cases)
    {
        D3DXMatrixShadow(&g_ShadowMatrix, &c.light, &ground);
        CPAABox box({1, 1, 1}, {2, 2, 3});
        box.AddShadow();
        EXPECT_TRUE(Near(box.minimum, c.minimum)) << c.name;
        EXPECT_TRUE(Near(box.maximum, c.maximum)) << c.name;
        // Centre and half extents still describe the box without its shadow, here (1 + 3) / 2 = 2
        // on z.
        EXPECT_EQ(box.centre, D3DXVECTOR3(1.5f, 1.5f, 2)) << c.name;
        EXPECT_EQ(box.halfExtents, D3DXVECTOR3(0.5f, 0.5f, 1)) << c.name;
    }
}

// Points on a face, edge or corner count as outside. The empty box contains nothing, as no
// coordinate lies above its minimum and below its maximum.
TEST(PAABox, ContainsIsStrict)
{
    struct Case
    {
        D3DXVECTOR3 point;
        bool inside;
    };
    const Case cases[] = {
        {{0, 0, 0}, true},  {{0.99f, -0.99f, 0.5f}, true}, {{1, 0, 0}, false},  {{0, -1, 0}, false},
        {{1, 1, 1}, false}, {{0, 0, 1.01f}, false},        {{-2, 0, 0}, false},
    };
    const CPAABox box = UnitBox();
    for (const Case& c : cases)
        EXPECT_EQ(box.Contains(c.point), c.inside)
            << c.point.x << ", " << c.point.y << ", " << c.point.z;
    EXPECT_FALSE(CPAABox().Contains({0, 0, 0}));
}

TEST(PAABox, IntersectsSphereCountsTouching)
{
    struct Case
    {
        D3DXVECTOR3 centre;
        float radius;
        bool hit;
    };
    // What counts is the distance to the nearest point of the box. From (2, 2, 2) that is the
    // corner (1, 1, 1), at the square root of 3, about 1.732, so a radius of 1.7 falls short.
    const Case cases[] = {
        {{0, 0, 0}, 0.0f, true},            // centre inside
        {{3, 0, 0}, 2.0f, true},            // touches the +x face
        {{3, 0, 0}, 1.99f, false},          // just short of it
        {{0.5f, -4, 0}, 3.0f, true},        // touches the -y face
        {{2, 2, 2}, std::sqrt(3.0f), true}, // reaches the corner
        {{2, 2, 2}, 1.7f, false},           // short of the corner
        {{1, 1, 1}, 0.0f, true},            // centre on the corner
    };
    const CPAABox box = UnitBox();
    for (const Case& c : cases)
        EXPECT_EQ(box.IntersectsSphere(c.centre, c.radius), c.hit)
            << c.centre.x << ", " << c.centre.y << ", " << c.centre.z << " r " << c.radius;
}

TEST(PAABox, IntersectsSegment)
{
    // Used for both components, this gives the diagonal direction length 1, so the segment lengths
    // are true distances.
    const float diagonal = std::sqrt(0.5f);
    struct Case
    {
        const char* name;
        D3DXVECTOR3 origin, direction;
        float length;
        bool hit;
    };
    // Touching counts: from x = -5 a length of 4 ends on the face at -1, while 3 ends at -2 and
    // misses. The diagonals run along x + y = 2.6 and x + y = 1.9, and the corner has x + y = 2,
    // so only the second cuts it. The first still overlaps the box in its range on each axis, so
    // comparing those ranges alone would report a hit.
    const Case cases[] = {
        {"through from outside", {-5, 0, 0}, {1, 0, 0}, 10, true},
        {"ends short of the box", {-5, 0, 0}, {1, 0, 0}, 3, false},
        {"ends on the face", {-5, 0, 0}, {1, 0, 0}, 4, true},
        {"ends inside", {0, -5, 0.5f}, {0, 1, 0}, 5, true},
        {"starts inside", {0, 0, 0}, {0, 1, 0}, 0.5f, true},
        {"starts inside and leaves", {0.5f, 0.5f, 0.5f}, {0, 0, -1}, 20, true},
        {"passes beside", {-5, 2, 0}, {1, 0, 0}, 10, false},
        {"points away", {2, 0, 0}, {1, 0, 0}, 5, false},
        {"passes the corner diagonally",
         {0, 2.6f, 0},
         {diagonal, -diagonal, 0},
         2.6f * 2 * diagonal,
         false},
        {"cuts the corner diagonally",
         {0, 1.9f, 0},
         {diagonal, -diagonal, 0},
         1.9f * 2 * diagonal,
         true},
    };
    const CPAABox box = UnitBox();
    for (const Case& c : cases)
        EXPECT_EQ(box.IntersectsSegment(c.origin, c.direction, c.length), c.hit) << c.name;
}
