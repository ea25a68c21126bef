/*
 * Checks a coordinate frame made of three axes and an origin, and the conversion of vectors and
 * points into and out of it. The setters store what they are given, while the rebuild and up-axis
 * methods derive axes from the others by cross products. The order of those products follows a
 * virtual handedness query, which a small subclass overrides. Axes need not have unit length, and
 * the expected values show where a length carries through.
 */
#include "core/PAxisFrame.h"
#include "tests/support/D3DXExpect.h"

#include <gtest/gtest.h>

namespace
{
// The reset X axis points the opposite way to the one RebuildXAxis derives from the same Y and Z
// directions.
void ExpectResetFrame(const CPAxisFrame& frame)
{
    EXPECT_EQ(frame.GetXAxis(), D3DXVECTOR3(-1, 0, 0));
    EXPECT_EQ(frame.GetYAxis(), D3DXVECTOR3(0, 1, 0));
    EXPECT_EQ(frame.GetZAxis(), D3DXVECTOR3(0, 0, 1));
    EXPECT_EQ(frame.GetOrigin(), D3DXVECTOR3(0, 0, 0));
}

class LeftHandedFrame : public CPAxisFrame
{
public:
    bool IsRightHanded() const override { return false; }
};
} // namespace

TEST(PAxisFrame, StartsAsTheResetFrame)
{
    CPAxisFrame frame;
    ExpectResetFrame(frame);
    EXPECT_TRUE(frame.IsRightHanded());
    for (const CPAxisFrame& standard : g_StandardAxisFrames)
        ExpectResetFrame(standard);

    frame.SetXAxis(1, 2, 3);
    frame.SetOrigin(4, 5, 6);
    frame.Reset();
    ExpectResetFrame(frame);
}

TEST(PAxisFrame, SettersStoreAndReturnTheValue)
{
    CPAxisFrame frame;
    // Comparing addresses shows that the setter returns a reference to the stored axis and not to
    // a temporary.
    EXPECT_EQ(&frame.SetXAxis(1, 2, 3), &frame.GetXAxis());
    EXPECT_EQ(frame.GetXAxis(), D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(frame.SetYAxis(0, 2, 0), D3DXVECTOR3(0, 2, 0));
    EXPECT_EQ(frame.SetZAxis(0, 0, -3), D3DXVECTOR3(0, 0, -3));
    EXPECT_EQ(frame.SetOrigin(7, 8, 9), D3DXVECTOR3(7, 8, 9));
    EXPECT_EQ(frame.GetYAxis(), D3DXVECTOR3(0, 2, 0));
    EXPECT_EQ(frame.GetZAxis(), D3DXVECTOR3(0, 0, -3));
    EXPECT_EQ(frame.GetOrigin(), D3DXVECTOR3(7, 8, 9));
}

TEST(PAxisFrame, VectorsAndPointsIntoAndOutOfTheFrame)
{
    CPAxisFrame frame;
    frame.SetOrigin(10, 20, 30);
    EXPECT_EQ(frame.ToFrameVector({1, 2, 3}), D3DXVECTOR3(-1, 2, 3));
    EXPECT_EQ(frame.FromFrameVector({1, 2, 3}), D3DXVECTOR3(-1, 2, 3));
    // Going in, the origin is subtracted before the axes are applied: (11, 22, 33) becomes (1, 2,
    // 3) and then (-1, 2, 3). Coming out, it is added last.
    EXPECT_EQ(frame.ToFramePoint({11, 22, 33}), D3DXVECTOR3(-1, 2, 3));
    EXPECT_EQ(frame.FromFramePoint({1, 2, 3}), D3DXVECTOR3(9, 22, 33));

    frame.SetXAxis(0, 1, 0);
    frame.SetYAxis(0, 0, 2);
    frame.SetZAxis(1, 0, 0);
    // Going in takes the dot product with each axis, so Y gives 3 * 2 = 6. Coming out sums the
    // scaled axes, 1 * X + 2 * Y + 3 * Z = (3, 1, 4). With Y of length 2 the two directions aren't
    // inverses.
    EXPECT_EQ(frame.ToFrameVector({1, 2, 3}), D3DXVECTOR3(2, 6, 1));
    EXPECT_EQ(frame.FromFrameVector({1, 2, 3}), D3DXVECTOR3(3, 1, 4));
}

TEST(PAxisFrame, RebuildXAxisNormalisesUnlessItHasNoLength)
{
    CPAxisFrame frame;
    frame.SetYAxis(0, 2, 0);
    frame.SetZAxis(0, 0, 3);
    frame.RebuildXAxis();
    EXPECT_EQ(frame.GetXAxis(), D3DXVECTOR3(1, 0, 0));

    // Y and Z are now parallel, so their cross product is zero. X becomes zero too, instead of
    // keeping its old value or being divided by zero.
    frame.SetZAxis(0, 4, 0);
    frame.RebuildXAxis();
    EXPECT_EQ(frame.GetXAxis(), D3DXVECTOR3(0, 0, 0));
}

TEST(PAxisFrame, SetUpAxisRebuildsXAndZ)
{
    CPAxisFrame frame;
    // X is derived first, from the new Y and the old Z, and normalised: (3, 0, 0) x (0, 0, 1) =
    // (0, -3, 0), then (0, -1, 0). Z follows as X x Y and isn't normalised, so it takes over the
    // length 3.
    frame.SetUpAxis({3, 0, 0});
    EXPECT_EQ(frame.GetYAxis(), D3DXVECTOR3(3, 0, 0));
    EXPECT_EQ(frame.GetXAxis(), D3DXVECTOR3(0, -1, 0));
    EXPECT_EQ(frame.GetZAxis(), D3DXVECTOR3(0, 0, 3));
}

TEST(PAxisFrame, SetUpDirectionNormalisesFirst)
{
    CPAxisFrame frame;
    frame.SetUpDirection({3, 0, 0});
    EXPECT_EQ(frame.GetYAxis(), D3DXVECTOR3(1, 0, 0));
    EXPECT_EQ(frame.GetXAxis(), D3DXVECTOR3(0, -1, 0));
    EXPECT_EQ(frame.GetZAxis(), D3DXVECTOR3(0, 0, 1));

    // A zero direction stays zero when normalised and wipes out X and then Z through the cross
    // products.
    frame.SetUpDirection({0, 0, 0});
    EXPECT_EQ(frame.GetYAxis(), D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(frame.GetXAxis(), D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(frame.GetZAxis(), D3DXVECTOR3(0, 0, 0));
}

TEST(PAxisFrame, SetAxesTakesZAsGivenThenTheUpDirection)
{
    CPAxisFrame frame;
    // The first argument is the up direction. The given Z only serves to find X, (0, 0, 1) x (0,
    // -5, 0) = (5, 0, 0), then (1, 0, 0). Z is then derived again as X x Y, which makes it
    // perpendicular to Y and of length 1.
    frame.SetAxes({0, 0, 2}, {0, -5, 0});
    EXPECT_EQ(frame.GetYAxis(), D3DXVECTOR3(0, 0, 1));
    EXPECT_EQ(frame.GetXAxis(), D3DXVECTOR3(1, 0, 0));
    EXPECT_EQ(frame.GetZAxis(), D3DXVECTOR3(0, -1, 0));
}

TEST(PAxisFrame, EngineAxesAndConversion)
{
    const CPAxisFrame frame;
    // Both results exchange x and y, but ToEngineAxes negates the new x and ConvertVector the new
    // y.
    EXPECT_EQ(frame.ToEngineAxes({1, 2, 3}), D3DXVECTOR3(-2, 1, 3));
    EXPECT_EQ(frame.ConvertVector({1, 2, 3}), D3DXVECTOR3(2, -1, 3));
}

TEST(PAxisFrame, ALeftHandedFrameSwapsTheCrossProducts)
{
    LeftHandedFrame frame;
    EXPECT_EQ(frame.ToEngineAxes({1, 2, 3}), D3DXVECTOR3(2, 1, 3));
    // While the base constructor runs, virtual calls don't reach the subclass, so Reset has to be
    // called again for the left-handed X axis to appear.
    frame.Reset();
    EXPECT_EQ(frame.GetXAxis(), D3DXVECTOR3(1, 0, 0));

    frame.SetYAxis(0, 1, 0);
    frame.SetZAxis(0, 0, 1);
    frame.RebuildXAxis();
    EXPECT_EQ(frame.GetXAxis(), D3DXVECTOR3(-1, 0, 0));

    // With the factors swapped, X is Z x Y = (0, 0, 1) x (1, 0, 0) = (0, 1, 0) and Z is Y x X =
    // (0, 0, 1). X is reversed compared with a right-handed frame, but Z isn't, because the two
    // swaps cancel out.
    frame.SetUpAxis({1, 0, 0});
    EXPECT_EQ(frame.GetXAxis(), D3DXVECTOR3(0, 1, 0));
    EXPECT_EQ(frame.GetZAxis(), D3DXVECTOR3(0, 0, 1));
}
