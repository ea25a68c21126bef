/*
 * Checks the D3DX matrix, vector transform and projection functions against results worked out by
 * hand. Points are row vectors multiplied from the left, so translation sits in the fourth row and
 * the left matrix of a product acts first. The helpers build matrices by value and send points
 * through D3DXVec3TransformCoord, which lets most geometric tests state where a point lands
 * instead of listing elements. Results that floats hold exactly are compared with EXPECT_EQ, while
 * those that may round go through Near.
 */
#include "platform/d3dx/D3DX9Math.h"
#include "tests/support/D3DXExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
D3DXMATRIX Identity()
{
    D3DXMATRIX m;
    // The function returns the address of its output, so dereferencing it copies the matrix out
    // before the local goes away. The helpers below rely on the same thing.
    return *D3DXMatrixIdentity(&m);
}

D3DXMATRIX Translation(float x, float y, float z)
{
    D3DXMATRIX m;
    return *D3DXMatrixTranslation(&m, x, y, z);
}

D3DXMATRIX Scaling(float x, float y, float z)
{
    D3DXMATRIX m;
    return *D3DXMatrixScaling(&m, x, y, z);
}

// Treats v as (x, y, z, 1) and divides the result by its w, so projections and shadows can be
// checked as plain points.
D3DXVECTOR3 TransformCoord(const D3DXVECTOR3& v, const D3DXMATRIX& m)
{
    D3DXVECTOR3 out;
    return *D3DXVec3TransformCoord(&out, &v, &m);
}

// Each element differs from the others: zero-based row r and column c hold 4r + c + 1, so a
// swapped or misplaced element changes the result.
const D3DXMATRIX kCounting(1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f, 11.0f,
                           12.0f, 13.0f, 14.0f, 15.0f, 16.0f);

// The cosine of 30 degrees, used for the element-by-element rotation check.
const float kHalfSqrt3 = std::sqrt(3.0f) / 2.0f;
} // namespace

// Later tests depend on this, since they use a default-constructed matrix as the all-zero one.
TEST(D3DXMatrix, DefaultConstructedMatrixIsZero)
{
    const D3DXMATRIX m;
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(static_cast<const float*>(m)[i], 0.0f) << i;
}

TEST(D3DXMatrix, ElementNamesRowsAndColumnsNameTheSameFloats)
{
    // The underscore names count from one, while m[][] and operator() count from zero: _23,
    // m[1][2] and float number 1 * 4 + 2 = 6 are the same element.
    EXPECT_EQ(kCounting._11, 1.0f);
    EXPECT_EQ(kCounting._14, 4.0f);
    EXPECT_EQ(kCounting._23, 7.0f);
    EXPECT_EQ(kCounting._41, 13.0f);
    EXPECT_EQ(kCounting.m[1][2], 7.0f);
    EXPECT_EQ(kCounting(3, 0), 13.0f);
    EXPECT_EQ(static_cast<const float*>(kCounting)[6], 7.0f);

    D3DXMATRIX m;
    m(2, 1) = 5.0f;
    EXPECT_EQ(m._32, 5.0f);
    const float values[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    EXPECT_EQ(D3DXMATRIX(values), kCounting);
    // The size must be exactly sixteen floats, since the matrix is also read as a flat float
    // array.
    EXPECT_EQ(sizeof(D3DXMATRIX), 16 * sizeof(float));
}

TEST(D3DXMatrix, ElementOperators)
{
    const D3DXMATRIX twice = kCounting * 2.0f;
    EXPECT_EQ(twice._34, 24.0f);
    EXPECT_EQ(2.0f * kCounting, twice);
    EXPECT_EQ(twice / 2.0f, kCounting);
    EXPECT_EQ(kCounting + kCounting, twice);
    EXPECT_EQ(twice - kCounting, kCounting);
    EXPECT_EQ((-kCounting)._44, -16.0f);
    EXPECT_EQ(+kCounting, kCounting);
    EXPECT_TRUE(twice != kCounting);

    D3DXMATRIX m = kCounting;
    m += kCounting;
    EXPECT_EQ(m, twice);
    // This undoes the addition, and tripling then dividing by three undoes itself. The values stay
    // whole numbers of at most 48, so strict equality is expected at the end.
    m -= kCounting;
    m *= 3.0f;
    m /= 3.0f;
    EXPECT_EQ(m, kCounting);
}

TEST(D3DXMatrix, IdentityAndIsIdentity)
{
    const D3DXMATRIX identity = Identity();
    EXPECT_TRUE(D3DXMatrixIsIdentity(&identity));
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(identity(row, column), row == column ? 1.0f : 0.0f);

    // One element off by a ten-millionth is enough for a no: the identity check has no tolerance.
    D3DXMATRIX nearly = identity;
    nearly._42 = 1e-7f;
    EXPECT_FALSE(D3DXMatrixIsIdentity(&nearly));
    const D3DXMATRIX zero;
    EXPECT_FALSE(D3DXMatrixIsIdentity(&zero));
}

TEST(D3DXMatrix, MultiplyIsRowTimesColumn)
{
    // The mixer swaps the second and third columns and adds the fourth element to the first three.
    // Row (1, 2, 3, 4) becomes (1 + 4, 3 + 4, 2 + 4, 4) = (5, 7, 6, 4).
    const D3DXMATRIX mixer(1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 1, 1, 1);
    const D3DXMATRIX expected(5, 7, 6, 4, 13, 15, 14, 8, 21, 23, 22, 12, 29, 31, 30, 16);
    D3DXMATRIX out;
    EXPECT_EQ(D3DXMatrixMultiply(&out, &kCounting, &mixer), &out);
    EXPECT_EQ(out, expected);
    EXPECT_EQ(kCounting * mixer, expected);

    // The output may also be an input. Writing elements straight into it would spoil values that
    // later sums still need.
    D3DXMATRIX inPlace = kCounting;
    D3DXMatrixMultiply(&inPlace, &inPlace, &mixer);
    EXPECT_EQ(inPlace, expected);
    inPlace = kCounting;
    inPlace *= mixer;
    EXPECT_EQ(inPlace, expected);
}

TEST(D3DXMatrix, MultiplyAppliesTheFirstMatrixFirst)
{
    // The origin tells the orders apart: moved to (1, 2, 3) and then doubled it is (2, 4, 6), but
    // doubling it first leaves it at zero, so only the move counts.
    const D3DXMATRIX translateThenScale = Translation(1, 2, 3) * Scaling(2, 2, 2);
    const D3DXMATRIX scaleThenTranslate = Scaling(2, 2, 2) * Translation(1, 2, 3);
    const D3DXVECTOR3 origin;
    EXPECT_EQ(TransformCoord(origin, translateThenScale), D3DXVECTOR3(2, 4, 6));
    EXPECT_EQ(TransformCoord(origin, scaleThenTranslate), D3DXVECTOR3(1, 2, 3));
}

TEST(D3DXMatrix, Transpose)
{
    D3DXMATRIX out;
    EXPECT_EQ(D3DXMatrixTranspose(&out, &kCounting), &out);
    EXPECT_EQ(out, D3DXMATRIX(1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16));
    // Transposing onto itself must swap pairs rather than overwrite one of them; doing so a second
    // time brings the original back.
    D3DXMatrixTranspose(&out, &out);
    EXPECT_EQ(out, kCounting);
}

TEST(D3DXMatrix, InverseOfKnownMatrices)
{
    struct Case
    {
        const char* name;
        D3DXMATRIX m;
        D3DXMATRIX inverse;
        float determinant;
    };
    // In the axis swap the determinant is 2 * (0 * 0 - 3 * 1) = -6, so the sign is tested too. The
    // inverse's last row is the negated translation (5, 6, 7) put through the inverted upper 3 x 3
    // part, giving (-2.5, -7/3, -6).
    const Case cases[] = {
        {"identity", Identity(), Identity(), 1.0f},
        {"translation", Translation(1, 2, 3), Translation(-1, -2, -3), 1.0f},
        {"scaling", Scaling(2, 4, 8), Scaling(0.5f, 0.25f, 0.125f), 64.0f},
        {"axis swap with translation",
         {2, 0, 0, 0, 0, 0, 3, 0, 0, 1, 0, 0, 5, 6, 7, 1},
         {0.5f, 0, 0, 0, 0, 0, 1, 0, 0, 1.0f / 3.0f, 0, 0, -2.5f, -7.0f / 3.0f, -6, 1},
         -6.0f},
    };
    for (const Case& c : cases)
    {
        D3DXMATRIX out;
        float determinant = 0.0f;
        EXPECT_EQ(D3DXMatrixInverse(&out, &determinant, &c.m), &out) << c.name;
        EXPECT_TRUE(Near(out, c.inverse)) << c.name;
        EXPECT_FLOAT_EQ(determinant, c.determinant) << c.name;
        EXPECT_TRUE(Near(out * c.m, Identity())) << c.name;
    }
}

TEST(D3DXMatrix, InverseOfAGeneralMatrixGivesTheIdentityBothWays)
{
    const D3DXMATRIX m(2, 1, 0, 3, 1, 3, 2, 0, 0, 1, 4, 1, 1, 0, 2, 5);
    D3DXMATRIX inverse;
    // The determinant pointer is optional and may be null.
    ASSERT_NE(D3DXMatrixInverse(&inverse, nullptr, &m), nullptr);
    EXPECT_TRUE(Near(m * inverse, Identity()));
    EXPECT_TRUE(Near(inverse * m, Identity()));

    D3DXMATRIX inPlace = m;
    D3DXMatrixInverse(&inPlace, nullptr, &inPlace);
    // Strict equality holds because the in-place call must do the same arithmetic on the same
    // inputs, whatever it overwrites.
    EXPECT_EQ(inPlace, inverse);
}

TEST(D3DXMatrix, InverseOfASingularMatrixIsNullAndLeavesTheOutputAlone)
{
    // Three ways to be singular: two equal rows, a z axis scaled to nothing, and no non-zero
    // element at all.
    const D3DXMATRIX equalRows(1, 2, 3, 4, 1, 2, 3, 4, 0, 0, 1, 0, 0, 0, 0, 1);
    const D3DXMATRIX flat = Scaling(1, 1, 0);
    const D3DXMATRIX zero;
    for (const D3DXMATRIX* m : {&equalRows, &flat, &zero})
    {
        D3DXMATRIX out = kCounting;
        // Starting from 99 shows that the determinant is written even on failure, while the matrix
        // keeps its earlier contents.
        float determinant = 99.0f;
        EXPECT_EQ(D3DXMatrixInverse(&out, &determinant, m), nullptr);
        EXPECT_EQ(out, kCounting);
        EXPECT_EQ(determinant, 0.0f);
        EXPECT_EQ(D3DXMatrixInverse(&out, nullptr, m), nullptr);
    }
}

TEST(D3DXMatrix, TranslationAndScaling)
{
    const D3DXVECTOR3 p(1, -2, 3);
    EXPECT_EQ(TransformCoord(p, Translation(10, 20, 30)), D3DXVECTOR3(11, 18, 33));
    EXPECT_EQ(TransformCoord(p, Scaling(2, 3, -1)), D3DXVECTOR3(2, -6, -3));
    // The offsets belong in the fourth row. A zero in _14 rules out the transposed layout, where
    // the fourth column would hold them.
    const D3DXMATRIX t = Translation(10, 20, 30);
    EXPECT_EQ(t._41, 10.0f);
    EXPECT_EQ(t._43, 30.0f);
    EXPECT_EQ(t._14, 0.0f);
}

TEST(D3DXMatrix, AxisRotationsByNinetyDegrees)
{
    const float quarter = D3DX_PI / 2.0f;
    struct Case
    {
        D3DXMATRIX* (*rotation)(D3DXMATRIX*, float);
        D3DXVECTOR3 from, to;
    };
    // Each pair follows a positive quarter turn through two axes: about x, y goes to z and z goes
    // to -y. Near is needed because the float nearest to pi / 2 does not have a cosine of exactly
    // zero.
    const Case cases[] = {
        {D3DXMatrixRotationX, {0, 1, 0}, {0, 0, 1}}, {D3DXMatrixRotationX, {0, 0, 1}, {0, -1, 0}},
        {D3DXMatrixRotationY, {0, 0, 1}, {1, 0, 0}}, {D3DXMatrixRotationY, {1, 0, 0}, {0, 0, -1}},
        {D3DXMatrixRotationZ, {1, 0, 0}, {0, 1, 0}}, {D3DXMatrixRotationZ, {0, 1, 0}, {-1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        D3DXMATRIX m;
        EXPECT_EQ(c.rotation(&m, quarter), &m);
        EXPECT_TRUE(Near(TransformCoord(c.from, m), c.to));
    }
}

TEST(D3DXMatrix, RotationXByThirtyDegreesElementByElement)
{
    D3DXMATRIX m;
    D3DXMatrixRotationX(&m, D3DXToRadian(30.0f));
    // The second row is (0, cos, sin, 0) and the third (0, -sin, cos, 0); the sign of the sine
    // decides which way the rotation turns.
    const D3DXMATRIX expected(1, 0, 0, 0, 0, kHalfSqrt3, 0.5f, 0, 0, -0.5f, kHalfSqrt3, 0, 0, 0, 0,
                              1);
    EXPECT_TRUE(Near(m, expected));
}

TEST(D3DXMatrix, RotationAxisNormalisesTheAxis)
{
    D3DXMATRIX aboutZ;
    D3DXMatrixRotationZ(&aboutZ, 0.7f);
    // An axis of length 2 must give the same matrix as the unit axis; used as it stands, it would
    // distort the rotation.
    const D3DXVECTOR3 longZ(0, 0, 2);
    D3DXMATRIX m;
    EXPECT_EQ(D3DXMatrixRotationAxis(&m, &longZ, 0.7f), &m);
    EXPECT_TRUE(Near(m, aboutZ));

    // A third of a turn about (1, 1, 1) cycles the axes x -> y -> z -> x.
    const D3DXVECTOR3 diagonal(1, 1, 1);
    D3DXMatrixRotationAxis(&m, &diagonal, D3DXToRadian(120.0f));
    EXPECT_TRUE(Near(TransformCoord({1, 0, 0}, m), D3DXVECTOR3(0, 1, 0)));
    EXPECT_TRUE(Near(TransformCoord({0, 1, 0}, m), D3DXVECTOR3(0, 0, 1)));
    EXPECT_TRUE(Near(TransformCoord({0, 0, 1}, m), D3DXVECTOR3(1, 0, 0)));
}

TEST(D3DXMatrix, YawPitchRollRollsFirstThenPitchesThenYaws)
{
    const float quarter = D3DX_PI / 2.0f;
    struct Case
    {
        float yaw, pitch, roll;
        D3DXVECTOR3 from, to;
    };
    // The last two cases fix the order. With yaw and pitch, y pitches to z and then yaws to x;
    // yawing first would leave y alone and end at z. With pitch and roll, x rolls to y and then
    // pitches to z, while the reverse would stop at y.
    const Case cases[] = {
        {quarter, 0, 0, {1, 0, 0}, {0, 0, -1}},      {0, quarter, 0, {0, 1, 0}, {0, 0, 1}},
        {0, 0, quarter, {1, 0, 0}, {0, 1, 0}},       {quarter, quarter, 0, {0, 1, 0}, {1, 0, 0}},
        {0, quarter, quarter, {1, 0, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases)
    {
        D3DXMATRIX m;
        EXPECT_EQ(D3DXMatrixRotationYawPitchRoll(&m, c.yaw, c.pitch, c.roll), &m);
        EXPECT_TRUE(Near(TransformCoord(c.from, m), c.to));
    }
}

TEST(D3DXMatrix, LookAtLHMovesTheEyeToTheOriginLookingAlongZ)
{
    const D3DXVECTOR3 up(0, 1, 0);
    D3DXMATRIX view;

    // An eye at z = -5 that already looks along +z needs no rotation, so the view is just a move
    // by +5.
    const D3DXVECTOR3 eye(0, 0, -5);
    const D3DXVECTOR3 origin;
    EXPECT_EQ(D3DXMatrixLookAtLH(&view, &eye, &origin, &up), &view);
    EXPECT_TRUE(Near(view, Translation(0, 0, 5)));

    // Looking along +x: +x is ahead, +z is to the left.
    const D3DXVECTOR3 ahead(1, 0, 0);
    // The view's x axis is up cross ahead, (0, 1, 0) x (1, 0, 0) = (0, 0, -1), which is why a
    // point at z = 1 gets x = -1.
    D3DXMatrixLookAtLH(&view, &origin, &ahead, &up);
    EXPECT_TRUE(Near(TransformCoord({3, 0, 0}, view), D3DXVECTOR3(0, 0, 3)));
    EXPECT_TRUE(Near(TransformCoord({0, 0, 1}, view), D3DXVECTOR3(-1, 0, 0)));
    EXPECT_TRUE(Near(TransformCoord({0, 2, 0}, view), D3DXVECTOR3(0, 2, 0)));
}

TEST(D3DXMatrix, PerspectiveFovLHMapsNearAndFarToDepthZeroAndOne)
{
    D3DXMATRIX projection;
    EXPECT_EQ(D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 2.0f, 2.0f, 1.0f, 3.0f),
              &projection);
    // With a 90 degree field of view the y scale is 1, and the aspect of 2 halves x. Depth uses 3
    // / (3 - 1) = 1.5 and -1.5, while _34 copies z into w: at z = 3 this gives (4.5 - 1.5) / 3 =
    // 1.
    const D3DXMATRIX expected(0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.5f, 1, 0, 0, -1.5f, 0);
    EXPECT_TRUE(Near(projection, expected));
    EXPECT_TRUE(Near(TransformCoord({0, 0, 1}, projection), D3DXVECTOR3(0, 0, 0)));
    EXPECT_TRUE(Near(TransformCoord({0, 0, 3}, projection), D3DXVECTOR3(0, 0, 1)));
    EXPECT_TRUE(Near(TransformCoord({2, 1, 1}, projection), D3DXVECTOR3(1, 1, 0)));
}

TEST(D3DXMatrix, OrthographicProjections)
{
    D3DXMATRIX screen;
    // Bottom is 600 and top is 0, so y is flipped and pixel (0, 0) lands at the upper left, (-1,
    // 1). A y of 150 gives 1 - 2 * 150 / 600 = 0.5.
    EXPECT_EQ(D3DXMatrixOrthoOffCenterLH(&screen, 0, 800, 600, 0, 0, 1), &screen);
    EXPECT_TRUE(Near(TransformCoord({0, 0, 0}, screen), D3DXVECTOR3(-1, 1, 0)));
    EXPECT_TRUE(Near(TransformCoord({800, 600, 1}, screen), D3DXVECTOR3(1, -1, 1)));
    EXPECT_TRUE(Near(TransformCoord({400, 150, 0.5f}, screen), D3DXVECTOR3(0, 0.5f, 0.5f)));

    D3DXMATRIX centred;
    EXPECT_EQ(D3DXMatrixOrthoLH(&centred, 4, 2, 1, 5), &centred);
    // The scales are 2 / 4 and 2 / 2. Depth is (z - 1) / (5 - 1), which puts 0.25 and -0.25 in the
    // third column, and w stays 1.
    const D3DXMATRIX expected(0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.25f, 0, 0, 0, -0.25f, 1);
    EXPECT_TRUE(Near(centred, expected));
    EXPECT_TRUE(Near(TransformCoord({2, 1, 5}, centred), D3DXVECTOR3(1, 1, 1)));
}

TEST(D3DXMatrix, ShadowFlattensPointsOntoThePlaneAlongTheLight)
{
    struct Case
    {
        const char* name;
        D3DXVECTOR4 light;
        D3DXPLANE plane;
        D3DXVECTOR3 point, shadow;
    };
    // A light with w = 0 is a direction, and with w = 1 a position. The slanted light moves (0, 0,
    // 2) by -2 * (1, 0, 1) to (-2, 0, 0). From the point light at z = 10, a ray that has moved 1
    // in x by z = 5 has moved 2 by z = 0. The unnormalised plane 2z - 2 = 0 lies at z = 1.
    const Case cases[] = {
        {"light straight above", {0, 0, 1, 0}, {0, 0, 1, 0}, {3, 4, 5}, {3, 4, 0}},
        {"slanted light", {1, 0, 1, 0}, {0, 0, 1, 0}, {0, 0, 2}, {-2, 0, 0}},
        {"plane not normalised", {0, 0, 1, 0}, {0, 0, 2, -2}, {3, 4, 5}, {3, 4, 1}},
        {"point light", {0, 0, 10, 1}, {0, 0, 1, 0}, {1, 0, 5}, {2, 0, 0}},
        {"point on the plane", {1, 2, 3, 0}, {0, 0, -1, 0.5f}, {7, 8, 0.5f}, {7, 8, 0.5f}},
    };
    for (const Case& c : cases)
    {
        D3DXMATRIX shadow;
        EXPECT_EQ(D3DXMatrixShadow(&shadow, &c.light, &c.plane), &shadow);
        EXPECT_TRUE(Near(TransformCoord(c.point, shadow), c.shadow)) << c.name;
    }
}

TEST(D3DXMatrix, ShadowOfADirectionalLightKeepsWPositive)
{
    // The engine's light shines down (0, 0, -1) onto the plane -z + 0.5 = 0.
    const D3DXVECTOR4 light(0, 0, -1, 0);
    const D3DXPLANE plane(0, 0, -1, 0.5f);
    D3DXMATRIX shadow;
    D3DXMatrixShadow(&shadow, &light, &plane);
    // The elements are compared directly because dividing by w would hide a matrix negated as a
    // whole. Plane dot light is (-1) * (-1) = 1, which stays in _44, and _43 is -0.5 * -1 = 0.5,
    // the height of the plane.
    const D3DXMATRIX expected(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0.5f, 1);
    EXPECT_TRUE(Near(shadow, expected));
}

TEST(D3DXMatrix, TransformCoordDividesByW)
{
    D3DXMATRIX halving = Identity();
    halving._44 = 2.0f;
    EXPECT_EQ(TransformCoord({2, 4, 6}, halving), D3DXVECTOR3(1, 2, 3));

    // Here w is taken from x, so (4, 2, 8) is divided by 4. The divisor has to come from the point
    // as well as from _44.
    D3DXMATRIX wFromX = Identity();
    wFromX._14 = 1.0f;
    wFromX._44 = 0.0f;
    EXPECT_EQ(TransformCoord({4, 2, 8}, wFromX), D3DXVECTOR3(1, 0.5f, 2));
}

TEST(D3DXMatrix, TransformCoordWithWZeroReturnsThePointUndivided)
{
    // The fourth column is all zero, so w is 0 and dividing would give infinities. The translation
    // still counts: x is 1 * 2 + 1 = 3.
    D3DXMATRIX noW = Scaling(2, 3, 4);
    noW._44 = 0.0f;
    noW._41 = 1.0f;
    EXPECT_EQ(TransformCoord({1, 1, 1}, noW), D3DXVECTOR3(3, 3, 4));
}

TEST(D3DXMatrix, TransformNormalIgnoresTranslationAndW)
{
    // Scaling comes first, so the last row stays (10, 20, 30). Adding it by mistake would give
    // (12, 23, 26) instead of (2, 3, -4).
    D3DXMATRIX m = Scaling(2, 3, 4) * Translation(10, 20, 30);
    m._44 = 0.0f;
    const D3DXVECTOR3 v(1, 1, -1);
    D3DXVECTOR3 out;
    EXPECT_EQ(D3DXVec3TransformNormal(&out, &v, &m), &out);
    EXPECT_EQ(out, D3DXVECTOR3(2, 3, -4));
}

TEST(D3DXMatrix, TransformToFourComponentsKeepsW)
{
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 2.0f, 2.0f, 1.0f, 3.0f);
    // Depth is 3 * 1.5 - 1.5 = 3 and w is the original z, 3. A version that divided would return a
    // w of 1 and lose it.
    const D3DXVECTOR3 p(2, 1, 3);
    D3DXVECTOR4 out;
    EXPECT_EQ(D3DXVec3Transform(&out, &p, &projection), &out);
    EXPECT_TRUE(Near(out, D3DXVECTOR4(1, 1, 3, 3)));

    const D3DXMATRIX t = Translation(1, 2, 3);
    // With w = 0 the fourth row is multiplied away and the direction keeps its value; with w = 1
    // the translation is added once.
    const D3DXVECTOR4 direction(1, 2, 3, 0);
    const D3DXVECTOR4 point(1, 2, 3, 1);
    EXPECT_EQ(D3DXVec4Transform(&out, &direction, &t), &out);
    EXPECT_EQ(out, direction);
    EXPECT_EQ(*D3DXVec4Transform(&out, &point, &t), D3DXVECTOR4(2, 4, 6, 1));
    // Each output component needs all four original ones, so they must be read before the first
    // write. The first is 1 * 1 + 2 * 5 + 3 * 9 + 1 * 13 = 51.
    D3DXVECTOR4 inPlace = point;
    D3DXVec4Transform(&inPlace, &inPlace, &kCounting);
    EXPECT_EQ(inPlace, D3DXVECTOR4(51, 58, 65, 72));
}

TEST(D3DXMatrix, TransformCoordArrayWalksStridedRecords)
{
    // Both strides are the size in bytes of the whole record, so the walk steps over the two extra
    // floats, which must keep 7 and 8.
    struct Record
    {
        float position[3];
        float extra[2];
    };
    Record records[3] = {
        {{0, 0, 0}, {7, 8}},
        {{1, 2, 3}, {7, 8}},
        {{-1, 0, 2}, {7, 8}},
    };
    const D3DXMATRIX m = Scaling(2, 2, 2) * Translation(1, 0, 0);
    auto* positions = reinterpret_cast<D3DXVECTOR3*>(records);
    // The count is 2 although there are three records, so the last position must stay as it was.
    // Source and destination are the same memory.
    EXPECT_EQ(
        D3DXVec3TransformCoordArray(positions, sizeof(Record), positions, sizeof(Record), &m, 2),
        positions);
    const float expected[3][3] = {{1, 0, 0}, {3, 4, 6}, {-1, 0, 2}};
    for (int i = 0; i < 3; ++i)
    {
        // Comparing bytes is stricter than comparing floats, since a negative zero would not match
        // the expected zeros.
        EXPECT_EQ(std::memcmp(records[i].position, expected[i], sizeof(expected[i])), 0) << i;
        EXPECT_EQ(records[i].extra[0], 7.0f);
        EXPECT_EQ(records[i].extra[1], 8.0f);
    }
}
