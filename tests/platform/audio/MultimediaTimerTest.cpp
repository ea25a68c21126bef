/*
 * Checks timeGetTime against the steady clock over a short wait.
 */
#include "tests/platform/audio/WaveOutputCapture.h"

#include "platform/audio/MMSystem.h"

#include <gtest/gtest.h>

#include <chrono>

TEST(MultimediaTimer, CountsMillisecondsSinceTheProcessStarted)
{
    const DWORD first = timeGetTime();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(wave_output::WaitUntil([&] { return timeGetTime() - first >= 20; }));
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - start)
                             .count();
    // Both clocks are cut to whole milliseconds, so 20 ticks may measure as 19.
    EXPECT_GE(elapsed, 19);
    EXPECT_LT(first, 10u * 60u * 1000u);
}
