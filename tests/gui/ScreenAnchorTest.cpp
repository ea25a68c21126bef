/*
 * Checks how interface positions and sizes laid out for a 1024 x 768 screen are adapted to the
 * configured one. Each parameterised case sets the global screen size through ScopedScreenSize,
 * calls ApplyAnchor or StretchWidth and StretchHeight, and compares the result with a table row.
 */
#include "gui/ScreenAnchor.h"
#include "tests/gui/ScopedScreenSize.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace
{

struct AnchorCase
{
    std::int32_t width;
    std::int32_t height;
    const char* word;
    float x;
    float y;
    bool anchored;
};

// Every case starts from the reference point (99.5, 49.5).
constexpr AnchorCase kAnchorCases[] = {
    {1024, 768, "center", 99.5f, 49.5f, true},  {1024, 768, "rd", 99.5f, 49.5f, true},
    {800, 600, "center", -12.5f, -34.5f, true}, {800, 600, "rd", -124.5f, -118.5f, true},
    {800, 600, "lu", 99.5f, 49.5f, true},       {1280, 1024, "ru", 355.5f, 49.5f, true},
    {1280, 1024, "ld", 99.5f, 305.5f, true},    {1921, 1081, "cd", 548.0f, 362.5f, true},
    {1921, 1081, "cu", 548.0f, 49.5f, true},    {1921, 1081, "center", 548.0f, 206.0f, true},
    {640, 480, "lu", 99.5f, 49.5f, true},       {640, 480, "rd", -284.5f, -238.5f, true},
    {640, 480, "Center", 99.5f, 49.5f, false},  {640, 480, "RD", 99.5f, 49.5f, false},
    {640, 480, "center ", 99.5f, 49.5f, false}, {640, 480, "stretch", 99.5f, 49.5f, false},
    {640, 480, "", 99.5f, 49.5f, false},
};

class ApplyAnchorCases : public testing::TestWithParam<AnchorCase>
{
};

TEST_P(ApplyAnchorCases, MovesThePointForTheScreenSize)
{
    const AnchorCase& c = GetParam();
    ScopedScreenSize screen(c.width, c.height);
    float x = 99.5f;
    float y = 49.5f;
    EXPECT_EQ(ApplyAnchor(x, y, c.word), c.anchored);
    // Exact comparison works because the expected values are multiples of a half, which a float
    // holds exactly.
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
}

// Cases are named by their index, so a row inserted in the table renames those after it.
INSTANTIATE_TEST_SUITE_P(ScreenSizes, ApplyAnchorCases, testing::ValuesIn(kAnchorCases),
                         [](const testing::TestParamInfo<AnchorCase>& info)
                         { return "Case" + std::to_string(info.index); });

struct StretchCase
{
    std::int32_t width;
    std::int32_t height;
    float referenceWidth;
    float referenceHeight;
    float width2;
    float height2;
};

// Each axis scales by its own ratio: 100 * 640 / 1024 = 62.5 and 30 * 480 / 768 = 18.75.
constexpr StretchCase kStretchCases[] = {
    {1024, 768, 1024.0f, 768.0f, 1024.0f, 768.0f}, {1024, 768, 37.0f, 21.0f, 37.0f, 21.0f},
    {800, 600, 1024.0f, 768.0f, 800.0f, 600.0f},   {1280, 1024, 512.0f, 384.0f, 640.0f, 512.0f},
    {640, 480, 100.0f, 30.0f, 62.5f, 18.75f},      {1920, 1080, 0.0f, 0.0f, 0.0f, 0.0f},
};

class StretchCases : public testing::TestWithParam<StretchCase>
{
};

TEST_P(StretchCases, ScalesTheSizeWithTheScreen)
{
    const StretchCase& c = GetParam();
    ScopedScreenSize screen(c.width, c.height);
    EXPECT_FLOAT_EQ(StretchWidth(c.referenceWidth), c.width2);
    EXPECT_FLOAT_EQ(StretchHeight(c.referenceHeight), c.height2);
}

INSTANTIATE_TEST_SUITE_P(ScreenSizes, StretchCases, testing::ValuesIn(kStretchCases),
                         [](const testing::TestParamInfo<StretchCase>& info)
                         { return "Case" + std::to_string(info.index); });

} // namespace
