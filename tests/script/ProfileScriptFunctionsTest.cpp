/*
 * Tests the script functions for the player profile, race counters, difficulty and lap records by
 * running short Lua chunks against a game state. Values travel both ways: some tests set the state
 * in C++ and read it through script getters, others call script setters and inspect the state or
 * the Lua globals left behind. The lap tests fill in lap times first, because CheckPlayerRecords
 * turns the best of them into a score table entry that GetRecords then formats as text. The last
 * test removes the game state to pin down the defaults.
 */
#include "car/PVehicle.h"
#include "core/ConfigSettings.h"
#include "tests/script/CareerScriptTest.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{

// The difficulty functions write the global g_CamSpeed, which outlives a test, so the fixture
// saves it on construction and puts it back on destruction. Without that, a test that leaves it at
// 2 or 0 would change the starting point of later ones.
class ProfileScriptFunctionsTest : public CareerScriptTest
{
protected:
    ProfileScriptFunctionsTest() : m_previousCamSpeed(g_CamSpeed) {}
    ~ProfileScriptFunctionsTest() override { g_CamSpeed = m_previousCamSpeed; }

    // Stores the times as laps 1, 2, 3 and so on, and leaves the last one as the current lap.
    // lapCount is independent of the number of times, so a test can declare fewer laps than it
    // stores.
    void SetLaps(const std::vector<float>& times, std::int32_t lapCount)
    {
        state.SetLapCount(lapCount);
        std::int32_t lap = 1;
        for (float time : times)
        {
            // The lap has to be selected before its time is set, since SetCurrentLapTime takes no
            // lap number.
            state.SetCurrentLap(lap++);
            state.SetCurrentLapTime(time);
        }
    }

private:
    std::int32_t m_previousCamSpeed;
};

} // namespace

TEST_F(ProfileScriptFunctionsTest, NamesAreKept)
{
    Run("SetPlayerName('uaz') SetProfileName('alice')");
    EXPECT_EQ(state.GetPlayerName(), "uaz");
    EXPECT_EQ(Results("GetPlayerName(), GetProfileName()"), (Texts{"uaz", "alice"}));
    // A number is accepted as its text, while nil and a table leave the name alone, so "42"
    // survives the two calls after it.
    Run("SetPlayerName(42) SetPlayerName(nil) SetPlayerName({})");
    EXPECT_EQ(state.GetPlayerName(), "42");
}

// With no argument GetPlayerName gives the profile's player name. With one it answers for that
// object alone: an explicit nil, a number or an object that is not a car gives an empty string,
// not "uaz".
TEST_F(ProfileScriptFunctionsTest, PlayerNameOfACarArgumentIsThatCarsName)
{
    state.SetPlayerName("uaz");
    CPVehicle car;
    car.SetCarName("viper2"); // as the level loader names an opponent's car
    auto ended = std::make_unique<CPVehicle>();
    ended->SetCarName("tvr1");
    runner.SetGlobalObject("car", &car);
    runner.SetGlobalObject("ended", ended.get());
    // The car is destroyed while the Lua global still refers to it, so the lookup has to notice
    // that the object is gone instead of reading it.
    ended.reset();
    runner.SetGlobalObject("task", &gameMenu);
    EXPECT_EQ(Results("GetPlayerName(car), GetPlayerName(nil), GetPlayerName(task), "
                      "GetPlayerName(1), GetPlayerName(ended), GetPlayerName()"),
              (Texts{"viper2", "", "", "", "", "uaz"}));
}

// Setting the name already in use must keep all progress; only a different name resets it.
TEST_F(ProfileScriptFunctionsTest, NewProfileStartsANewCareer)
{
    state.SetProfileName("alice");
    state.SetSaveSlot(3);
    state.SetCurrentMission(5);
    state.SetPoints(40);
    state.SetRacesPassed(6);
    // A reference into the state, read again after each script call, so the reset is expected to
    // change this record in place.
    PLevelRecord& record = *state.GetLevelRecord(2);
    record = {12.5f, 1, "viper", {}};
    Run("SetProfileName('alice')");
    EXPECT_EQ(state.GetSaveSlot(), 3);
    EXPECT_EQ(state.GetCurrentMission(), 5);
    EXPECT_EQ(state.GetPoints(), 40);
    EXPECT_EQ(record.carName, "viper");
    Run("SetProfileName('bob')");
    EXPECT_EQ(state.GetProfileName(), "bob");
    EXPECT_EQ(state.GetSaveSlot(), -1);
    EXPECT_EQ(state.GetCurrentMission(), 1);
    EXPECT_EQ(state.GetPoints(), 0);
    EXPECT_EQ(record.bestTime, 0.0f);
    EXPECT_EQ(record.mark, 4);
    EXPECT_EQ(record.carName, "");
}

// Numbers lose their fraction toward zero: 3.9 becomes 3 and -2.5 becomes -2. NaN, made by 0/0,
// becomes 0, and the string '3' counts as a number.
TEST_F(ProfileScriptFunctionsTest, CountersAreTruncatedAndReadBack)
{
    Run(R"(
        SetCurrentMission(3.9) mission = GetCurrentMission()
        SetCurrentRace(-2.5) race = GetCurrentRace()
        SetNumRacesPassed(4) races = GetNumRacesPassed()
        SetPoints(1e12) points = GetPoints()
        SetKills(17.2) score = GetScore()
        SetPlayerMana(0/0) mana = GetPlayerMana()
        SetMaxAbilityCount('3')
    )");
    EXPECT_EQ(runner.Global<int>("mission"), 3);
    EXPECT_EQ(runner.Global<int>("race"), -2);
    // Race and mission are one stored value, so SetCurrentRace(-2.5) also replaced the mission 3.
    // That is why the script reads the mission back before setting the race.
    EXPECT_EQ(state.GetCurrentMission(), -2);
    EXPECT_EQ(runner.Global<int>("races"), 4);
    // 1e12 does not fit in 32 bits and is held at the largest signed value instead of wrapping.
    EXPECT_EQ(runner.Global<double>("points"), 2147483647.0);
    EXPECT_EQ(runner.Global<int>("score"), 17);
    EXPECT_EQ(runner.Global<int>("mana"), 0);
    EXPECT_EQ(state.GetAbilityCount(), 3);
}

// Truth follows Lua's rules, where 0 and the empty string are true and only false and nil are not.
// A missing argument counts as nil.
TEST_F(ProfileScriptFunctionsTest, PlayerTypeIsTenForAnyTrueFlag)
{
    const std::pair<const char*, std::int32_t> cases[] = {
        {"SetPlayerType(0)", 10},    {"SetPlayerType('')", 10}, {"SetPlayerType(true)", 10},
        {"SetPlayerType(false)", 9}, {"SetPlayerType()", 9},    {"SetPlayerType(nil)", 9},
    };
    for (const auto& [call, type] : cases)
    {
        Run(call);
        EXPECT_EQ(state.GetPlayerType(), type) << call;
    }
}

TEST_F(ProfileScriptFunctionsTest, ClearGameDataResetsTheRace)
{
    SetLaps({10.0f, 20.0f}, 2);
    state.SetPlayerProgress(12);
    Run("ClearGameData()");
    EXPECT_EQ(state.GetCurrentLap(), 1);
    // The lap times are zeroed but keep their fixed length of 20.
    EXPECT_EQ(state.GetLapTimes(), std::vector<float>(20, 0.0f));
    EXPECT_EQ(state.GetPlayerProgress(), -1);
}

TEST_F(ProfileScriptFunctionsTest, EasyFlagLoadsTheCoefficients)
{
    // The lines do not map to coefficients in order: the second line, 3, goes to coefficient 3 and
    // the third line, 4, goes to coefficient 2.
    folder.WriteFile("DATA/coeff.dat", "2\n3\n4\n5\n");
    Run("SetDifficulty(0) SetDifficult(true) easy = GetDifficult()");
    EXPECT_EQ(runner.Global<double>("easy"), 1.0);
    EXPECT_TRUE(state.IsEasy());
    EXPECT_EQ(state.GetDifficultyCoefficient(1), 2.0f);
    EXPECT_EQ(state.GetDifficultyCoefficient(3), 3.0f);
    EXPECT_EQ(state.GetDifficultyCoefficient(2), 4.0f);
    EXPECT_EQ(state.GetDifficultyCoefficient(4), 5.0f);
    // The flag is still true here, because 0 is true in Lua. What differs from the first chunk is
    // the difficulty setting of 1, with which every coefficient is 1 although the file is present.
    Run("SetDifficulty(1) SetDifficult(0) easy = GetDifficult()");
    EXPECT_EQ(runner.Global<double>("easy"), 1.0);
    for (int number = 1; number <= 4; ++number)
        EXPECT_EQ(state.GetDifficultyCoefficient(number), 1.0f) << number;
    Run("SetDifficult() easy = GetDifficult()");
    EXPECT_EQ(runner.Global<double>("easy"), 0.0);
}

TEST_F(ProfileScriptFunctionsTest, DifficultySettingIsCamSpeed)
{
    Run("SetDifficulty(2.9) on = GetDifficulty()");
    EXPECT_EQ(g_CamSpeed, 2);
    EXPECT_TRUE(runner.Global<bool>("on"));
    Run("SetDifficulty('x') on = GetDifficulty()");
    EXPECT_EQ(g_CamSpeed, 0);
    // The type is checked as well because nil would also pass for false in a script.
    EXPECT_EQ(runner.GlobalType("on"), LUA_TBOOLEAN);
    EXPECT_FALSE(runner.Global<bool>("on"));
}

// Each row is a name and a time padded to at least two digits per part. Wider values are not cut,
// so 12, 345, -1 reads "12:345:-1".
TEST_F(ProfileScriptFunctionsTest, RecordsListNamesAndTimes)
{
    ASSERT_TRUE(state.AddRecord(2, {"alice", 1, 2, 3}));
    // A record without a name shows an empty time too, yet keeps its row, so bob stays third.
    ASSERT_TRUE(state.AddRecord(2, {"", 9, 9, 9}));
    ASSERT_TRUE(state.AddRecord(2, {"bob", 12, 345, -1}));
    Run(R"(
        records = GetRecords(2)
        first, second, third = records[1], records[2], records[3]
        count = table.getn(records)
    )");
    EXPECT_EQ(runner.Global<int>("count"), 3);
    EXPECT_EQ(runner.GlobalList("first"), (Texts{"alice", "01:02:03"}));
    EXPECT_EQ(runner.GlobalList("second"), (Texts{"", ""}));
    EXPECT_EQ(runner.GlobalList("third"), (Texts{"bob", "12:345:-1"}));
}

TEST_F(ProfileScriptFunctionsTest, RecordsOfLevelsOutsideTheTablesAreEmpty)
{
    // Level 1 gets a record so that a bad level wrongly mapped to it would show up as a non-empty
    // list.
    ASSERT_TRUE(state.AddRecord(1, {"alice", 1, 2, 3}));
    for (const char* level : {"0", "11", "-1", "1e300", "'x'", "nil"})
    {
        Run(std::string("records = GetRecords(") + level + ")");
        EXPECT_EQ(runner.GlobalType("records"), LUA_TTABLE) << level;
        EXPECT_EQ(runner.GlobalList("records"), Texts{}) << level;
    }
}

// Only the first three laps count, so the 30 second fourth lap is ignored. The best time, 61.29,
// is reached twice and enters once, as 1 minute, 1 second and 29 hundredths.
TEST_F(ProfileScriptFunctionsTest, PlayerRecordIsTheEarliestBestLapOfTheRace)
{
    state.SetProfileName("alice");
    SetLaps({65.5f, 61.29f, 61.29f, 30.0f}, 3);
    Run("entered = CheckPlayerRecords(2) records = GetRecords(2) first = records[1]");
    EXPECT_TRUE(runner.Global<bool>("entered"));
    EXPECT_EQ(runner.GlobalList("first"), (Texts{"alice", "01:01:29"}));
    ASSERT_NE(state.GetScoreTable(2), nullptr);
    EXPECT_EQ(state.GetScoreTable(2)->size(), 1u);
}

TEST_F(ProfileScriptFunctionsTest, PlayerRecordThatIsNotBetterThanSevenStaysOut)
{
    // Seven records from 10.00 to 10.06 seconds fill the list, so a 20 second lap has no place to
    // take.
    for (int i = 0; i < 7; ++i)
        ASSERT_TRUE(state.AddRecord(3, {"fast", 0, 10, i}));
    SetLaps({20.0f}, 1);
    Run("entered = CheckPlayerRecords(3)");
    EXPECT_FALSE(runner.Global<bool>("entered"));
    EXPECT_EQ(state.GetScoreTable(3)->size(), 7u);
}

// Zero, negative, NaN and infinite times are skipped in the search for the best lap. The first
// case passes over 0 and enters 65.5 as 1, 5, 50.
TEST_F(ProfileScriptFunctionsTest, LapsWithoutTimeAreNeitherRecordsNorHideTimedLaps)
{
    struct Case
    {
        std::vector<float> laps;
        std::int32_t lapCount;
        bool entered;
        PScoreRecord record;
    };
    // Every ordering comparison with NaN is false, so a search that took it as the first best
    // would never replace it with 61.25.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {{0.0f, 65.5f, 70.0f}, 3, true, {"p", 1, 5, 50}},
        {{-30.0f, 65.5f}, 2, true, {"p", 1, 5, 50}},
        {{nan, infinity, 61.25f}, 3, true, {"p", 1, 1, 25}},
        {{0.0f, 0.0f, 0.0f}, 3, false, {}},
        {{-1.0f, nan}, 2, false, {}},
    };
    state.SetProfileName("p");
    // Each case has its own level, so its table can hold no record from an earlier case.
    int level = 1;
    for (const Case& c : cases)
    {
        state.ClearRaceData();
        SetLaps(c.laps, c.lapCount);
        Run("entered = CheckPlayerRecords(" + std::to_string(level) + ")");
        EXPECT_EQ(runner.Global<bool>("entered"), c.entered) << level;
        const std::vector<PScoreRecord>& table = *state.GetScoreTable(level);
        // Stops the test on a wrong size, before front() could be called on an empty table.
        ASSERT_EQ(table.size(), c.entered ? 1u : 0u) << level;
        if (c.entered)
        {
            EXPECT_EQ(table.front(), c.record) << level;
        }
        ++level;
    }
}

TEST_F(ProfileScriptFunctionsTest, NoPlayerRecordWithoutLapsOrOutsideTheTables)
{
    SetLaps({20.0f}, 0);
    Run("withoutLaps = CheckPlayerRecords(1)");
    // One lap now counts, which leaves the level number as the only reason for the next two calls
    // to fail.
    SetLaps({20.0f}, 1);
    Run("outside = CheckPlayerRecords(11) negative = CheckPlayerRecords(-1)");
    EXPECT_FALSE(runner.Global<bool>("withoutLaps"));
    EXPECT_FALSE(runner.Global<bool>("outside"));
    EXPECT_FALSE(runner.Global<bool>("negative"));
    EXPECT_EQ(state.GetScoreTable(1)->size(), 0u);
}

// The lap count is far above the 20 stored times, so the search has to stop at the end of the
// times. Lap 5 wins with 75.25, entered as 1, 15, 25, against 81 to 100 for the others.
TEST_F(ProfileScriptFunctionsTest, LapCountBeyondTheLapTimesReadsOnlyTheTimes)
{
    state.SetProfileName("p");
    for (std::int32_t lap = 1; lap <= 20; ++lap)
    {
        state.SetCurrentLap(lap);
        state.SetCurrentLapTime(lap == 5 ? 75.25f : 80.0f + static_cast<float>(lap));
    }
    state.SetLapCount(1000000);
    Run("entered = CheckPlayerRecords(1)");
    EXPECT_TRUE(runner.Global<bool>("entered"));
    ASSERT_EQ(state.GetScoreTable(1)->size(), 1u);
    EXPECT_EQ(state.GetScoreTable(1)->front(), (PScoreRecord{"p", 1, 15, 25}));
}

TEST_F(ProfileScriptFunctionsTest, SaveScoreWritesTheScoreFile)
{
    ASSERT_TRUE(state.AddRecord(1, {"a", 1, 2, 3}));
    // Writing this file makes sure the Data folder exists before the scores are saved into it.
    folder.WriteFile("Data/keep", "");
    Run("saved = SaveScore()");
    EXPECT_TRUE(runner.Global<bool>("saved"));
    EXPECT_TRUE(folder.Exists("Data/scores.dat"));
}

TEST_F(ProfileScriptFunctionsTest, TopSevenListsOutliveARestart)
{
    state.SetProfileName("alice");
    state.SetLapCount(1);
    state.SetCurrentLap(1);
    state.SetCurrentLapTime(65.5f);
    folder.WriteFile("Data/keep", "");
    Run("entered = CheckPlayerRecords(3) saved = SaveScore()");
    ASSERT_TRUE(runner.Global<bool>("entered"));
    ASSERT_TRUE(runner.Global<bool>("saved"));

    // Created only after SaveScore has succeeded, so the score file is complete when the second
    // host and its own script runner ask for level 3.
    CareerHost restarted; // the next run of the game, in the same game folder
    ScriptRunner next;
    ASSERT_TRUE(next.Run("records = GetRecords(3) first = records[1]")) << next.Error();
    EXPECT_EQ(next.GlobalList("first"), (Texts{"alice", "01:05:50"}));
    ASSERT_TRUE(next.Run("empty = GetRecords(1)")) << next.Error();
    EXPECT_TRUE(next.GlobalList("empty").empty());
}

// AddScore hands back its last argument, or nothing when called without one. ResultCount is used
// where no result at all is expected, which differs from returning nil.
TEST_F(ProfileScriptFunctionsTest, ScoreLineStubs)
{
    EXPECT_EQ(Results("AddScore(5)"), Texts{"5"});
    EXPECT_EQ(Results("AddScore(5, 'last')"), Texts{"last"});
    EXPECT_EQ(ResultCount("AddScore()"), 0);
    EXPECT_EQ(Results("IsInTable(1)"), Texts{"false"});
    EXPECT_EQ(Results("GetScoreLine(1)"), (Texts{"", "0"}));
    EXPECT_EQ(ResultCount("SetScoreLine('a', 1, 2)"), 0);
}

// Without a state the setters must do nothing and the getters still return values of their usual
// type. GetRecords returns a table even then, so a script can index the result.
TEST_F(ProfileScriptFunctionsTest, WithoutGameStateGettersGiveDefaults)
{
    g_GameState = nullptr;
    Run("SetPlayerName('x') SetProfileName('y') SetPoints(3) SetPlayerType(true) ClearGameData()");
    EXPECT_EQ(Results("GetPlayerName(), GetProfileName(), GetPoints(), GetScore(), GetDifficult()"),
              (Texts{"", "", "0", "0", "0"}));
    EXPECT_EQ(Results("CheckPlayerRecords(1), SaveScore()"), (Texts{"false", "false"}));
    Run("records = GetRecords(1)");
    EXPECT_EQ(runner.GlobalType("records"), LUA_TTABLE);
}
