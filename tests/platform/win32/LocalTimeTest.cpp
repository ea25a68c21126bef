/*
 * Checks GetLocalTime in two ways: each field must lie in its range, and the date must agree with
 * the C library's local calendar.
 */
#include "platform/win32/LocalTime.h"

#include <chrono>
#include <ctime>
#include <gtest/gtest.h>

TEST(LocalTimeTest, FieldsLieInTheirRanges)
{
    SYSTEMTIME time;
    GetLocalTime(&time);
    EXPECT_GE(time.wYear, 2000);
    EXPECT_GE(time.wMonth, 1);
    EXPECT_LE(time.wMonth, 12);
    EXPECT_LE(time.wDayOfWeek, 6);
    EXPECT_GE(time.wDay, 1);
    EXPECT_LE(time.wDay, 31);
    EXPECT_LE(time.wHour, 23);
    EXPECT_LE(time.wMinute, 59);
    // 60 is allowed because of leap seconds.
    EXPECT_LE(time.wSecond, 60);
    EXPECT_LE(time.wMilliseconds, 999);
}

TEST(LocalTimeTest, DateMatchesTheLocalCalendar)
{
    SYSTEMTIME time;
    // The clock is read before and after the call, so a midnight passing in between cannot fail
    // the test: the date has to match one of the two readings.
    const std::time_t before = std::time(nullptr);
    GetLocalTime(&time);
    const std::time_t after = std::time(nullptr);
    std::tm first{};
    std::tm last{};
    localtime_r(&before, &first);
    localtime_r(&after, &last);
    const bool matchesFirst = time.wYear == first.tm_year + 1900 && time.wDay == first.tm_mday &&
                              time.wDayOfWeek == first.tm_wday;
    const bool matchesLast = time.wYear == last.tm_year + 1900 && time.wDay == last.tm_mday &&
                             time.wDayOfWeek == last.tm_wday;
    EXPECT_TRUE(matchesFirst || matchesLast);
}
