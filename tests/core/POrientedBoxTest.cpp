/*
 * Checks a box whose Update moves its corners through the world matrix and renews the face planes
 * and the axis-aligned bounds, and the ray test that uses them. The order matters: set the matrix,
 * call Update, then read results or cast rays. UnitBox does this for the ray tests, and CastRay
 * gathers the hit flag, length and plane. Face numbers run -z, +x, +y, -x, -y, +z and link the
 * plane tests to the ray tests.
 */
#include "core/POrientedBox.h"
#include "tests/support/D3DXExpect.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
D3DXMATRIX Translation(float x, float y, float z)
{
    D3DXMATRIX m;
    // The D3DX call returns the address of m, so the dereference copies the matrix out before the
    // local ends.
    return *D3DXMatrixTranslation(&m, x, y, z);
}

D3DXMATRIX RotationZ(float angle)
{
    D3DXMATRIX m;
    return *D3DXMatrixRotationZ(&m, angle);
}

// The box from -1 to 1 on every axis, updated.
CPOrientedBox UnitBox(const D3DXMATRIX& world = Translation(0, 0, 0))
{
    CPOrientedBox box({0, 0, 0}, {1, 1, 1});
    box.SetWorldMatrix(world);
    // Must come after SetWorldMatrix, or the corners and planes would still belong to the identity
    // matrix.
    box.Update();
    return box;
}

struct RayResult
{
    bool hit;
    // Goes in as the furthest distance to search and comes out as the distance to the hit.
    float length;
    D3DXPLANE plane;
};

RayResult CastRay(const CPOrientedBox& box, const D3DXVECTOR3& origin, const D3DXVECTOR3& direction,
                  float length)
{
    // No face of the test boxes has the plane (9, 9, 9, 9), so finding it afterwards means the
    // call wrote no plane.
    RayResult result{false, length, D3DXPLANE(9, 9, 9, 9)};
    result.hit = box.IntersectRay(origin, direction, result.length, result.plane);
    return result;
}
} // namespace

TEST(POrientedBox, ConstructionSetsBoundsAndIdentityMatricesOnly)
{
    const CPOrientedBox box({1, 2, 3}, {0.5f, 1, 2});
    EXPECT_EQ(box.GetCentre(), D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(box.GetHalfExtents(), D3DXVECTOR3(0.5f, 1, 2));
    // The bounds are ready without Update, as centre minus and plus half extents: on z, 3 - 2 = 1
    // and 3 + 2 = 5.
    EXPECT_EQ(box.GetMin(), D3DXVECTOR3(0.5f, 1, 1));
    EXPECT_EQ(box.GetMax(), D3DXVECTOR3(1.5f, 3, 5));
    EXPECT_TRUE(D3DXMatrixIsIdentity(&box.GetWorldMatrix()));
    EXPECT_TRUE(D3DXMatrixIsIdentity(&box.GetLocalMatrix()));
    for (const D3DXVECTOR3& corner : box.GetCorners())
        EXPECT_EQ(corner, D3DXVECTOR3());
    for (const D3DXPLANE& plane : box.GetPlanes())
        EXPECT_EQ(plane, D3DXPLANE());

    const CPOrientedBox empty;
    EXPECT_EQ(empty.GetCentre(), D3DXVECTOR3());
    EXPECT_EQ(empty.GetHalfExtents(), D3DXVECTOR3());
}

TEST(POrientedBox, AnUpdatedBoxThatWasNeverPlacedIsNeverHit)
{
    // Update is not called, so corners and planes are still zero. The ray points straight at the
    // centre and still finds no face.
    const CPOrientedBox box({0, 0, 0}, {1, 1, 1});
    const RayResult result = CastRay(box, {-5, 0, 0}, {1, 0, 0}, 100);
    EXPECT_FALSE(result.hit);
    EXPECT_EQ(result.length, 100.0f);
}

TEST(POrientedBox, UpdateRaisesThinHalfExtents)
{
    // Half extents below 0.001 are raised to it, negative ones included. A flat box would have
    // faces without area, and their edges would give no normal.
    CPOrientedBox box({0, 0, 0}, {0, 2, -1});
    box.Update();
    EXPECT_EQ(box.GetHalfExtents(), D3DXVECTOR3(0.001f, 2, 0.001f));
    EXPECT_EQ(box.GetMax(), D3DXVECTOR3(0.001f, 2, 0.001f));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN compares false with everything, so the lower limit has to catch it as well. 0.0011 is
    // just above the limit and stays.
    CPOrientedBox notANumber({0, 0, 0}, {nan, 0.001f, 0.0011f});
    notANumber.Update();
    EXPECT_EQ(notANumber.GetHalfExtents(), D3DXVECTOR3(0.001f, 0.001f, 0.0011f));
}

TEST(POrientedBox, CornersAreNumberedBySignsOfXYZ)
{
    CPOrientedBox box({0, 0, 0}, {1, 2, 3});
    box.Update();
    // Corners 0 to 3 go round the -z side and 4 to 7 repeat the same walk at +z. The index is not
    // a set of sign bits: 2 is (+x, +y) and 3 is (-x, +y).
    const D3DXVECTOR3 expected[8] = {
        {-1, -2, -3}, {1, -2, -3}, {1, 2, -3}, {-1, 2, -3},
        {-1, -2, 3},  {1, -2, 3},  {1, 2, 3},  {-1, 2, 3},
    };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(box.GetCorners()[i], expected[i]) << i;
    EXPECT_EQ(box.GetMin(), D3DXVECTOR3(-1, -2, -3));
    EXPECT_EQ(box.GetMax(), D3DXVECTOR3(1, 2, 3));
}

TEST(POrientedBox, PlanesFollowTheFaceOrderWithUnnormalisedOutwardNormals)
{
    CPOrientedBox box({0, 0, 0}, {1, 2, 3});
    box.Update();
    // A normal is as long as its face's area: the -z face measures 2 by 4, hence 8, and its last
    // term is -8 * 3 = -24. Dividing by the normal's length is needed before a plane value can be
    // read as a distance.
    const D3DXPLANE expected[6] = {
        {0, 0, -8, -24},  {24, 0, 0, -24},  {0, 12, 0, -24},
        {-24, 0, 0, -24}, {0, -12, 0, -24}, {0, 0, 8, -24},
    };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(box.GetPlanes()[i], expected[i]) << i;
}

TEST(POrientedBox, UpdatePlacesTheBoxThroughTheWorldMatrix)
{
    CPOrientedBox box({0, 0, 0}, {1, 2, 3});
    // D3DX matrices apply from left to right, so the box turns first and moves second. Corner 1 at
    // (1, -2, -3) turns to (2, 1, -3) and moves to (12, 1, -3).
    box.SetWorldMatrix(RotationZ(D3DX_PI / 2) * Translation(10, 0, 0));
    box.Update();
    EXPECT_TRUE(Near(box.GetCorners()[1], D3DXVECTOR3(12, 1, -3)));
    EXPECT_TRUE(Near(box.GetCorners()[7], D3DXVECTOR3(8, -1, 3)));
    EXPECT_TRUE(Near(box.GetMin(), D3DXVECTOR3(8, -1, -3)));
    EXPECT_TRUE(Near(box.GetMax(), D3DXVECTOR3(12, 1, 3)));

    const D3DXVECTOR3 centre(10, 0, 0);
    const D3DXVECTOR3 beyondPlusX(13, 0, 0); // the rotated -y face
    // Points inside give a negative value on every plane. The box now spans x from 8 to 12, so x =
    // 13 lies outside face 4 alone.
    for (int i = 0; i < 6; ++i)
    {
        const D3DXPLANE& plane = box.GetPlanes()[i];
        EXPECT_LT(D3DXPlaneDotCoord(&plane, &centre), 0.0f) << i;
        EXPECT_EQ(D3DXPlaneDotCoord(&plane, &beyondPlusX) > 0.0f, i == 4) << i;
    }
}

TEST(POrientedBox, TheLocalMatrixIsKeptForTheOwnerAndNotAppliedByUpdate)
{
    const D3DXMATRIX local = Translation(0, 0, 1);
    const D3DXMATRIX ownerWorld = RotationZ(D3DX_PI / 2);
    CPOrientedBox box({1, 0, 0}, {1, 1, 1});
    box.SetLocalMatrix(local);
    box.Update();
    // The local shift of 1 along z does not show: z still starts at -1.
    EXPECT_EQ(box.GetMin(), D3DXVECTOR3(0, -1, -1));
    EXPECT_EQ(box.GetLocalMatrix(), local);

    // The owner combines the matrices itself, local first. The centre goes from (1, 0, 0) to (1,
    // 0, 1) and then turns to (0, 1, 1).
    box.SetWorldMatrix(box.GetLocalMatrix() * ownerWorld);
    box.Update();
    EXPECT_TRUE(Near(box.GetMin(), D3DXVECTOR3(-1, 0, 0)));
    EXPECT_TRUE(Near(box.GetMax(), D3DXVECTOR3(1, 2, 2)));
}

TEST(POrientedBox, RayFromOutsideReportsTheNearerFace)
{
    const CPOrientedBox box = UnitBox();
    struct Case
    {
        const char* name;
        D3DXVECTOR3 origin, direction;
        int face;
        float distance;
    };
    // In the slanted case the ray falls from z = 4 to z = 1 in 3 / 0.8 = 3.75, where x is -0.75
    // and so on the +z face. It passes x = -1 earlier, at z of about 1.33, which is above the -x
    // face.
    const Case cases[] = {
        {"along +x into -x", {-5, 0.5f, 0.2f}, {1, 0, 0}, 3, 4},
        {"along -x into +x", {5, -0.5f, 0.9f}, {-1, 0, 0}, 1, 4},
        {"along -z into +z", {0.3f, -0.4f, 10}, {0, 0, -1}, 5, 9},
        {"along +z into -z", {0.3f, -0.4f, -2}, {0, 0, 1}, 0, 1},
        {"along -y into +y", {0, 3, 0}, {0, -1, 0}, 2, 2},
        {"along +y into -y", {0.1f, -3, 0.1f}, {0, 1, 0}, 4, 2},
        {"slanted", {-3, 0, 4}, {0.6f, 0, -0.8f}, 5, 3.75f},
    };
    for (const Case& c : cases)
    {
        const RayResult result = CastRay(box, c.origin, c.direction, 100);
        EXPECT_TRUE(result.hit) << c.name;
        EXPECT_FLOAT_EQ(result.length, c.distance) << c.name;
        EXPECT_EQ(result.plane, box.GetPlanes()[c.face]) << c.name;
    }
}

TEST(POrientedBox, RayShorterThanTheHitLeavesLengthAndPlane)
{
    const CPOrientedBox box = UnitBox();
    // The -x face is 4 away, just past the allowed 3.9.
    const RayResult result = CastRay(box, {-5, 0.5f, 0.2f}, {1, 0, 0}, 3.9f);
    EXPECT_FALSE(result.hit);
    EXPECT_EQ(result.length, 3.9f);
    EXPECT_EQ(result.plane, D3DXPLANE(9, 9, 9, 9));
}

TEST(POrientedBox, RayThatMissesReportsNoHit)
{
    const CPOrientedBox box = UnitBox();
    // The rays pass above the box, point away from it and run alongside it.
    EXPECT_FALSE(CastRay(box, {-5, 2, 0}, {1, 0, 0}, 100).hit);
    EXPECT_FALSE(CastRay(box, {-5, 0, 0}, {-1, 0, 0}, 100).hit);
    EXPECT_FALSE(CastRay(box, {-5, 0, 0}, {0, 1, 0}, 100).hit);
}

TEST(POrientedBox, RayFromInsideAnUnmirroredBoxReportsNoHit)
{
    const CPOrientedBox box = UnitBox(Translation(4, 5, 6));
    for (const D3DXVECTOR3& direction :
         {D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(0, -1, 0), D3DXVECTOR3(0.6f, 0, 0.8f)})
    {
        // From inside, the faces are met from behind and do not count.
        const RayResult result = CastRay(box, {4, 5, 6}, direction, 100);
        EXPECT_FALSE(result.hit);
        EXPECT_EQ(result.length, 100.0f);
    }
}

TEST(POrientedBox, RayFromInsideAMirroredBoxIsAHitAtLengthZero)
{
    D3DXMATRIX mirror;
    // Mirroring one axis reverses the winding of the corners, so normals worked out from them
    // point inwards. The start point then counts as a hit at length 0 and the plane is not
    // written, so a caller cannot rely on the plane after such a hit.
    D3DXMatrixScaling(&mirror, -1, 1, 1);
    const CPOrientedBox box = UnitBox(mirror);
    const RayResult result = CastRay(box, {0.2f, 0.1f, 0}, {1, 0, 0}, 100);
    EXPECT_TRUE(result.hit);
    EXPECT_EQ(result.length, 0.0f);
    EXPECT_EQ(result.plane, D3DXPLANE(9, 9, 9, 9));
}

TEST(POrientedBox, RayThroughAFaceBelowACornerOfTheProjectionHits)
{
    // Turned 30 degrees about z, the top face's corner 6 has an x between the
    // other corners' x; a vertical ray at exactly that x crosses the face.
    const CPOrientedBox box = UnitBox(RotationZ(D3DX_PI / 6));
    // This x is cos 30 - sin 30, about 0.37. A vertical line there passes exactly through a
    // corner, where a test that counts edge crossings could count one twice or miss it.
    const float cornerX = box.GetCorners()[6].x;
    const RayResult result = CastRay(box, {cornerX, 0.5f, 10}, {0, 0, -1}, 100);
    EXPECT_TRUE(result.hit);
    EXPECT_FLOAT_EQ(result.length, 9.0f);
    EXPECT_EQ(result.plane, box.GetPlanes()[5]);
}

TEST(POrientedBox, CopiesCarryEveryResult)
{
    const CPOrientedBox box = UnitBox(Translation(1, 2, 3));
    CPOrientedBox copy;
    // Results are copied as they stand; the copy needs no Update of its own.
    copy = box;
    EXPECT_EQ(copy.GetCorners(), box.GetCorners());
    EXPECT_EQ(copy.GetPlanes(), box.GetPlanes());
    EXPECT_EQ(copy.GetMin(), box.GetMin());
    EXPECT_EQ(copy.GetWorldMatrix(), box.GetWorldMatrix());
}
