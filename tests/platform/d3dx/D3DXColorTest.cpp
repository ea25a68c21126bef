/*
 * Checks how D3DXCOLOR converts to and from packed ARGB, and its arithmetic. Packing has to clamp,
 * round and cope with NaN, while the operators and the lerp leave values outside 0 to 1 alone. The
 * arithmetic inputs are exact binary fractions, so those results can be compared with ==.
 */
#include "platform/d3dx/D3DX9Math.h"
#include "tests/support/D3DXExpect.h"

#include <gtest/gtest.h>

#include <limits>

TEST(D3DXColor, FromPackedColourReadsAlphaRedGreenBlue)
{
    const D3DXCOLOR c(D3DCOLOR{0x80FF4000u});
    EXPECT_TRUE(Near(c, D3DXCOLOR(1.0f, 64.0f / 255.0f, 0.0f, 128.0f / 255.0f)));
    EXPECT_EQ(D3DXCOLOR(D3DCOLOR{0u}), D3DXCOLOR());
}

TEST(D3DXColor, ToPackedColourClampsAndRounds)
{
    struct Case
    {
        D3DXCOLOR colour;
        D3DCOLOR packed;
    };
    // Channels are clamped, scaled by 255 and rounded: 0.5 gives 127.5 and so 0x80, 0.998 gives
    // 254.49 and so 0xFE. NaN packs as 0.
    const Case cases[] = {
        {{1.0f, 0.5f, 0.25f, 0.0f}, 0x00FF8040u},
        {{2.0f, -1.0f, 0.0f, 0.999f}, 0xFFFF0000u},
        {{0.0f, 0.0f, 1.0f / 255.0f, 0.6f / 255.0f}, 0x01000001u},
        {{std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f, 1.0f}, 0xFF000000u},
        {{0.996f, 0.998f, 0.001f, 1.0f}, 0xFFFEFE00u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<D3DCOLOR>(c.colour), c.packed) << std::hex << c.packed;
}

TEST(D3DXColor, EveryByteSurvivesTheRoundTrip)
{
    for (D3DCOLOR byte = 0; byte < 256; ++byte)
    {
        // The four channels run through the 256 byte values in different orders, so swapped
        // channels would show up as well as rounding losses.
        const D3DCOLOR packed = (byte << 24) | ((255 - byte) << 16) | (byte << 8) | (byte ^ 0x5A);
        EXPECT_EQ(static_cast<D3DCOLOR>(D3DXCOLOR(packed)), packed) << byte;
    }
}

TEST(D3DXColor, Operators)
{
    const D3DXCOLOR a(0.5f, 0.25f, 1.0f, 1.0f);
    const D3DXCOLOR b(0.25f, 0.25f, 0.5f, 0.0f);
    EXPECT_EQ(a + b, D3DXCOLOR(0.75f, 0.5f, 1.5f, 1.0f));
    EXPECT_EQ(a - b, D3DXCOLOR(0.25f, 0.0f, 0.5f, 1.0f));
    EXPECT_EQ(a * 2.0f, D3DXCOLOR(1.0f, 0.5f, 2.0f, 2.0f));
    EXPECT_EQ(0.5f * a, a / 2.0f);
    EXPECT_EQ(-b, D3DXCOLOR(-0.25f, -0.25f, -0.5f, -0.0f));
    // The steps reduce to 2 * b: adding b and taking a away leaves b, then * 4 and / 2 double it.
    D3DXCOLOR c = a;
    c += b;
    c -= a;
    c *= 4.0f;
    c /= 2.0f;
    EXPECT_EQ(c, D3DXCOLOR(0.5f, 0.5f, 1.0f, 0.0f));
    EXPECT_TRUE(c != a);
    EXPECT_EQ(static_cast<const float*>(a)[2], 1.0f);
}

TEST(D3DXColor, LerpIncludesAlphaAndIsNotClamped)
{
    const D3DXCOLOR black(0, 0, 0, 0);
    const D3DXCOLOR orange(1.0f, 0.5f, 0.25f, 1.0f);
    D3DXCOLOR out;
    EXPECT_EQ(D3DXColorLerp(&out, &black, &orange, 0.5f), &out);
    EXPECT_EQ(out, D3DXCOLOR(0.5f, 0.25f, 0.125f, 0.5f));
    // A factor of 2 extrapolates to twice the orange, alpha included.
    D3DXColorLerp(&out, &black, &orange, 2.0f);
    EXPECT_EQ(out, D3DXCOLOR(2.0f, 1.0f, 0.5f, 2.0f));
}
