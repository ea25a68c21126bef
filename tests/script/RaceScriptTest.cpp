// A race run by a Lua script, as a game script runs one: it makes and starts
// the level, drives the player car with its own inputs every frame, reads the
// race events the engine posts, and ends with the times of its laps.

#include "core/PScriptTask.h"
#include "level/PAIManager.h"
#include "tests/script/LevelScriptFixture.h"
#include "tests/support/RaceReferee.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace
{

// The script's part: the race events it was sent, and a driver that aims a
// few lines ahead on the racing line and brakes into sharp turns.
constexpr const char* kRaceScript = R"(
events = {}
driving = true
local told = {show_message = true, place = true, game_over = true, checkpoint = true,
              level_failed = true}
function race(task)
    while SetNextCommand(task) do
        local name = GetCurrentCommand(task)
        if told[name] then
            events[#events + 1] = name .. ' ' .. table.concat({GetCurrentParams(task)}, ',')
        end
    end
    if not driving then
        return
    end
    local x, y, z = GetPlayerPosition()
    local cx, cy = GetClosestLineCenter(x, y, z, 4)
    if cx == nil then
        return
    end
    local fx, fy = GetPlayerDirection()
    local dx, dy = cx - x, cy - y
    local angle = math.atan2(fx * dy - fy * dx, fx * dx + fy * dy)
    local speed = GetPlayerSpeed()
    local throttle = 0
    if speed < 16 then
        throttle = 1
    end
    if speed > 22 or (math.abs(angle) > 0.4 and speed > 12) then
        throttle = -1
    end
    SetCarParams(player, throttle, math.max(-0.7, math.min(0.7, -1.5 * angle)))
end
)";

class RaceScriptTest : public LevelScriptTest
{
protected:
    RaceScriptTest()
    {
        g_AIManager = &manager;
        LevelFileBuilder::WriteSmallLevel(folder, LevelFileBuilder::RaceLevel(2));
    }
    ~RaceScriptTest() override
    {
        delete g_CurrentLevel;
        g_AIManager = nullptr;
    }

    // Starts the race of `laps` laps from the script (a time attack when
    // `timeAttack`), with its task receiving what "game_interface", "jeep"
    // and the category "main" are sent.
    void StartRace(int laps = 3, bool timeAttack = false)
    {
        Run(kRaceScript);
        Run("SetNumRounds(" + std::to_string(laps) + ") InitLevel('level1', false, " +
            (timeAttack ? "true" : "false") + ")");
        ASSERT_NE(g_CurrentLevel, nullptr);
        ASSERT_NE(g_CurrentLevel->GetPlayerCar(), nullptr);
        runner.SetGlobalObject("player", g_CurrentLevel->GetPlayerCar());
        CPScriptTask& task = runner.AddScriptTask("race");
        runner.Dispatcher().RegisterName("game_interface", &task);
        runner.Dispatcher().RegisterName("jeep", &task);
        runner.Dispatcher().AddToCategory("main", &task);
        Run("SetUpdateTime(true) StartLevel()");
    }
    // Frames until the script was told the game is over and both opponents
    // finished, at most ten simulated minutes.
    void RunToTheEnd()
    {
        for (int second = 0; second < 600 && !Ended(); ++second)
            ASSERT_TRUE(runner.StepFrames(60)) << runner.Error();
    }
    bool Ended()
    {
        const Texts events = runner.GlobalList("events");
        if (events.empty() || events.back() != "game_over ")
            return false;
        for (std::size_t i = 0; i < 2; ++i)
        {
            const CPVehicle& car = *g_CurrentLevel->GetOpponents()[i];
            if (state.FindRaceProgress(car.GetCarName() + std::to_string(i)).lap <= 3)
                return false;
        }
        return true;
    }

    CPAIManager manager;
};

} // namespace

TEST_F(RaceScriptTest, AScriptDrivesThreeLapsAgainstTwoOpponentsToTheFinish)
{
    StartRace();
    RunToTheEnd();
    ASSERT_TRUE(Ended()) << "the race did not end within ten minutes";
    EXPECT_EQ(Numbers("GetCurrentRound()"), std::vector<double>{4.0});

    const std::array<std::int32_t, 3>& order = g_CurrentLevel->GetFinishingOrder();
    const auto place = std::find(order.begin(), order.end(), CPLevel::kPlayerFinisherId);
    ASSERT_NE(place, order.end());
    static const char* const kPlaces[] = {"1st", "2nd", "3rd"};
    const bool won = place == order.begin();
    EXPECT_EQ(runner.GlobalList("events"),
              (Texts{"show_message krug_proiden!", "show_message posledniy_krug!",
                     std::string("place ") + kPlaces[place - order.begin()],
                     won ? "show_message finish!" : "show_message lost!", "game_over "}));
    std::array<std::int32_t, 3> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::array<std::int32_t, 3>{0, 1, CPLevel::kPlayerFinisherId}));

    // UpdateRoundsTime: minutes, seconds, hundredths and done for laps 1 to 10.
    Run("count, laps = UpdateRoundsTime()");
    for (int lap = 1; lap <= 3; ++lap)
    {
        const std::string entry = "laps[" + std::to_string(4 * lap - 3) + "] * 60 + laps[" +
                                  std::to_string(4 * lap - 2) + "]";
        const std::vector<double> seconds = Numbers(entry);
        ASSERT_EQ(seconds.size(), 1u);
        EXPECT_GT(seconds[0], 5.0) << "lap " << lap;
        EXPECT_EQ(Numbers("laps[" + std::to_string(4 * lap) + "]"), std::vector<double>{1.0});
    }
}

TEST_F(RaceScriptTest, TheLevelTimeRunningOutFailsTheLevelOnce)
{
    StartRace();
    Run("SetLevelTime(2)");
    ASSERT_TRUE(runner.StepFrames(240)) << runner.Error();
    const Texts events = runner.GlobalList("events");
    EXPECT_EQ(std::count(events.begin(), events.end(), "level_failed "), 1);
    EXPECT_EQ(Numbers("GetCheckpointTime()").size(), 3u);
}

// On the small level, whose gates are checkpoints: the player stands in the
// first gate (20 + 9 seconds to the next) and never reaches the second.
TEST_F(RaceScriptTest, ACheckpointMissedInTimeLosesTheRace)
{
    LevelFileBuilder::WriteSmallLevel(folder);
    StartRace();
    Run("driving = false SetLevelStarted(true) SetPosition(player, 120, 0, 1)");
    ASSERT_TRUE(runner.StepFrames(60)) << runner.Error();
    EXPECT_EQ(runner.GlobalList("events"), Texts{"checkpoint checkpoint!,0"});
    ASSERT_TRUE(runner.StepFrames(27 * 60)) << runner.Error();
    EXPECT_EQ(runner.GlobalList("events").size(), 1u) << "time is left";
    ASSERT_TRUE(runner.StepFrames(3 * 60)) << runner.Error();
    EXPECT_EQ(runner.GlobalList("events"),
              (Texts{"checkpoint checkpoint!,0", "checkpoint timeout!,1", "show_message lost!",
                     "game_over "}));
    EXPECT_TRUE(g_CurrentLevel->IsRaceOver());
}

// A time attack of one lap: the lap becomes the level's best run, and the
// next time attack on the level races against that run's car.
TEST_F(RaceScriptTest, ATimeAttackLapBecomesTheBestRunThatTheNextAttackReplays)
{
    StartRace(1, true);
    ASSERT_TRUE(g_CurrentLevel->GetOpponents().empty()) << "alone against the clock";
    for (int second = 0; second < 300 && runner.GlobalList("events").empty(); ++second)
        ASSERT_TRUE(runner.StepFrames(60)) << runner.Error();
    for (int second = 0; second < 300 && runner.GlobalList("events").back() != "game_over ";
         ++second)
        ASSERT_TRUE(runner.StepFrames(60)) << runner.Error();
    EXPECT_EQ(runner.GlobalList("events"), (Texts{"show_message finish!", "game_over "}));
    Run("minutes, seconds, hundredths = GetBestTimeAttack()");
    const double best = runner.Global<double>("minutes") * 60.0 + runner.Global<double>("seconds") +
                        runner.Global<double>("hundredths") * 0.01;
    EXPECT_GT(best, 10.0);
    const PLevelRecord* record = state.GetLevelRecord(1);
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(record->run.empty());
    EXPECT_EQ(record->carName, "jeep");

    Run("DeleteLevel() events = {} SetNumRounds(1) InitLevel('level1', false, true) "
        "StartLevel()");
    ASSERT_NE(g_CurrentLevel, nullptr);
    const CPGameObject* bestRun = g_CurrentLevel->GetRecordObject();
    ASSERT_NE(bestRun, nullptr) << "the best run's car races along";
    ASSERT_TRUE(runner.StepFrames(120)) << runner.Error();
    const D3DXVECTOR3 twoSeconds = bestRun->GetPosition();
    ASSERT_TRUE(runner.StepFrames(120)) << runner.Error();
    const D3DXVECTOR3 moved = bestRun->GetPosition() - twoSeconds;
    EXPECT_GT(D3DXVec3Length(&moved), 10.0f) << "it follows the recorded run";
}

// Scripts stop, restart and delete levels in the middle of a race; the tasks
// the level put into the frame loop never reach an ended level or car.
TEST_F(RaceScriptTest, LevelsStoppedRestartedAndDeletedMidRaceLeaveNothingBehind)
{
    StartRace();
    const auto frames = [this](int count)
    { ASSERT_TRUE(runner.StepFrames(count)) << runner.Error(); };
    frames(120);
    Run("StartLevel()");
    frames(60);
    Run("StopLevel()");
    frames(60);
    Run("StartLevel()");
    frames(60);
    Run("DeleteLevel()");
    EXPECT_EQ(g_CurrentLevel, nullptr);
    frames(60);
    Run("InitLevel('level1', false) StartLevel()");
    ASSERT_NE(g_CurrentLevel, nullptr);
    runner.SetGlobalObject("player", g_CurrentLevel->GetPlayerCar());
    frames(120);
    Run("InitLevel('level1', false)");
    frames(60);
    Run("DeleteLevel() DeleteLevel() StopLevel() StartLevel()");
    frames(60);
    EXPECT_EQ(g_CurrentLevel, nullptr);
}

// The race level's centreline in driving order and its finish line.
RaceReferee RaceLevelReferee()
{
    const float x = LevelFileBuilder::kPathWidth * 0.5f;
    const float y = LevelFileBuilder::kPathDepth * 0.5f;
    return RaceReferee({{-x, -y, 0.0f}, {x, -y, 0.0f}, {x, y, 0.0f}, {-x, y, 0.0f}},
                       D3DXVECTOR3(0.0f, -y, 0.0f));
}

// The panel ranks the cars as the race stands: the player waits on the grid
// while a slow and a fast opponent drive off; the order comes from the
// records the race tick keeps, checked against the referee.
TEST_F(RaceScriptTest, ThePositionPanelRanksTheCarsAsTheRaceStands)
{
    folder.WriteFile("Data/Descriptions/slow.xml",
                     LevelFileBuilder::RaceCarDescription()
                         .Set("physics/params/speed", "max_front_speed", "18")
                         .Text());
    folder.WriteFile("Data/Meshes/tvr1_enemy.rdf", "type=car.p3d\ndescription=slow.xml\n");
    StartRace();
    Run("driving = false");
    RaceReferee referee = RaceLevelReferee();
    const auto positions = []
    {
        std::vector<D3DXVECTOR3> cars;
        for (const CPRefPtrT<CPVehicle>& car : g_CurrentLevel->GetOpponents())
            cars.push_back(car->GetPosition());
        return cars;
    };
    referee.Watch(0.0f, positions());
    for (int frame = 1; frame <= 20 * 60; ++frame)
    {
        ASSERT_TRUE(runner.StepFrames(1)) << runner.Error();
        referee.Watch(static_cast<float>(frame) / 60.0f, positions());
    }
    ASSERT_GT(referee.Distance(1) - referee.Distance(0), 20.0f) << "the fast car leads";
    ASSERT_GT(referee.Distance(0), 100.0f);
    Run("panel = SetPlayersPanel()");
    EXPECT_EQ(runner.GlobalList("panel"), (Texts{"1", "0", "10", "4", "3", "2"}));
}

// The map's markers are the positions the race tick stores, and an
// opponent of the player's side is marked as an ally by its car model.
TEST_F(RaceScriptTest, TheMapMarksTheOpponentsTheTickStoresWithTheirSides)
{
    StartRace();
    g_CurrentLevel->GetPlayerCar()->SetFlags(CPVehicle::kLightSide);
    g_CurrentLevel->GetOpponents()[0]->SetCarName("uaz1");
    g_CurrentLevel->GetOpponents()[1]->SetCarName("bmw2");
    ASSERT_TRUE(runner.StepFrames(1)) << runner.Error();
    Run("count, markers = GetAIPositions()");
    EXPECT_EQ(runner.Global<int>("count"), 6);
    EXPECT_EQ(Results("markers[3], markers[6]"), Texts({"true", "false"}));
}
