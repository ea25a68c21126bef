/*
 * These tests run Lua calls against a level built by the script fixture and compare what comes
 * back with known numbers. Values reach a test either as texts returned directly by a call, or
 * through Lua globals when several results or an object must be kept for a later comparison. Most
 * tests load a level first, then set flags, damage and positions on its cars, because the
 * functions read that state at the moment they are called. Spawn functions that may draw at random
 * are called repeatedly, and each draw is checked against the set or range allowed.
 */
#include "car/PCar.h"
#include "car/PVehicle.h"
#include "career/PEnemyCatalogue.h"
#include "core/ConfigSettings.h"
#include "level/PCamera.h"
#include "tests/script/LevelScriptFixture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

using Texts = std::vector<std::string>;

constexpr float kQuarterTurn = 1.5707964f;

class OpponentScriptFunctionsTest : public LevelScriptTest
{
protected:
    // The global points at a catalogue that is a local of one test and is not owned here. Clearing
    // it keeps the pointer from reaching the next test, even when an assertion ended the body
    // early.
    ~OpponentScriptFunctionsTest() override { g_EnemyCatalogue = nullptr; }

    CPVehicle& Opponent(std::size_t index) const
    {
        // A level must be loaded before this is called. An index past the end throws from at(),
        // which fails the test instead of reading beyond the list.
        return *g_CurrentLevel->GetOpponents().at(index);
    }
    CPVehicle& Player() const { return *g_CurrentLevel->GetCameraTarget(); }
    static void Place(CPVehicle& car, const D3DXVECTOR3& position)
    {
        car.SetPosition(position.x, position.y, position.z);
        car.UpdateTransforms();
    }
    // The small level with its mission: checkpoint 1 of the bands k1 and k2,
    // the source "garage" (30, 30, 1) in group "1" with flag 1 and the bands
    // ka and kb.
    void LoadLevelWithMission()
    {
        LoadLevel();
        folder.WriteFile("Data/Levels/mission1", "12.5 100 200 0 k1,30;k2,70 50 k3,100\n"
                                                 "sources\n"
                                                 "garage 1 1 0.5 ka,50;kb,50\n");
        // The script call reads the mission by name, so the file has to be written first.
        Run("LoadMissionInfo('mission1')");
    }
    // The distance from the player car of the spawn point a call returns.
    double SpawnDistance(const std::string& call)
    {
        const std::vector<std::string> results = Results(call);
        // ASSERT_EQ needs a function returning void, so the count is checked with EXPECT_EQ and
        // the early return keeps the indexing below in range. The 0.0 returned also fails the
        // caller's lower bound of about 30.
        EXPECT_EQ(results.size(), 3u) << call;
        if (results.size() != 3)
            return 0.0;
        const D3DXVECTOR3& player = Player().GetPosition();
        return std::hypot(std::stod(results[1]) - player.x, std::stod(results[2]) - player.y);
    }
};

} // namespace

TEST_F(OpponentScriptFunctionsTest, EnemyDataReadsTheCatalogueAndAddsNothing)
{
    EXPECT_EQ(Results("GetEnemyData('orc')"), Texts({"0", "", "0", "", ""}));
    CPEnemyCatalogue catalogue;
    // The values come back in another order than they are stored: 1.5, 2.5, a, b, c is returned as
    // 1.5, b, 2.5, a, c.
    catalogue.Set("orc", {1.5f, 2.5f, "a", "b", "c"});
    g_EnemyCatalogue = &catalogue;
    EXPECT_EQ(Results("GetEnemyData('orc')"), Texts({"1.5", "b", "2.5", "a", "c"}));
    EXPECT_EQ(Results("GetEnemyData('elf')"), Texts({"0", "", "0", "", ""}));
    // Asking for the unknown 'elf' must not insert an empty record, as a lookup with a map's
    // operator[] would.
    EXPECT_EQ(catalogue.size(), 1u);
    EXPECT_FALSE(runner.Run("GetEnemyData({})"));
}

TEST_F(OpponentScriptFunctionsTest, StubsReadTheirArgumentsOnly)
{
    EXPECT_EQ(ResultCount("GetAICount()"), 0);
    EXPECT_EQ(Results("GetAICount(7)"), Texts({"7"}));
    EXPECT_EQ(ResultCount("AddEnemy('orc', 1, 2)"), 0);
    EXPECT_EQ(ResultCount("DumpAIInfo()"), 0);
}

TEST_F(OpponentScriptFunctionsTest, WithoutALevelOpponentFunctionsReturnNothing)
{
    for (const char* call :
         {"GetEnemyType(1, 1)", "GetPositionForEnemy('s', 1, 'k', 0, 0)", "IsEnemySourceNear(1, 1)",
          "GetNearestBrevanPlayer(0, 0, 0, true)", "GetNearestKetharPlayer(0, 0, 0)",
          "GetAIDamage('bmw')", "GetAIPositions()"})
        EXPECT_EQ(ResultCount(call), 0) << call;
    // Unlike the calls above, these two still return a number each when there is no level.
    EXPECT_EQ(Results("IsLightLeft(), IsDarkLeft()"), Texts({"0", "0"}));
}

TEST_F(OpponentScriptFunctionsTest, EnemyTypeComesFromANearSourceOfTheFlag)
{
    LoadLevelWithMission();
    // The player stands 30 units from the source at (30, 30), which counts as near; the next test
    // uses 50, which does not.
    Place(Player(), {30.0f, 0.0f, 1.0f});
    for (int draw = 0; draw < 20; ++draw)
    {
        const Texts results = Results("GetEnemyType('1', 1)");
        ASSERT_EQ(results.size(), 4u);
        EXPECT_TRUE(results[0] == "ka" || results[0] == "kb") << results[0];
        // After the band come the near flag and the position of the source, not that of the player
        // at (30, 0).
        EXPECT_EQ(Texts(results.begin() + 1, results.end()), Texts({"true", "30", "30"}));
    }
    EXPECT_EQ(Results("IsEnemySourceNear(1, '1'), IsEnemySourceNear(true, 1)"),
              Texts({"true", "true"}));
    EXPECT_EQ(Results("IsEnemySourceNear(0, '1'), IsEnemySourceNear(1, 'other')"),
              Texts({"false", "false"}));
}

TEST_F(OpponentScriptFunctionsTest, EnemyTypeFallsBackToTheMissionCheckpoint)
{
    LoadLevelWithMission();
    Place(Player(), {30.0f, -20.0f, 1.0f}); // 50 units from the source
    const Texts fromCheckpoint = Results("GetEnemyType(1, 1)");
    ASSERT_EQ(fromCheckpoint.size(), 4u);
    EXPECT_TRUE(fromCheckpoint[0] == "k1" || fromCheckpoint[0] == "k2") << fromCheckpoint[0];
    EXPECT_EQ(Texts(fromCheckpoint.begin() + 1, fromCheckpoint.end()),
              Texts({"false", "30", "-20"}));
    EXPECT_EQ(Results("IsEnemySourceNear(1, 1)"), Texts({"false"}));
    // The mission has only checkpoint 1, so 0 and 2 miss on either side. The huge values do not
    // fit an integer and must be turned down before any conversion. All of them give an empty type
    // with the player's position.
    for (const char* call : {"GetEnemyType(0, 1)", "GetEnemyType(2, 1)", "GetEnemyType(1e300, 1)",
                             "GetEnemyType(-1e300, 1)", "GetEnemyType('x', 1)"})
        EXPECT_EQ(Results(call), Texts({"", "false", "30", "-20"})) << call;
}

TEST_F(OpponentScriptFunctionsTest, TypedSpawnPointIsTheGivenPointMovedByTwo)
{
    CPLevel& level = LoadLevel();
    for (const float speed : {0.0f, 5.0f})
    {
        level.SetCarSpeed(speed);
        for (int draw = 0; draw < 50; ++draw)
        {
            EXPECT_EQ(Results("GetPositionForEnemy('s', 3, 'orc', 10, 20)"),
                      Texts({"true", "12", "22"}));
            // The point is still returned when it is refused: 1479 + 2 = 1481 comes with false in
            // front.
            EXPECT_EQ(Results("GetPositionForEnemy('s', 3, 'orc', 1479, 0)"),
                      Texts({"false", "1481", "2"}));
        }
    }
}

TEST_F(OpponentScriptFunctionsTest, UntypedSpawnPointLiesAroundThePlayerCar)
{
    CPLevel& level = LoadLevel();
    for (const float speed : {0.0f, 5.0f})
    {
        level.SetCarSpeed(speed);
        for (int draw = 0; draw < 50; ++draw)
        {
            const double distance = SpawnDistance("GetPositionForEnemy('s', 3, nil, 0, 0)");
            EXPECT_GE(distance, 30.0 - 1e-3) << speed;
            // The limits 30 and 30 * sqrt(2), about 42.4, are the nearest and farthest distances
            // from the centre to the edge of a square with half side 30.
            EXPECT_LE(distance, 30.0 * std::sqrt(2.0) + 1e-3) << speed;
        }
    }
    Place(Player(), {1520.0f, 0.0f, 1.0f});
    EXPECT_EQ(Results("GetPositionForEnemy('s', 3)")[0], "false");
}

TEST_F(OpponentScriptFunctionsTest, NearestBrevanPassesOverWreckedCarsNearestKetharDoesNot)
{
    LoadLevel();
    CPVehicle& light = Opponent(0);
    CPVehicle& dark = Opponent(1);
    light.SetFlags(CPVehicle::kLightSide);
    dark.SetFlags(CPVehicle::kDarkSide);
    Place(light, {0.0f, 0.0f, 0.0f});
    Place(dark, {10.0f, 0.0f, 0.0f});
    // Without a side the player's car is no candidate, so only the two opponents compete.
    Player().SetFlags(0);
    runner.SetGlobalObject("light", &light);
    runner.SetGlobalObject("dark", &dark);

    Run("x, y, z, car, d = GetNearestBrevanPlayer(3, 4, 0, false)");
    EXPECT_EQ(Results("car == light, d, x, y, z"), Texts({"true", "5", "0", "0", "0"}));
    light.SetDamage(100.0f);
    // Damage 100 takes the light car out, and the dark car is no substitute, so nothing is
    // returned at all.
    EXPECT_EQ(ResultCount("GetNearestBrevanPlayer(3, 4, 0, false)"), 0);
    dark.SetFlags(CPVehicle::kTrafficCar);
    Run("x, y, z, car, d = GetNearestBrevanPlayer(3, 4, 0, true)");
    EXPECT_EQ(Results("car == dark, x"), Texts({"true", "10"}));
    Player().SetFlags(CPVehicle::kLightSide);
    Place(Player(), {3.0f, 5.0f, 0.0f});
    Run("x, y, z, car, d = GetNearestBrevanPlayer(3, 4, 0, true)");
    // The player's car now counts too: it is 1 unit from (3, 4), while the car at (10, 0) is about
    // 8.1 away.
    EXPECT_EQ(Results("d, x, y"), Texts({"1", "3", "5"}));

    dark.SetFlags(CPVehicle::kDarkSide);
    dark.SetDamage(150.0f);
    Run("x, y, z, car, d = GetNearestKetharPlayer(13, 4, 0)");
    // A damage of 150 does not exclude the car here; from (13, 4) to (10, 0) is 5.
    EXPECT_EQ(Results("car == dark, d"), Texts({"true", "5"}));
}

TEST_F(OpponentScriptFunctionsTest, SidesLeftCountOnlyTheFirstFiveOpponents)
{
    WriteLevelWithOpponents(4);
    CPLevel& level = LoadLevel();
    ASSERT_EQ(level.GetOpponents().size(), 6u);
    for (const CPRefPtrT<CPVehicle>& car : level.GetOpponents())
        car->SetFlags(0);
    // Index 5 is the sixth car, so its flags must not show in either result.
    Opponent(5).SetFlags(CPVehicle::kLightSide | CPVehicle::kDarkSide);
    EXPECT_EQ(Results("IsLightLeft(), IsDarkLeft()"), Texts({"0", "0"}));
    Opponent(4).SetFlags(CPVehicle::kLightSide);
    Opponent(3).SetFlags(CPVehicle::kDarkSide);
    EXPECT_EQ(Results("IsLightLeft(), IsDarkLeft()"), Texts({"1", "1"}));
    Opponent(4).SetDamage(100.0f);
    Opponent(3).SetDamage(99.0f);
    // Damage 100 removes the light car from the count, while 99 leaves the dark one in.
    EXPECT_EQ(Results("IsLightLeft(), IsDarkLeft()"), Texts({"0", "1"}));
}

TEST_F(OpponentScriptFunctionsTest, AIDamageFindsTheOpponentByItsModelName)
{
    LoadLevel();
    Opponent(1).SetCarName("bmw");
    Opponent(1).SetDamage(40.0f);
    Opponent(0).SetDamage(7.0f);
    // The longer name 'bmw_i745' finds the car named "bmw", so the match is not plain equality.
    // The damages 40 and 7 differ to show which car answered.
    EXPECT_EQ(Results("GetAIDamage('bmw_i745'), GetAIDamage('bmw')"), Texts({"40", "40"}));
    EXPECT_EQ(Results("GetAIDamage('" + Opponent(0).GetCarName() + "')"), Texts({"7"}));
    EXPECT_EQ(Results("GetAIDamage('nobody'), GetAIDamage()"), Texts({"0", "0"}));
}

TEST_F(OpponentScriptFunctionsTest, MapMarkersLieOnTheMapOrBeyondItsEdge)
{
    CPLevel& level = LoadLevel();
    ASSERT_TRUE(level.GetCamera()->SetYaw(kQuarterTurn));
    Player().SetFlags(CPVehicle::kLightSide);
    const D3DXVECTOR3& player = Player().GetPosition();
    // Taking a tenth of the level's larger side keeps the expected marker offset independent of
    // the level's size.
    const float tenth = 0.1f * std::max(level.GetWidth(), level.GetDepth());
    state.PanelPositions()["bmw"] = {player.x + tenth, player.y};
    state.PanelPositions()["uaz"] = {player.x - 2000.0f, player.y};
    Run("count, markers = GetAIPositions()");
    // Each marker takes three entries, two screen coordinates and a flag for lying beyond the
    // edge, so two cars give 6.
    EXPECT_EQ(runner.Global<int>("count"), 6);
    const Texts markers = Results("unpack(markers, 1, 6)");
    ASSERT_EQ(markers.size(), 6u);
    const double screenWidth = g_ScreenWidth;
    EXPECT_NEAR(std::stod(markers[0]), screenWidth - 59.0, 1e-3);
    EXPECT_NEAR(std::stod(markers[1]), 100.0, 1e-3);
    EXPECT_EQ(markers[2], "false");
    EXPECT_NEAR(std::stod(markers[3]), screenWidth + 50.0, 1e-3);
    EXPECT_NEAR(std::stod(markers[4]), 100.0, 1e-3);
    EXPECT_EQ(markers[5], "true");
}

TEST_F(OpponentScriptFunctionsTest, PlayersPanelRanksByScoreLaterNamesFirstAmongEquals)
{
    state.ClearRaceData();
    state.RaceProgressOf("0") = {2, {}, 10};
    state.RaceProgressOf("1") = {1, {}, 20};
    state.RaceProgressOf("3") = {1, {}, 50};
    state.SetPlayerProgress(5);
    state.SetCurrentLap(4);
    Run("panel = SetPlayersPanel()");
    // The order fits the product of the first and last figures: "3" has 1 * 50 = 50, while "1" and
    // "0" have 1 * 20 and 2 * 10, and "10" has lap 4 * progress 5, all 20. Those equals run in
    // descending text order, as do "4" and "2", which have no record.
    EXPECT_EQ(runner.GlobalList("panel"), Texts({"3", "10", "1", "0", "4", "2"}));
    // Ranking names without a record must not create one for them.
    EXPECT_EQ(state.RaceProgress().size(), 3u);
}

TEST_F(OpponentScriptFunctionsTest, SingleCarFunctionsActOnTheCarGiven)
{
    LoadLevel();
    CPVehicle& car = Opponent(0);
    runner.SetGlobalObject("car", &car);
    Run("SetAbilitiesCountAI(car, 3.7)");
    // The fraction is dropped, not rounded: 3.7 becomes 3.
    EXPECT_EQ(car.GetAbilityCount(), 3);
    EXPECT_EQ(Results("ActivateAbilitiesAI(car)"), Texts({"3"}));
    ASSERT_TRUE(car.GetCar().IsSet());
    EXPECT_EQ(Numbers("GetPlayerSpeedAI(car)"), std::vector<double>({car.GetCar()->GetSpeed()}));

    // This quaternion is a quarter turn about z, since 0.7071068 is the sine and cosine of 45
    // degrees. It brings the car's heading onto the x axis.
    car.SetRotation(0.0f, 0.0f, 0.7071068f, 0.7071068f);
    const std::vector<double> direction = Numbers("GetPlayerDirectionAI(car)");
    ASSERT_EQ(direction.size(), 3u);
    EXPECT_NEAR(direction[0], 1.0, 1e-5);
    EXPECT_NEAR(direction[1], 0.0, 1e-5);
    EXPECT_NEAR(direction[2], 0.0, 1e-5);

    const float nan = std::nanf("");
    car.SetRotation(nan, nan, nan, nan);
    // A rotation that is not a number must give a zero direction, so that no NaN reaches the
    // script.
    EXPECT_EQ(Numbers("GetPlayerDirectionAI(car)"), std::vector<double>({0.0, 0.0, 0.0}));

    EXPECT_FALSE(car.IsNitroAI());
    Run("PlayerNitroAI(car) PlayerNitroAI(car, 1, 2)");
    EXPECT_TRUE(car.IsNitroAI());

    // A nil car is accepted: the numeric queries answer 0, the direction returns no values, and
    // the calls below have nothing to act on.
    EXPECT_EQ(Results("ActivateAbilitiesAI(nil), GetPlayerSpeedAI(nil)"), Texts({"0", "0"}));
    EXPECT_EQ(ResultCount("GetPlayerDirectionAI(nil)"), 0);
    Run("PlayerNitroAI() SetAbilitiesCountAI(nil, 2)");
}
