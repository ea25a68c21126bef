/*
 * Checks quaternion arithmetic on hand-worked values, and checks rotations against the matrix
 * functions. The small helpers build expected quaternions from half angles and turn results into
 * matrices or rotated vectors, so a test can compare what a quaternion does as well as its four
 * components. Multiplication follows the row-vector order of the matrices: the left operand is
 * applied first. Since q and -q describe one rotation, the matrix round trip settles the sign
 * before comparing, while the other tests expect a definite sign.
 */
#include "platform/d3dx/D3DX9Math.h"
#include "tests/support/D3DXExpect.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Both the sine and the cosine of 45 degrees, the half angle of a quarter turn.
const float kHalfSqrt2 = std::sqrt(0.5f);

// A rotation about a coordinate axis as (axis sin(a/2), cos(a/2)).
D3DXQUATERNION AboutX(float angle)
{
    return {std::sin(angle / 2), 0, 0, std::cos(angle / 2)};
}
D3DXQUATERNION AboutY(float angle)
{
    return {0, std::sin(angle / 2), 0, std::cos(angle / 2)};
}
D3DXQUATERNION AboutZ(float angle)
{
    return {0, 0, std::sin(angle / 2), std::cos(angle / 2)};
}

D3DXMATRIX MatrixOf(const D3DXQUATERNION& q)
{
    D3DXMATRIX m;
    return *D3DXMatrixRotationQuaternion(&m, &q);
}

// Goes through the matrix, so the outcome also depends on D3DXMatrixRotationQuaternion being
// right.
D3DXVECTOR3 Rotated(const D3DXVECTOR3& v, const D3DXQUATERNION& q)
{
    const D3DXMATRIX m = MatrixOf(q);
    D3DXVECTOR3 out;
    return *D3DXVec3TransformCoord(&out, &v, &m);
}

const float kQuarter = D3DX_PI / 2.0f;
} // namespace

TEST(D3DXQuaternion, DefaultIsZeroAndIdentityIsW1)
{
    // A default quaternion is all zeros, which is not the identity rotation; that needs w = 1.
    EXPECT_EQ(D3DXQUATERNION(), D3DXQUATERNION(0, 0, 0, 0));
    D3DXQUATERNION q(1, 2, 3, 4);
    EXPECT_EQ(D3DXQuaternionIdentity(&q), &q);
    EXPECT_EQ(q, D3DXQUATERNION(0, 0, 0, 1));
    const D3DXMATRIX m = MatrixOf(q);
    EXPECT_TRUE(D3DXMatrixIsIdentity(&m));
}

TEST(D3DXQuaternion, ComponentOperators)
{
    const D3DXQUATERNION a(1, 2, 3, 4);
    const D3DXQUATERNION b(0.5f, -1, 0, 2);
    EXPECT_EQ(a + b, D3DXQUATERNION(1.5f, 1, 3, 6));
    EXPECT_EQ(a - b, D3DXQUATERNION(0.5f, 3, 3, 2));
    EXPECT_EQ(a * 2.0f, D3DXQUATERNION(2, 4, 6, 8));
    EXPECT_EQ(2.0f * a, a * 2.0f);
    EXPECT_EQ(a / 2.0f, D3DXQUATERNION(0.5f, 1, 1.5f, 2));
    EXPECT_EQ(-a, D3DXQUATERNION(-1, -2, -3, -4));
    D3DXQUATERNION c = a;
    c += b;
    c -= a;
    c *= 4.0f;
    c /= 2.0f;
    // Adding b and taking away a leaves b, and 4 / 2 doubles it: (0.5, -1, 0, 2) becomes (1, -2,
    // 0, 4).
    EXPECT_EQ(c, D3DXQUATERNION(1, -2, 0, 4));
    EXPECT_TRUE(c != a);
}

TEST(D3DXQuaternion, DotLengthAndNormalize)
{
    const D3DXQUATERNION q(1, 2, 2, 4);
    const D3DXQUATERNION r(1, -1, 0, 0.5f);
    EXPECT_FLOAT_EQ(D3DXQuaternionDot(&q, &r), 1.0f);
    // The square root of 1 + 4 + 4 + 16 is 5, so normalising below divides each component by 5.
    EXPECT_FLOAT_EQ(D3DXQuaternionLength(&q), 5.0f);
    D3DXQUATERNION out;
    EXPECT_EQ(D3DXQuaternionNormalize(&out, &q), &out);
    EXPECT_TRUE(Near(out, D3DXQUATERNION(0.2f, 0.4f, 0.4f, 0.8f)));
    const D3DXQUATERNION zero;
    // A zero length must not be divided by; the result stays zero instead of becoming NaN.
    EXPECT_EQ(*D3DXQuaternionNormalize(&out, &zero), zero);
}

TEST(D3DXQuaternion, ConjugateAndInverse)
{
    const D3DXQUATERNION q(1, 2, 2, 4);
    D3DXQUATERNION out;
    EXPECT_EQ(D3DXQuaternionConjugate(&out, &q), &out);
    EXPECT_EQ(out, D3DXQUATERNION(-1, -2, -2, 4));
    EXPECT_EQ(D3DXQuaternionInverse(&out, &q), &out);
    // The inverse is the conjugate divided by the squared length, here 25: -1 / 25 = -0.04 and 4 /
    // 25 = 0.16. For a quaternion that is not of unit length, the conjugate alone would not
    // multiply back to the identity.
    EXPECT_TRUE(Near(out, D3DXQUATERNION(-0.04f, -0.08f, -0.08f, 0.16f)));
    D3DXQUATERNION product;
    D3DXQuaternionMultiply(&product, &q, &out);
    EXPECT_TRUE(Near(product, D3DXQUATERNION(0, 0, 0, 1)));

    D3DXQUATERNION inPlace = q;
    // Output and input may be the same object, so the squared length has to be taken before any
    // component is overwritten.
    D3DXQuaternionInverse(&inPlace, &inPlace);
    EXPECT_EQ(inPlace, out);
}

TEST(D3DXQuaternion, InverseOfZeroIsZero)
{
    const D3DXQUATERNION zero;
    // Starts from ones so that a call which wrote nothing would fail the comparison.
    D3DXQUATERNION out(1, 1, 1, 1);
    D3DXQuaternionInverse(&out, &zero);
    EXPECT_EQ(out, zero);
}

TEST(D3DXQuaternion, MultiplyAppliesTheFirstRotationFirst)
{
    const D3DXQUATERNION x = AboutX(kQuarter);
    const D3DXQUATERNION y = AboutY(kQuarter);
    D3DXQUATERNION xThenY;
    EXPECT_EQ(D3DXQuaternionMultiply(&xThenY, &x, &y), &xThenY);
    // The sign of z tells the order apart: y followed by x would give +0.5 there.
    EXPECT_TRUE(Near(xThenY, D3DXQUATERNION(0.5f, 0.5f, -0.5f, 0.5f)));
    // (0, 1, 0) turns to (0, 0, 1) about x, then to (1, 0, 0) about y.
    EXPECT_TRUE(Near(Rotated({0, 1, 0}, xThenY), D3DXVECTOR3(1, 0, 0)));
    EXPECT_TRUE(Near(MatrixOf(xThenY), MatrixOf(x) * MatrixOf(y)));
    EXPECT_EQ(x * y, xThenY);

    D3DXQUATERNION inPlace = x;
    // The output is also the first operand, so a product that wrote x before computing y, z and w
    // would go wrong here.
    D3DXQuaternionMultiply(&inPlace, &inPlace, &y);
    EXPECT_EQ(inPlace, xThenY);
    inPlace = x;
    inPlace *= y;
    EXPECT_EQ(inPlace, xThenY);
}

TEST(D3DXQuaternion, RotationAxisNormalisesTheAxis)
{
    const D3DXVECTOR3 axis(0, 0, 3);
    D3DXQUATERNION q;
    EXPECT_EQ(D3DXQuaternionRotationAxis(&q, &axis, D3DXToRadian(60.0f)), &q);
    // The axis has length 3, but the result is that of a unit axis: sin 30 = 0.5 and cos 30 =
    // sqrt(3) / 2.
    EXPECT_TRUE(Near(q, D3DXQUATERNION(0, 0, 0.5f, std::sqrt(3.0f) / 2.0f)));

    const D3DXVECTOR3 slanted(1, -2, 0.5f);
    D3DXMATRIX expected;
    D3DXMatrixRotationAxis(&expected, &slanted, 1.3f);
    D3DXQuaternionRotationAxis(&q, &slanted, 1.3f);
    EXPECT_TRUE(Near(MatrixOf(q), expected));
}

TEST(D3DXQuaternion, RotationYawPitchRollMatchesTheMatrix)
{
    D3DXQUATERNION q;
    EXPECT_EQ(D3DXQuaternionRotationYawPitchRoll(&q, kQuarter, 0, 0), &q);
    EXPECT_TRUE(Near(q, D3DXQUATERNION(0, kHalfSqrt2, 0, kHalfSqrt2)));

    D3DXMATRIX expected;
    // Three different angles, one of them negative, so that a swapped axis, order or sign changes
    // the matrix.
    D3DXMatrixRotationYawPitchRoll(&expected, 0.3f, -0.7f, 1.1f);
    D3DXQuaternionRotationYawPitchRoll(&q, 0.3f, -0.7f, 1.1f);
    EXPECT_TRUE(Near(MatrixOf(q), expected));
}

TEST(D3DXQuaternion, MatrixRotationQuaternionMatchesTheAxisRotations)
{
    D3DXMATRIX expected;
    D3DXMATRIX m;
    const D3DXQUATERNION z = AboutZ(kQuarter);
    EXPECT_EQ(D3DXMatrixRotationQuaternion(&m, &z), &m);
    // The matrix functions return the address they were given, so `expected` is refilled by each
    // comparison.
    EXPECT_TRUE(Near(m, *D3DXMatrixRotationZ(&expected, kQuarter)));
    EXPECT_TRUE(Near(MatrixOf(AboutX(0.4f)), *D3DXMatrixRotationX(&expected, 0.4f)));
    EXPECT_TRUE(Near(MatrixOf(AboutY(-2.5f)), *D3DXMatrixRotationY(&expected, -2.5f)));
}

TEST(D3DXQuaternion, RotationMatrixCoversEveryBranch)
{
    struct Case
    {
        const char* name;
        D3DXQUATERNION q;
    };
    // For a unit quaternion the trace of the 3 x 3 part is 4w^2 - 1. The quarter turn gives 1, the
    // half turns have w = 0 and give -1, and the dominant cases come close to -1. Where w is near
    // zero it cannot serve as a divisor, so the largest diagonal element has to lead. The general
    // case has a trace of 0 with an all-zero diagonal.
    const Case cases[] = {
        {"positive trace", AboutX(kQuarter)}, {"half turn about x", {1, 0, 0, 0}},
        {"half turn about y", {0, 1, 0, 0}},  {"half turn about z", {0, 0, 1, 0}},
        {"x dominant", AboutX(3.0f)},         {"y dominant", AboutY(-3.0f)},
        {"z dominant", AboutZ(2.9f)},         {"general", {0.5f, -0.5f, 0.5f, 0.5f}},
    };
    for (const Case& c : cases)
    {
        const D3DXMATRIX m = MatrixOf(c.q);
        D3DXQUATERNION out;
        EXPECT_EQ(D3DXQuaternionRotationMatrix(&out, &m), &out);
        // q and -q are the same rotation.
        const D3DXQUATERNION expected = D3DXQuaternionDot(&out, &c.q) < 0 ? -c.q : c.q;
        EXPECT_TRUE(Near(out, expected)) << c.name;
    }
}

TEST(D3DXQuaternion, SlerpInterpolatesAlongTheArc)
{
    D3DXQUATERNION identity;
    D3DXQuaternionIdentity(&identity);
    const D3DXQUATERNION quarter = AboutZ(kQuarter);
    struct Case
    {
        float t;
        D3DXQUATERNION expected;
    };
    // The angle grows evenly with t, so t = 0.25 gives 22.5 of the 90 degrees. A normalised
    // straight blend would agree at 0.5 by symmetry, but not at 0.25.
    const Case cases[] = {
        {0.0f, identity},
        {1.0f, quarter},
        {0.5f, AboutZ(kQuarter / 2)},
        {0.25f, AboutZ(kQuarter / 4)},
    };
    for (const Case& c : cases)
    {
        D3DXQUATERNION out;
        EXPECT_EQ(D3DXQuaternionSlerp(&out, &identity, &quarter, c.t), &out);
        EXPECT_TRUE(Near(out, c.expected)) << "t = " << c.t;
    }
}

TEST(D3DXQuaternion, SlerpTakesTheShorterArc)
{
    D3DXQUATERNION identity;
    D3DXQuaternionIdentity(&identity);
    // Its dot product with the identity is negative, so one end must be negated first. Without
    // that, the halfway point would be a turn of 135 degrees the other way.
    const D3DXQUATERNION negatedQuarter = -AboutZ(kQuarter);
    D3DXQUATERNION out;
    D3DXQuaternionSlerp(&out, &identity, &negatedQuarter, 0.5f);
    EXPECT_TRUE(Near(out, AboutZ(kQuarter / 2)));
}

TEST(D3DXQuaternion, SlerpOfEqualOrOppositeQuaternionsIsTheFirst)
{
    const D3DXQUATERNION q = AboutY(1.0f);
    // Once the shorter arc has been chosen this is the same as q, so both cases have an angle of
    // zero, whose sine cannot be divided by.
    const D3DXQUATERNION opposite = -q;
    for (float t : {0.0f, 0.3f, 1.0f})
    {
        D3DXQUATERNION out;
        D3DXQuaternionSlerp(&out, &q, &q, t);
        EXPECT_TRUE(Near(out, q)) << "equal, t = " << t;
        D3DXQuaternionSlerp(&out, &q, &opposite, t);
        EXPECT_TRUE(Near(out, q)) << "opposite, t = " << t;
    }
}

TEST(D3DXQuaternion, DecomposeSplitsScaleRotationAndTranslation)
{
    D3DXMATRIX scale, rotation, translation;
    D3DXMatrixScaling(&scale, 2, 3, 4);
    D3DXMatrixRotationZ(&rotation, kQuarter);
    D3DXMatrixTranslation(&translation, 5, 6, 7);
    // Vectors are rows, so the leftmost matrix acts first: scale, then rotate, then move. Another
    // order would not split back into these three parts.
    const D3DXMATRIX m = scale * rotation * translation;

    D3DXVECTOR3 outScale, outTranslation;
    D3DXQUATERNION outRotation;
    EXPECT_EQ(D3DXMatrixDecompose(&outScale, &outRotation, &outTranslation, &m), S_OK);
    EXPECT_TRUE(Near(outScale, D3DXVECTOR3(2, 3, 4)));
    EXPECT_TRUE(Near(outRotation, AboutZ(kQuarter)));
    EXPECT_EQ(outTranslation, D3DXVECTOR3(5, 6, 7));
}

TEST(D3DXQuaternion, DecomposeRejectsAZeroScale)
{
    D3DXMATRIX m;
    D3DXMatrixScaling(&m, 0, 1, 1);
    m._42 = 3.0f;
    D3DXVECTOR3 outScale, outTranslation;
    D3DXQUATERNION outRotation(9, 9, 9, 9);
    EXPECT_EQ(D3DXMatrixDecompose(&outScale, &outRotation, &outTranslation, &m),
              D3DERR_INVALIDCALL);
    // Scale and translation are filled in even though the call fails. The rotation would need its
    // rows divided by the zero scale, so that output keeps its old value.
    EXPECT_EQ(outScale, D3DXVECTOR3(0, 1, 1));
    EXPECT_EQ(outTranslation, D3DXVECTOR3(0, 3, 0));
    EXPECT_EQ(outRotation, D3DXQUATERNION(9, 9, 9, 9));
}
