/*
 * Checks how text becomes numbers: integers stop at the first character that does not fit and are
 * held to the 32-bit range, while floats are either finite or absent. TextToFloat gives 0 where
 * TextToFiniteFloat gives no value.
 */
#include "core/TextNumbers.h"

#include <gtest/gtest.h>

#include <limits>

TEST(TextNumbers, IntegersAreReadLikeAtoiWithoutOverflow)
{
    struct Case
    {
        const char* text;
        std::int32_t value;
    };
    // Reading stops at the first bad character, so "3.9" gives 3, and text with no leading number
    // gives 0. 2147483648 is one too many and is held at 2147483647.
    const Case cases[] = {
        {"42", 42},
        {"  -7", -7},
        {"+5", 5},
        {"12abc", 12},
        {"3.9", 3},
        {"", 0},
        {"abc", 0},
        {"--1", 0},
        {"+-1", 0},
        {"2147483647", 2147483647},
        {"2147483648", 2147483647},
        {"-2147483649", std::numeric_limits<std::int32_t>::min()},
        {"99999999999999999999999", 2147483647},
        {"-99999999999999999999999", std::numeric_limits<std::int32_t>::min()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextToInt(c.text), c.value) << c.text;
}

TEST(TextNumbers, FloatsAreFiniteOrAbsent)
{
    EXPECT_EQ(TextToFiniteFloat("12.5"), 12.5f);
    // The trailing x is ignored and the exponent counts: -0.25 times 10 is -2.5.
    EXPECT_EQ(TextToFiniteFloat(" -0.25e1x"), -2.5f);
    EXPECT_EQ(TextToFiniteFloat("+1"), 1.0f);
    EXPECT_FALSE(TextToFiniteFloat("nan"));
    EXPECT_FALSE(TextToFiniteFloat("-inf"));
    // 1e39 fits a double but not a float; 1e999 fits neither.
    EXPECT_FALSE(TextToFiniteFloat("1e39"));
    EXPECT_FALSE(TextToFiniteFloat("1e999"));
    EXPECT_FALSE(TextToFiniteFloat(""));
    EXPECT_FALSE(TextToFiniteFloat("x1"));
    EXPECT_FALSE(TextToFiniteFloat("+-1"));
    EXPECT_EQ(TextToFloat("nan"), 0.0f);
    EXPECT_EQ(TextToFloat("0,5"), 0.0f);
}
