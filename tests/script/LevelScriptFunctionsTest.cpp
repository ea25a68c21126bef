/*
 * Drives the level script functions from Lua and checks what they do to the current level, the
 * game state and the log. Tests load the small level by script where they need one; those about
 * lap times set the game state directly and need no level. Script results are compared as text, so
 * a number shows as the script would print it. The cases also fix what happens without a level,
 * with values out of range and past the last checkpoint.
 */
#include "core/PCommandDispatcher.h"
#include "core/PLog.h"
#include "core/PScriptTask.h"
#include "core/PWeakRef.h"
#include "tests/script/LevelScriptFixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

using Texts = std::vector<std::string>;

// One InitLevel call and the two mode flags that the script should read back after it.
struct InitCase
{
    const char* call;
    bool singleRace;
    bool timeAttack;
};

class LevelScriptFunctionsTest : public LevelScriptTest
{
protected:
    // Laps 1 to n with the given times; the current lap is `current`.
    void SetLaps(const std::vector<float>& times, int current)
    {
        state.ClearRaceData();
        for (std::size_t i = 0; i < times.size(); ++i)
        {
            // The lap has to be made current before its time is set, because the time goes to the
            // current lap. The call after the loop then picks the lap that the test wants.
            state.SetCurrentLap(static_cast<std::int32_t>(i + 1));
            state.SetCurrentLapTime(times[i]);
        }
        state.SetCurrentLap(current);
    }
    void WriteMission() const
    {
        // Each line is one checkpoint. Its first number comes back last from GetCheckPointInfo:
        // the first line gives 100, 200, 0 and then 12.5.
        folder.WriteFile("Data/Levels/mission1", "12.5 100 200 0 k1,30;k2,70 50 k3,20;k4,80\n"
                                                 "7 -5 6 1 k5,100 10 k6,100\n");
    }
};

} // namespace

TEST_F(LevelScriptFunctionsTest, InitLevelLoadsWithTheFlagsItIsGiven)
{
    // A missing flag counts as false, and so does nil, but 0 is true as elsewhere in Lua. From the
    // second case on, each call also replaces the level of the case before.
    const InitCase cases[] = {
        {"InitLevel('level1', true)", true, false},
        {"InitLevel('level1', false, true)", false, true},
        {"InitLevel('level1', 0, nil)", true, false},
        {"InitLevel('level1')", false, false},
    };
    for (const InitCase& test : cases)
    {
        Run(test.call);
        ASSERT_NE(g_CurrentLevel, nullptr) << test.call;
        EXPECT_EQ(g_CurrentLevel->GetLevelNumber(), 1) << test.call;
        EXPECT_EQ(Results("IsSingleMode(), IsTimeMode()"),
                  Texts({test.singleRace ? "true" : "false", test.timeAttack ? "true" : "false"}))
            << test.call;
    }
}

TEST_F(LevelScriptFunctionsTest, InitLevelReplacesAndDeleteLevelEndsTheLevel)
{
    // A weak reference shows the end of the first level: it turns null when the car is destroyed,
    // where a plain pointer would be left dangling.
    const CPWeakRef<CPVehicle> firstCar = LoadLevel().GetPlayerCar();
    ASSERT_NE(firstCar.Get(), nullptr);
    Run("InitLevel('level1', false)");
    EXPECT_EQ(firstCar.Get(), nullptr);
    ASSERT_NE(g_CurrentLevel, nullptr);
    EXPECT_NE(g_CurrentLevel->GetPlayerCar(), nullptr);
    Run("DeleteLevel()");
    EXPECT_EQ(g_CurrentLevel, nullptr);
}

TEST_F(LevelScriptFunctionsTest, WithoutALevelTheLevelFunctionsDoNothing)
{
    // No call here may raise an error, since Run requires the whole chunk to succeed.
    Run("StartLevel() StopLevel() DeleteLevel() SetLevelTime(5) SetPlaceToFinish(2) "
        "SetUpdateTime(true) SetReversed(true) ShowCheckPoint() ChangeCheckpointPosition(1, 2) "
        "ClearLevelTimers()");
    EXPECT_EQ(g_CurrentLevel, nullptr);
    // Without a level these give no result at all, not even nil or false.
    for (const char* call : {"IsRaceStarted()", "IsSingleMode()", "IsTimeMode()", "GetLevelSize()",
                             "GetCheckpointTime()", "GetBestTimeAttack()"})
        EXPECT_EQ(ResultCount(call), 0) << call;
}

TEST_F(LevelScriptFunctionsTest, StartLevelStartsTheRaceWithItsTimeLimit)
{
    CPLevel& level = LoadLevel();
    // StartLevel puts its own limit in place of the 10 seconds set before it, so a script that
    // wants another limit has to set it after the start.
    Run("SetLevelTime(10) StartLevel()");
    EXPECT_FLOAT_EQ(level.GetTimeLimit(), CPLevel::kStartTimeLimit);
    EXPECT_FALSE(level.IsStopped());
    Run("SetLevelTime(10)");
    EXPECT_FLOAT_EQ(level.GetTimeLimit(), 10.0f);
    Run("StopLevel()");
    EXPECT_TRUE(level.IsStopped());
}

TEST_F(LevelScriptFunctionsTest, RaceRulesReachTheLevelAndTheGameState)
{
    CPLevel& level = LoadLevel();
    state.SetDifficultyCoefficient(4, 1.5f);
    // The limit is scaled by the difficulty coefficient, 100 * 1.5 = 150, and the place 2.9 is cut
    // down to 2. SetUpdateTime takes 1 as true and is what IsRaceStarted reports; turning it off
    // further down makes that false again.
    Run("SetLevelTime(100) SetPlaceToFinish(2.9) SetNumRounds(3) SetRoundTime(45.5) "
        "SetUpdateTime(1) SetReversed(true) SetLevelStarted(true) SetLevelTransportCount(4)");
    EXPECT_FLOAT_EQ(level.GetTimeLimit(), 150.0f);
    EXPECT_EQ(level.GetPlaceToFinish(), 2);
    EXPECT_TRUE(level.IsRaceRunning());
    EXPECT_TRUE(level.IsReversed());
    EXPECT_EQ(state.GetTransportCount(), 4);
    EXPECT_FLOAT_EQ(state.GetLapTimeLimitCopy(), 45.5f);
    EXPECT_EQ(Results("GetRoundsNumber(), GetRoundTime(), IsRaceStarted(), IsLevelStarted()"),
              Texts({"3", "45.5", "true", "true"}));
    EXPECT_EQ(Numbers("GetLevelSize()"),
              std::vector<double>({CPLevel::kLevelSide, CPLevel::kLevelSide}));

    state.AddLevelTime(12.0f);
    Run("ClearLevelTimers() SetUpdateTime(false)");
    EXPECT_FLOAT_EQ(state.GetLevelTime(), 0.0f);
    EXPECT_EQ(Results("IsRaceStarted()"), Texts({"false"}));
}

// Out-of-range laps and level times are refused with a report and change
// nothing: the race keeps its rules.
TEST_F(LevelScriptFunctionsTest, RaceRulesOutOfRangeAreRefusedWithAReport)
{
    CPLevel& level = LoadLevel();
    // A coefficient of 1 keeps the limit at the 100 that is set, so the checks in the loop can
    // compare it directly.
    state.SetDifficultyCoefficient(4, 1.0f);
    Run("SetLevelTime(100) SetNumRounds(3)");
    // In Lua 0/0 is not a number and 1/0 is infinity. The script itself does not fail on these
    // calls; the refusal shows only in the log.
    for (const char* call :
         {"SetNumRounds(-1e300)", "SetNumRounds(0)", "SetNumRounds(1e9)", "SetNumRounds(0/0)",
          "SetNumRounds('many')", "SetNumRounds()", "SetLevelTime(0/0)", "SetLevelTime(-5)",
          "SetLevelTime(1/0)", "SetLevelTime(1e30)", "SetLevelTime()"})
    {
        SCOPED_TRACE(call);
        // Cleared for each call, so that exactly one report must come from that call alone.
        GetLog().ClearReports();
        Run(call);
        EXPECT_EQ(state.GetLapCount(), 3);
        EXPECT_FLOAT_EQ(level.GetTimeLimit(), 100.0f);
        EXPECT_EQ(GetLog().Reports().size(), 1u);
    }
    GetLog().ClearReports();
    // These values are still accepted: 99 laps, and a time of 0, although 0 laps is refused above.
    Run("SetNumRounds(99) SetLevelTime(0)");
    EXPECT_EQ(state.GetLapCount(), 99);
    EXPECT_FLOAT_EQ(level.GetTimeLimit(), 0.0f);
    EXPECT_TRUE(GetLog().Reports().empty());
}

// 125.25 seconds are 2 * 60 + 5.25 and give 2, 5 and 25. Parts are not padded with zeros, and
// 59.99 must not round up to a full minute.
TEST_F(LevelScriptFunctionsTest, TimesComeAsMinutesSecondsAndHundredths)
{
    const struct
    {
        float seconds;
        Texts parts;
    } cases[] = {
        {59.99f, {"0", "59", "99"}},
        {60.5f, {"1", "0", "50"}},
        {125.25f, {"2", "5", "25"}},
        {0.0f, {"0", "0", "0"}},
    };
    for (const auto& test : cases)
    {
        SetLaps({test.seconds}, 1);
        EXPECT_EQ(Results("GetTime()"), test.parts) << test.seconds;
        EXPECT_EQ(Results("GetTimeAttack()"), test.parts) << test.seconds;
    }
}

TEST_F(LevelScriptFunctionsTest, TimeBestIsTheBestTimedLapBeforeTheCurrentOne)
{
    SetLaps({70.0f}, 1);
    EXPECT_EQ(Results("GetTimeBest()"), Texts({"0", "0", "0"}));
    // Lap 2 has no time and lap 4 is still being driven, so neither counts although both are below
    // 65. The best is lap 3, 65 seconds, which gives 1, 5 and 0.
    SetLaps({70.0f, 0.0f, 65.0f, 10.0f}, 4);
    EXPECT_EQ(Results("GetTimeBest()"), Texts({"1", "5", "0"}));
    EXPECT_EQ(Results("GetTime()"), Texts({"0", "10", "0"}));
}

// The list is flat with four entries a lap: minutes, seconds, hundredths and whether the lap is
// reached. Lap n ends at index 4 * n, so ten laps give 40 entries and lap 10 has its time at 37 to
// 39. The current lap counts as reached.
TEST_F(LevelScriptFunctionsTest, UpdateRoundsTimeListsTenLapsAndWhichAreReached)
{
    SetLaps({61.25f, 30.0f, 5.0f}, 3);
    Run("count, laps = UpdateRoundsTime()");
    EXPECT_EQ(runner.Global<int>("count"), 40);
    EXPECT_EQ(Results("table.getn(laps)"), Texts({"40"}));
    EXPECT_EQ(Results("laps[1], laps[2], laps[3], laps[4], laps[5], laps[6]"),
              Texts({"1", "1", "25", "true", "0", "30"}));
    for (int lap = 1; lap <= 10; ++lap)
    {
        EXPECT_EQ(Results("laps[" + std::to_string(4 * lap) + "]"),
                  Texts({lap <= 3 ? "true" : "false"}))
            << lap;
    }
    EXPECT_EQ(Results("laps[37], laps[38], laps[39]"), Texts({"0", "0", "0"}));
}

TEST_F(LevelScriptFunctionsTest, BestTimeAttackAndCheckpointTimeComeFromTheLevel)
{
    LoadLevel();
    // 83.5 seconds are 60 + 23.5, hence 1, 23 and 50 below.
    ASSERT_TRUE(state.OfferBestLap(1, 83.5f, "jeep", {}));
    EXPECT_EQ(Results("GetBestTimeAttack()"), Texts({"1", "23", "50"}));
    EXPECT_EQ(Results("GetCheckpointTime()"), Texts({"0", "0", "0"}));
}

TEST_F(LevelScriptFunctionsTest, CheckpointInfoReadsOnlyTheMissionsCheckpoints)
{
    LoadLevel();
    WriteMission();
    Run("LoadMissionInfo('mission1')");
    EXPECT_EQ(Results("GetCheckPointsCount()"), Texts({"2"}));
    EXPECT_EQ(Results("GetCheckPointInfo(0)"), Texts({"100", "200", "0", "12.5"}));
    // Indexes start at 0 and fractions are dropped, so 1.7 reads the second checkpoint. With two
    // checkpoints, 2 is already past the end and gives no result, as does 1e300, which fits no
    // integer type.
    EXPECT_EQ(Results("GetCheckPointInfo(1.7)"), Texts({"-5", "6", "1", "7"}));
    for (const char* call :
         {"GetCheckPointInfo(-1)", "GetCheckPointInfo(2)", "GetCheckPointInfo(1e300)"})
        EXPECT_EQ(ResultCount(call), 0) << call;
}

TEST_F(LevelScriptFunctionsTest, ShowCheckPointShowsTheCurrentNumberedObjectAndMovesIt)
{
    CPLevel& level = LoadLevel();
    CPScriptTask main;
    main.Begin();
    // The task joins the category "main" to catch the command that ShowCheckPoint sends, which is
    // read back below.
    runner.Dispatcher().AddToCategory("main", &main);
    ASSERT_EQ(level.GetNumberedObjects().size(), 1u);
    CPGameObject* flag = level.GetNumberedObjects()[0].object.Get();
    ASSERT_FALSE(flag->IsVisible());

    level.SetNumberedCursor(0);
    Run("ShowCheckPoint() ChangeCheckpointPosition(5, -6)");
    EXPECT_EQ(level.GetShownCheckpoint(), flag);
    EXPECT_TRUE(flag->IsVisible());
    EXPECT_EQ(flag->GetPosition(), D3DXVECTOR3(5.0f, -6.0f, 0.0f));
    ASSERT_TRUE(main.SetNextCommand());
    EXPECT_EQ(main.GetCurrentCommand()->GetName(), "say_show");
    // Exactly one command was sent; moving the checkpoint adds none.
    EXPECT_FALSE(main.SetNextCommand());

    EXPECT_EQ(level.GetCheckpointMarker().GetCurrentPart(), flag);
    EXPECT_EQ(level.GetCheckpointMarker().GetSecondPart(), flag);

    // Past the last checkpoint the marker is cleared and the flag leaves the road.
    level.SetNumberedCursor(1);
    // The level has a single numbered object, so cursor 1 is past the end. The flag is hidden but
    // keeps its old position, as there is no shown checkpoint to move to (7, 7).
    Run("ShowCheckPoint() ChangeCheckpointPosition(7, 7)");
    EXPECT_EQ(level.GetShownCheckpoint(), nullptr);
    EXPECT_EQ(level.GetCheckpointMarker().GetCurrentPart(), nullptr);
    EXPECT_FALSE(flag->IsVisible());
    EXPECT_EQ(flag->GetPosition(), D3DXVECTOR3(5.0f, -6.0f, 0.0f));
    EXPECT_FALSE(main.SetNextCommand());
    // The dispatcher was given the address of a local task, so the task is taken out before it
    // goes out of scope.
    runner.Dispatcher().RemoveFromCategory("main", &main);
}
