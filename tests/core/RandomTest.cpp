/*
 * Pins the number sequence that EngineSeed starts and EngineRand continues, and checks
 * RandomFraction as a scaled draw from that sequence. The generator keeps its state between calls,
 * so each test seeds it before drawing.
 */
#include "core/Random.h"

#include <gtest/gtest.h>

#include <vector>

TEST(Random, SeedOneGivesTheClassicSequence)
{
    EngineSeed(1);
    const std::vector<int> expected = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    std::vector<int> drawn;
    for (std::size_t i = 0; i < expected.size(); ++i)
        drawn.push_back(EngineRand());
    EXPECT_EQ(drawn, expected);
}

TEST(Random, SameSeedRepeatsTheSequence)
{
    EngineSeed(12345);
    std::vector<int> first;
    for (int i = 0; i < 100; ++i)
        first.push_back(EngineRand());
    EngineSeed(12345);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(EngineRand(), first[static_cast<std::size_t>(i)]);
}

TEST(Random, DrawsStayWithinFifteenBitsAndReachBothEnds)
{
    EngineSeed(7);
    bool sawZero = false;
    bool sawTop = false;
    // Two million draws over 32768 possible values average about 61 per value, enough for both
    // ends to turn up from this fixed seed.
    for (int i = 0; i < 2000000; ++i)
    {
        const int draw = EngineRand();
        ASSERT_GE(draw, 0);
        ASSERT_LE(draw, 32767);
        sawZero = sawZero || draw == 0;
        sawTop = sawTop || draw == 32767;
    }
    EXPECT_TRUE(sawZero);
    EXPECT_TRUE(sawTop);
}

TEST(Random, FractionIsTheDrawOver32767)
{
    EngineSeed(1);
    EXPECT_FLOAT_EQ(RandomFraction(), 41.0f / 32767.0f);
    // Each fraction uses up exactly one draw, so the second call yields the second number of the
    // sequence. A draw of 32767 gives 1.0, so the upper bound is included.
    EXPECT_FLOAT_EQ(RandomFraction(), 18467.0f / 32767.0f);
    EngineSeed(99);
    for (int i = 0; i < 10000; ++i)
    {
        const float fraction = RandomFraction();
        ASSERT_GE(fraction, 0.0f);
        ASSERT_LE(fraction, 1.0f);
    }
}
