/*
 * Builds fixed save times and saves, and compares two of either field by field for tests that need
 * a known save and a check of what came back. MakeSave fills in a profile, its totals and two
 * levels, using MakeSaveTime for its default time. ExpectSameSave goes down through ExpectSameTime
 * and ExpectSameLevel. The checks are EXPECT ones, so a mismatch is recorded and the remaining
 * fields are still compared.
 */
#pragma once
// Small saves and save times for the save-slot tests.

#include "career/PSaveSlot.h"

#include <gtest/gtest.h>
#include <string>

inline SYSTEMTIME MakeSaveTime(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second,
                               WORD milliseconds = 0)
{
    SYSTEMTIME time;
    time.wYear = year;
    time.wMonth = month;
    time.wDay = day;
    time.wHour = hour;
    time.wMinute = minute;
    time.wSecond = second;
    time.wMilliseconds = milliseconds;
    return time;
}

// A save of `profile` with a recorded run in level 3 and times in levels 1 and 3.
inline CPSaveSlot MakeSave(const std::string& profile,
                           const SYSTEMTIME& time = MakeSaveTime(2026, 5, 4, 3, 2, 1, 9))
{
    CPSaveSlot save;
    save.profileName = profile;
    save.playerName = "uaz";
    save.saveTime = time;
    save.racesPassed = 7;
    save.points = -12;
    // Levels are indexed from zero, so level 1 is levels[0] and level 3 is levels[2]. Both times
    // are exact binary fractions.
    save.levels[0].bestTime = 61.25f;
    save.levels[0].mark = 4;
    save.levels[2].bestTime = 75.5f;
    save.levels[2].mark = 3;
    save.levels[2].carName = "viper";
    save.levels[2].run = {{{1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 0.5f, 0.5f}, 0.05f},
                          {{4.0f, 5.0f, 6.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, 0.1f}};
    return save;
}

inline void ExpectSameTime(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    EXPECT_EQ(a.wYear, b.wYear);
    EXPECT_EQ(a.wMonth, b.wMonth);
    EXPECT_EQ(a.wDayOfWeek, b.wDayOfWeek);
    EXPECT_EQ(a.wDay, b.wDay);
    EXPECT_EQ(a.wHour, b.wHour);
    EXPECT_EQ(a.wMinute, b.wMinute);
    EXPECT_EQ(a.wSecond, b.wSecond);
    EXPECT_EQ(a.wMilliseconds, b.wMilliseconds);
}

inline void ExpectSameLevel(const PLevelRecord& a, const PLevelRecord& b)
{
    // Times are compared exactly, with no tolerance.
    EXPECT_EQ(a.bestTime, b.bestTime);
    EXPECT_EQ(a.mark, b.mark);
    EXPECT_EQ(a.carName, b.carName);
    EXPECT_EQ(a.run, b.run);
}

inline void ExpectSameSave(const CPSaveSlot& a, const CPSaveSlot& b)
{
    EXPECT_EQ(a.profileName, b.profileName);
    EXPECT_EQ(a.playerName, b.playerName);
    ExpectSameTime(a.saveTime, b.saveTime);
    EXPECT_EQ(a.racesPassed, b.racesPassed);
    EXPECT_EQ(a.points, b.points);
    // The count comes from a, so b needs at least as many levels.
    for (std::size_t i = 0; i < a.levels.size(); ++i)
        ExpectSameLevel(a.levels[i], b.levels[i]);
}
