/*
 * Checks the conversion of a linear volume level to hundredths of a decibel, for ordinary levels
 * and for those whose result fits no LONG.
 */
#include "Sound/SoundVolume.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

TEST(SoundVolume, CurveFromLevelToHundredthsOfADecibel)
{
    // The values follow -7000 * (1 - level)^4 with the fraction cut off: 0.5 gives -437.5, so
    // -437.
    const std::vector<std::pair<float, LONG>> cases = {
        {1.0f, 0},     {0.75f, -27},  {0.5f, -437},    {0.25f, -2214},
        {0.0f, -7000}, {2.0f, -7000}, {3.0f, -112000},
    };
    for (const auto& [level, volume] : cases)
        EXPECT_EQ(SoundVolumeFromLevel(level), volume) << level;
}

TEST(SoundVolume, LevelsWithoutAVolumeGiveTheLowestValue)
{
    const LONG lowest = std::numeric_limits<LONG>::min();
    EXPECT_EQ(SoundVolumeFromLevel(std::numeric_limits<float>::quiet_NaN()), lowest);
    EXPECT_EQ(SoundVolumeFromLevel(std::numeric_limits<float>::infinity()), lowest);
    EXPECT_EQ(SoundVolumeFromLevel(-1.0e6f), lowest);
}
