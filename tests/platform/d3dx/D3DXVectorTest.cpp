/*
 * Checks the D3DX vector types and the Vec2, Vec3 and Vec4 functions against results worked out by
 * hand. Inputs are mostly small integers and halves that floats hold exactly, so many results are
 * compared with ==. Where a root or a division may round, EXPECT_FLOAT_EQ or Near is used instead.
 * The tests also fix the calling rules: several functions are checked to return their output
 * pointer, an output may be the same object as an input, and a zero vector normalizes to zero.
 */
#include "platform/d3dx/D3DX9Math.h"
#include "tests/support/D3DXExpect.h"

#include <gtest/gtest.h>

TEST(D3DXVector, DefaultConstructedVectorsAreZero)
{
    EXPECT_EQ(D3DXVECTOR2(), D3DXVECTOR2(0.0f, 0.0f));
    EXPECT_EQ(D3DXVECTOR3(), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(D3DXVECTOR4(), D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f));
}

TEST(D3DXVector, ConstructorsAndFloatPointerShareTheComponentOrder)
{
    // Has four values for the shorter vectors too: each constructor must take just the leading
    // ones it needs.
    const float values[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    EXPECT_EQ(D3DXVECTOR2(values), D3DXVECTOR2(1.0f, 2.0f));
    EXPECT_EQ(D3DXVECTOR3(values), D3DXVECTOR3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(D3DXVECTOR4(values), D3DXVECTOR4(1.0f, 2.0f, 3.0f, 4.0f));
    EXPECT_EQ(D3DXVECTOR4(D3DXVECTOR3(1.0f, 2.0f, 3.0f), 4.0f), D3DXVECTOR4(values));

    D3DXVECTOR3 v(1.0f, 2.0f, 3.0f);
    // The conversion must give a pointer into the vector and not to a copy, as the write to index
    // 2 has to appear in v.z.
    float* components = v;
    components[2] = 7.0f;
    EXPECT_EQ(v.z, 7.0f);
    const D3DVECTOR base{5.0f, 6.0f, 7.0f};
    EXPECT_EQ(D3DXVECTOR3(base), D3DXVECTOR3(5.0f, 6.0f, 7.0f));
}

TEST(D3DXVector, ArithmeticOperatorsWorkPerComponent)
{
    const D3DXVECTOR3 a(1.0f, 2.0f, 3.0f);
    const D3DXVECTOR3 b(4.0f, -5.0f, 6.0f);
    EXPECT_EQ(a + b, D3DXVECTOR3(5.0f, -3.0f, 9.0f));
    EXPECT_EQ(a - b, D3DXVECTOR3(-3.0f, 7.0f, -3.0f));
    EXPECT_EQ(a * 2.0f, D3DXVECTOR3(2.0f, 4.0f, 6.0f));
    EXPECT_EQ(2.0f * a, D3DXVECTOR3(2.0f, 4.0f, 6.0f));
    EXPECT_EQ(a / 2.0f, D3DXVECTOR3(0.5f, 1.0f, 1.5f));
    EXPECT_EQ(-a, D3DXVECTOR3(-1.0f, -2.0f, -3.0f));
    EXPECT_EQ(+a, a);
    EXPECT_TRUE(a != b);
    EXPECT_FALSE(a != a);

    D3DXVECTOR3 c = a;
    c += b;
    EXPECT_EQ(c, D3DXVECTOR3(5.0f, -3.0f, 9.0f));
    c -= b;
    EXPECT_EQ(c, a);
    // Continues from c == a, so a * 4 / 8 is a / 2. Multiplying and dividing by powers of two is
    // exact here, which is why == can be used.
    c *= 4.0f;
    EXPECT_EQ(c, D3DXVECTOR3(4.0f, 8.0f, 12.0f));
    c /= 8.0f;
    EXPECT_EQ(c, D3DXVECTOR3(0.5f, 1.0f, 1.5f));

    D3DXVECTOR2 d(1.0f, 2.0f);
    d += D3DXVECTOR2(3.0f, 4.0f);
    d *= 0.5f;
    EXPECT_EQ(d, D3DXVECTOR2(2.0f, 3.0f));
    EXPECT_EQ(-d / 2.0f, D3DXVECTOR2(-1.0f, -1.5f));

    D3DXVECTOR4 e(1.0f, 2.0f, 3.0f, 4.0f);
    e -= D3DXVECTOR4(1.0f, 1.0f, 1.0f, 1.0f);
    e /= 2.0f;
    EXPECT_EQ(e, D3DXVECTOR4(0.0f, 0.5f, 1.0f, 1.5f));
    // e is (0, 0.5, 1, 1.5) by now, so 3e + e is 4e.
    EXPECT_EQ(3.0f * e + e, D3DXVECTOR4(0.0f, 2.0f, 4.0f, 6.0f));
}

TEST(D3DXVector, Vec2LengthDotAndNormalize)
{
    const D3DXVECTOR2 v(3.0f, 4.0f);
    EXPECT_FLOAT_EQ(D3DXVec2Length(&v), 5.0f);
    EXPECT_FLOAT_EQ(D3DXVec2LengthSq(&v), 25.0f);
    const D3DXVECTOR2 w(-2.0f, 1.0f);
    // 3 * -2 + 4 * 1 = -2; the sign shows that the result is not an absolute value.
    EXPECT_FLOAT_EQ(D3DXVec2Dot(&v, &w), -2.0f);

    D3DXVECTOR2 out;
    EXPECT_EQ(D3DXVec2Normalize(&out, &v), &out);
    EXPECT_TRUE(Near(out, D3DXVECTOR2(0.6f, 0.8f)));
    const D3DXVECTOR2 zero;
    // A zero vector has no direction and dividing by its length would give NaN. The output still
    // holds the previous result, so zero must really be written.
    EXPECT_EQ(*D3DXVec2Normalize(&out, &zero), zero);
}

TEST(D3DXVector, Vec3LengthAndDot)
{
    // 4 + 9 + 36 = 49, whose root is exactly 7.
    const D3DXVECTOR3 v(2.0f, 3.0f, 6.0f);
    EXPECT_FLOAT_EQ(D3DXVec3Length(&v), 7.0f);
    EXPECT_FLOAT_EQ(D3DXVec3LengthSq(&v), 49.0f);
    const D3DXVECTOR3 a(1.0f, 2.0f, 3.0f);
    const D3DXVECTOR3 b(4.0f, -5.0f, 6.0f);
    EXPECT_FLOAT_EQ(D3DXVec3Dot(&a, &b), 12.0f);
    const D3DXVECTOR3 zero;
    EXPECT_EQ(D3DXVec3Length(&zero), 0.0f);
}

TEST(D3DXVector, Vec3CrossFollowsTheRightHandRuleOfTheFormula)
{
    struct Case
    {
        D3DXVECTOR3 v1, v2, cross;
    };
    // Swapping the inputs flips the sign, and parallel inputs give zero. In the third case x = 2*6
    // - 3*(-5) = 27, y = 3*4 - 1*6 = 6 and z = 1*(-5) - 2*4 = -13.
    const Case cases[] = {
        {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},
        {{0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}},
        {{1.0f, 2.0f, 3.0f}, {4.0f, -5.0f, 6.0f}, {27.0f, 6.0f, -13.0f}},
        {{1.0f, 2.0f, 3.0f}, {2.0f, 4.0f, 6.0f}, {0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        D3DXVECTOR3 out;
        EXPECT_EQ(D3DXVec3Cross(&out, &c.v1, &c.v2), &out);
        EXPECT_EQ(out, c.cross);
    }
}

TEST(D3DXVector, OutputMayBeAnInput)
{
    D3DXVECTOR3 v(1.0f, 2.0f, 3.0f);
    const D3DXVECTOR3 w(4.0f, -5.0f, 6.0f);
    // The result has to be complete before it is stored. If x were overwritten with 27 first, y
    // would become 3*4 - 27*6 = -150 instead of 6.
    D3DXVec3Cross(&v, &v, &w);
    EXPECT_EQ(v, D3DXVECTOR3(27.0f, 6.0f, -13.0f));

    D3DXVECTOR3 n(2.0f, 3.0f, 6.0f);
    D3DXVec3Normalize(&n, &n);
    EXPECT_TRUE(Near(n, D3DXVECTOR3(2.0f / 7.0f, 3.0f / 7.0f, 6.0f / 7.0f)));
}

TEST(D3DXVector, Vec3NormalizeOfZeroIsZero)
{
    const D3DXVECTOR3 zero;
    // Filled with nines so that a function that returns without writing fails the test.
    D3DXVECTOR3 out(9.0f, 9.0f, 9.0f);
    EXPECT_EQ(D3DXVec3Normalize(&out, &zero), &out);
    EXPECT_EQ(out, zero);
}

TEST(D3DXVector, Vec3ComponentFunctions)
{
    const D3DXVECTOR3 a(1.0f, 2.0f, 3.0f);
    const D3DXVECTOR3 b(4.0f, -5.0f, 6.0f);
    D3DXVECTOR3 out;
    EXPECT_EQ(*D3DXVec3Add(&out, &a, &b), D3DXVECTOR3(5.0f, -3.0f, 9.0f));
    EXPECT_EQ(*D3DXVec3Subtract(&out, &a, &b), D3DXVECTOR3(-3.0f, 7.0f, -3.0f));
    EXPECT_EQ(*D3DXVec3Scale(&out, &a, -2.0f), D3DXVECTOR3(-2.0f, -4.0f, -6.0f));
    // Minimum and maximum are taken for each component separately, so the result mixes both
    // inputs: 1 and 3 come from a, -5 from b.
    EXPECT_EQ(*D3DXVec3Minimize(&out, &a, &b), D3DXVECTOR3(1.0f, -5.0f, 3.0f));
    EXPECT_EQ(*D3DXVec3Maximize(&out, &a, &b), D3DXVECTOR3(4.0f, 2.0f, 6.0f));
}

TEST(D3DXVector, Vec3LerpIsNotClamped)
{
    const D3DXVECTOR3 a(1.0f, 2.0f, 3.0f);
    const D3DXVECTOR3 b(4.0f, -5.0f, 6.0f);
    struct Case
    {
        float s;
        D3DXVECTOR3 expected;
    };
    // The result is a + s * (b - a) with b - a = (3, -7, 3). For s = 0.25 that is (1.75, 0.25,
    // 3.75). Values of s outside 0 to 1 go on along the line past either end.
    const Case cases[] = {
        {0.0f, a},
        {1.0f, b},
        {0.25f, {1.75f, 0.25f, 3.75f}},
        {2.0f, {7.0f, -12.0f, 9.0f}},
        {-1.0f, {-2.0f, 9.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        D3DXVECTOR3 out;
        D3DXVec3Lerp(&out, &a, &b, c.s);
        EXPECT_TRUE(Near(out, c.expected)) << "s = " << c.s;
    }
}

TEST(D3DXVector, Vec4LengthDotAndNormalize)
{
    // 1 + 4 + 4 + 16 = 25, so the length is 5. The dot product below is 1 - 2 + 4 + 2, which also
    // makes 5.
    const D3DXVECTOR4 v(1.0f, 2.0f, 2.0f, 4.0f);
    EXPECT_FLOAT_EQ(D3DXVec4Length(&v), 5.0f);
    const D3DXVECTOR4 w(1.0f, -1.0f, 2.0f, 0.5f);
    EXPECT_FLOAT_EQ(D3DXVec4Dot(&v, &w), 5.0f);

    D3DXVECTOR4 out;
    EXPECT_EQ(D3DXVec4Normalize(&out, &v), &out);
    EXPECT_TRUE(Near(out, D3DXVECTOR4(0.2f, 0.4f, 0.4f, 0.8f)));
    const D3DXVECTOR4 zero;
    EXPECT_EQ(*D3DXVec4Normalize(&out, &zero), zero);
}

TEST(D3DXVector, AngleConversions)
{
    EXPECT_FLOAT_EQ(D3DXToRadian(180.0f), D3DX_PI);
    EXPECT_FLOAT_EQ(D3DXToRadian(90.0f), 1.5707963f);
    EXPECT_FLOAT_EQ(D3DXToDegree(D3DX_PI / 4.0f), 45.0f);
}
