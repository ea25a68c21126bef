/*
 * Runs races on a small level and checks the commands, clocks and records that come out of them.
 * The level posts commands by name or category, script tasks registered with the dispatcher queue
 * them, and the tests drain those queues as text after each tick. A test loads the level, starts
 * the race, sets the global frame time and ticks, in that order. The last test drives a complete
 * race through its own host and compares the level's laps and places with those of a separate
 * referee.
 */
#include "Render/PPerspectiveCamera.h"
#include "Render/PSceneLoader.h"
#include "car/PVehicle.h"
#include "career/PGameState.h"
#include "core/ConfigSettings.h"
#include "core/Globals.h"
#include "core/PAABox.h"
#include "core/PCommand.h"
#include "core/PScriptTask.h"
#include "core/PTaskList.h"
#include "level/PAIManager.h"
#include "level/PCamera.h"
#include "level/PLevel.h"
#include "tests/support/LevelFileBuilder.h"
#include "tests/support/RaceHost.h"
#include "tests/support/RenderTestHost.h"
#include "tests/support/ScopedLevelGlobals.h"
#include "tests/support/ScopedRuntime.h"
#include "tests/support/TempFolder.h"
#include "world/PPhysicsWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

using Strings = std::vector<std::string>;

// The small level loaded without rolling cars, with the opponents' manager,
// and script tasks that record what is sent to "game_interface", "jeep",
// "gamemenu" and the category "main" as "receiver command parameters". The
// cars are locked so that they stay where a test puts them.
class LevelRaceTest : public testing::Test
{
protected:
    // The old rolling flag is saved before the body overwrites it, and the destructor puts it
    // back. Lap count and race data are set here, ahead of any loading.
    LevelRaceTest() : m_previousRolling(g_Rolling)
    {
        g_Rolling = 0;
        g_AIManager = &manager;
        gameState.SetLapCount(3);
        gameState.ClearRaceData();
        // Listen appends the new receiver before it returns the dispatcher. C++17 evaluates the
        // object of a call before its arguments, so receivers.back() is the task just made.
        for (const char* name : {"game_interface", "jeep", "gamemenu"})
            Listen(name).RegisterName(name, receivers.back().get());
        Listen("main").AddToCategory("main", receivers.back().get());
        level->SetClock([] { return DWORD{1234}; });
    }
    ~LevelRaceTest() override
    {
        // The level goes first, while the manager it can reach through the global still exists.
        level.reset();
        g_AIManager = nullptr;
        g_Rolling = m_previousRolling;
    }

    // Receivers and names grow together, and Sent relies on the same index meaning the same
    // listener in both.
    CPCommandDispatcher& Listen(const std::string& name)
    {
        receivers.push_back(std::make_unique<CPScriptTask>());
        receivers.back()->Begin();
        names.push_back(name);
        return runtime.Dispatcher();
    }
    void Load(bool singleRace = false, bool timeAttack = false)
    {
        LevelFileBuilder::WriteSmallLevel(folder);
        ASSERT_TRUE(level->Load(LevelFileBuilder::kSmallLevelName, singleRace, timeAttack));
        ASSERT_NE(level->GetPlayerCar(), nullptr);
        // Locking comes after loading because the cars do not exist earlier. The opponents are
        // locked as well as the player, so none of them can reach a checkpoint or the finish by
        // itself.
        level->GetPlayerCar()->SetLocked(true);
        for (const CPRefPtrT<CPVehicle>& opponent : level->GetOpponents())
            opponent->SetLocked(true);
    }
    // Draining the queues drops the messages of the start, so a test sees only what its own ticks
    // cause.
    void StartRace()
    {
        level->Start();
        Sent();
    }
    void Tick(float frameTime)
    {
        // The level takes its frame time from the global, so it has to be set before the tick.
        g_FrameTime = frameTime;
        level->Tick();
    }
    // Everything sent since the last call, in order, but the cars' own
    // reports (their parameters and the track arrows).
    Strings Sent()
    {
        static const Strings kCarReports = {"set_car_params", "set_car_params2", "update_arrows"};
        Strings sent;
        // Queues are emptied one receiver after another, in the order they were registered.
        // Commands of one receiver keep their order, but those of different receivers are grouped
        // and not sorted by time: everything for "game_interface" comes before anything for
        // "jeep".
        for (std::size_t i = 0; i < receivers.size(); ++i)
        {
            while (receivers[i]->SetNextCommand())
            {
                const CPCommand* command = receivers[i]->GetCurrentCommand();
                if (std::find(kCarReports.begin(), kCarReports.end(), command->GetName()) !=
                    kCarReports.end())
                    continue;
                std::string text = names[i] + " " + command->GetName();
                // The first parameter follows a space and the others a comma, so two parameters
                // read as "game_interface checkpoint checkpoint!,0".
                for (std::size_t p = 0; p < command->GetParams().size(); ++p)
                    text += (p == 0 ? " " : ",") + command->GetParams()[p];
                sent.push_back(text);
            }
        }
        return sent;
    }
    void PutPlayerInto(const CPGameObject& object)
    {
        // The centre of the bounds lies inside the object, so the next tick finds the player in
        // it.
        const D3DXVECTOR3 centre = object.GetBoundsBox().centre;
        level->GetPlayerCar()->SetPosition(centre.x, centre.y, centre.z);
    }
    const CPLevel::Checkpoint& CheckpointAt(std::size_t i) const
    {
        return level->GetCheckpoints().at(i);
    }

    TempFolder folder;
    RenderTestHost host;
    ScopedRuntime runtime;
    CPSceneLoader loader;
    CPPhysicsWorld world;
    CPGameState gameState;
    ScopedLevelGlobals globals{loader, world, gameState};
    CPAIManager manager;
    std::vector<std::unique_ptr<CPScriptTask>> receivers;
    Strings names;
    std::unique_ptr<CPLevel> level = std::make_unique<CPLevel>();

private:
    std::int32_t m_previousRolling;
};

TEST_F(LevelRaceTest, StartPutsTheRaceTasksInOrderAndTellsTheMenu)
{
    // Set before the start, which posts the amount to the menu with two decimals: 1234.5 becomes
    // "1234.50".
    gameState.SetMoney(1234.5f);
    Load();
    level->Start();
    const std::vector<CPTask*> tasks = runtime.TaskList().GetTasks();
    std::vector<int> keys;
    for (const CPTask* task : tasks)
        keys.push_back(task->GetKey());
    EXPECT_TRUE(runtime.TaskList().Contains(&manager));
    EXPECT_TRUE(runtime.TaskList().Contains(&world));
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    EXPECT_NE(std::find(keys.begin(), keys.end(), CPLevel::kTickTaskKey), keys.end());
    EXPECT_EQ(manager.GetKey(), CPAIManager::kTaskKey);
    EXPECT_EQ(world.GetKey(), CPPhysicsWorld::kTaskKey);
    EXPECT_EQ(Sent(), (Strings{"gamemenu set_money 1234.50", "gamemenu init_game_interface"}));
    EXPECT_EQ(level->GetTimeLimit(), CPLevel::kStartTimeLimit);
    EXPECT_TRUE(level->GetPlayerCar()->IsActive());
    EXPECT_FALSE(level->GetPathLines().empty()) << "the race progress is set up";

    // A replaced or stopped task stays in the list until RemoveFinished is called, so the lists
    // are compared only after that. An equal size then shows that the second start did not leave
    // two ticks running.
    const std::size_t listed = runtime.TaskList().size();
    level->Start();
    runtime.TaskList().RemoveFinished();
    EXPECT_EQ(runtime.TaskList().size(), listed) << "a second start replaces the tick";
    level->Stop();
    runtime.TaskList().RemoveFinished();
    for (const CPTask* task : runtime.TaskList().GetTasks())
        EXPECT_NE(task->GetKey(), CPLevel::kTickTaskKey);
}

// The messages of the race's end by the player's place and the place the
// script asked for; a second tick adds nothing.
TEST_F(LevelRaceTest, TheFinishingPlacesEndTheRace)
{
    struct Case
    {
        std::int32_t placeToFinish;
        std::vector<std::int32_t> finishers;
        Strings sent;
        bool finished;
    };
    const std::int32_t player = CPLevel::kPlayerFinisherId;
    const Strings won = {"game_interface show_message finish!", "jeep game_over"};
    const Strings lost = {"game_interface show_message lost!", "jeep game_over"};
    const auto with = [](Strings first, const Strings& rest)
    {
        first.insert(first.end(), rest.begin(), rest.end());
        return first;
    };
    // The place asked for counts from zero: with 1, the player wins as second and loses as third.
    // With -1 the race is over without a result, so only the place is sent and the level does not
    // count as finished. In the last case three others fill the places, so the player loses
    // without being given one.
    const Case cases[] = {
        {0, {player}, with({"game_interface place 1st"}, won), true},
        {-1, {player}, {"game_interface place 1st"}, false},
        {0, {0, player}, with({"game_interface place 2nd"}, lost), true},
        {1, {0, player}, with({"game_interface place 2nd"}, won), true},
        {1, {0, 1, player}, with({"game_interface place 3rd"}, lost), true},
        {2, {0, 1, player}, with({"game_interface place 3rd"}, won), true},
        {0, {0, 1, 2}, lost, true},
    };
    Load();
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.placeToFinish);
        // The level is loaded once and started again for each case, so a start has to clear the
        // finishers and the end of the race before it.
        StartRace();
        level->SetPlaceToFinish(test.placeToFinish);
        for (std::int32_t id : test.finishers)
            level->EnterFinisher(id);
        Tick(0.01f);
        EXPECT_EQ(Sent(), test.sent);
        EXPECT_TRUE(level->IsRaceOver());
        EXPECT_EQ(level->IsFinished(), test.finished);
        Tick(0.01f);
        EXPECT_TRUE(Sent().empty());
    }
}

TEST_F(LevelRaceTest, CheckpointsGiveTheTimeLeftAsABonusAndTimeOut)
{
    // The level is marked as started before loading, and the checkpoint timer is then followed
    // from the first checkpoint on.
    gameState.SetLevelStarted(true);
    Load();
    StartRace();
    ASSERT_EQ(level->GetCheckpoints().size(), 2u);
    PutPlayerInto(*CheckpointAt(0).object);
    Tick(0.01f);
    EXPECT_EQ(Sent(), Strings{"game_interface checkpoint checkpoint!,0"});
    EXPECT_FLOAT_EQ(level->GetCheckpointTimer(), 29.0f);
    Tick(0.01f);
    EXPECT_TRUE(Sent().empty()) << "the same checkpoint counts once";

    // The timer goes from 29 through 28.99 after the second tick to 28.99 - 16.65 = 12.34.
    Tick(16.65f);
    ASSERT_NEAR(level->GetCheckpointTimer(), 12.34f, 1e-3f);
    PutPlayerInto(*CheckpointAt(1).object);
    // A frame of no length handles the checkpoint without taking time off, so the bonus is for the
    // 12.34 seconds left, reported in tenths as 12.3. The timer is then set to 39 and the time
    // left is not added to it.
    Tick(0.0f);
    const std::string bonus = "time," + gameState.GetInfoText("bonus_time") + ",12.300000";
    EXPECT_EQ(Sent(), (Strings{"game_interface bonus_points " + bonus,
                               "game_interface checkpoint checkpoint!,1"}));
    EXPECT_FLOAT_EQ(level->GetCheckpointTimer(), 39.0f);

    // Forty seconds are more than the 39 left, so the race is lost. The timer stops at zero and
    // the message names the last checkpoint reached.
    Tick(40.0f);
    EXPECT_EQ(Sent(), (Strings{"game_interface checkpoint timeout!,1",
                               "game_interface show_message lost!", "jeep game_over"}));
    EXPECT_TRUE(level->IsRaceOver());
    EXPECT_EQ(level->GetCheckpointTimer(), 0.0f);
}

TEST_F(LevelRaceTest, TheLevelTimeLimitFailsTheLevelOnce)
{
    Load();
    StartRace();
    level->SetTimeLimit(1.0f);
    // The first frame leaves 0.4 of the limit and sends nothing. The second goes past it, fails
    // the level and holds the limit at exactly 0, and the third must not report the failure again.
    Tick(0.6f);
    EXPECT_TRUE(Sent().empty());
    Tick(0.6f);
    EXPECT_EQ(Sent(), Strings{"main level_failed"});
    EXPECT_EQ(level->GetTimeLimit(), 0.0f);
    Tick(0.6f);
    EXPECT_TRUE(Sent().empty());
}

// The player car runs whole fixed steps and keeps the rest; a long hitch
// runs a bounded number of steps and is not made up later.
TEST_F(LevelRaceTest, ThePlayerCarRunsFixedStepsBoundedAfterAHitch)
{
    Load();
    StartRace();
    CPVehicle& player = *level->GetPlayerCar();
    // The bonus timer serves as a step counter, since each fixed step takes one step's time off
    // it. A step is a sixtieth of a second, so a frame of 0.06 runs three steps (0.05) and keeps
    // 0.01 for the next frame.
    player.SetBonusTimer(4.0f);
    Tick(0.06f);
    EXPECT_NEAR(player.GetBonusTimer(), 4.0f - 3.0f * CPLevel::kFixedStep, 1e-4f);
    EXPECT_NEAR(level->GetFixedStepAccumulator(), 0.06f - 3.0f * CPLevel::kFixedStep, 1e-4f);
    player.SetBonusTimer(4.0f);
    // Five seconds would hold 300 steps, but at most ten may run. The extra half step allows for
    // rounding in the timer, and the remainder must stay below one step so that the lost time does
    // not come back in later frames.
    Tick(5.0f);
    const float ran = (4.0f - player.GetBonusTimer()) / CPLevel::kFixedStep;
    EXPECT_GE(ran, 1.0f);
    EXPECT_LE(ran, 10.5f);
    EXPECT_LT(level->GetFixedStepAccumulator(), CPLevel::kFixedStep);
}

// Steps are counted, not summed in a float: a frame that holds a whole
// number of steps runs all of them, however many frames come.
TEST_F(LevelRaceTest, FramesRunExactlyTheFixedStepsTheirTimeHolds)
{
    Load();
    const struct
    {
        float frameTime;
        int frames;
        int steps;
    } cases[] = {{0.05f, 1, 3}, {0.05f, 200, 600}, {1.0f / 60.0f, 900, 900}, {0.025f, 2, 3}};
    // With steps of a sixtieth, one frame of 0.025 holds one and a half steps, so two of them run
    // three. Adding the times up in a float could fall just short of a whole step and lose it.
    CPVehicle& player = *level->GetPlayerCar();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.frames << " frames of " << c.frameTime);
        StartRace();
        // The longest case takes 15 seconds off the timer, so 100 keeps it from running out and
        // hiding steps.
        player.SetBonusTimer(100.0f);
        for (int frame = 0; frame < c.frames; ++frame)
            Tick(c.frameTime);
        const float ran = (100.0f - player.GetBonusTimer()) / CPLevel::kFixedStep;
        EXPECT_EQ(std::lround(ran), c.steps);
    }
}

// A frame time that is not a number counts as no time: the clocks go on
// from where they were.
TEST_F(LevelRaceTest, AFrameTimeThatIsNotANumberLeavesTheClocksFinite)
{
    Load();
    StartRace();
    level->SetRaceRunning(true);
    // Only 0.5, 0.25 and 0.25 count, which makes 1.0. The infinite and the negative frame add
    // nothing either. A single NaN added to a clock would stay in it for good.
    for (const float frameTime : {0.5f, std::nanf(""), 0.25f, INFINITY, -3.0f, 0.25f})
        Tick(frameTime);
    EXPECT_FLOAT_EQ(level->GetRaceClock(), 1.0f);
    EXPECT_FLOAT_EQ(level->GetTimeLimit(), CPLevel::kStartTimeLimit - 1.0f);
    EXPECT_FLOAT_EQ(gameState.GetCurrentLapTime(), 1.0f);
    EXPECT_FLOAT_EQ(gameState.GetLevelTime(), 1.0f);
    EXPECT_TRUE(Sent().empty()) << "the time limit did not run out";
}

TEST_F(LevelRaceTest, TimeAttackRecordsTheRunAndKeepsABetterLap)
{
    Load(false, true);
    StartRace();
    // Ten frames of 0.02 pass the 0.05 mark at 0.06, 0.12 and 0.18, which gives three samples.
    for (int i = 0; i < 10; ++i)
        Tick(0.02f);
    const std::vector<PRunSample>& run = level->GetRecordedRun();
    ASSERT_EQ(run.size(), 3u) << "a sample whenever more than 0.05 s passed";
    EXPECT_EQ(run.front().position, level->GetPlayerCar()->GetPosition());

    // Moving on to lap 2 completes lap 1 with the 61.5 seconds set in between, and that becomes
    // the best time. A time attack sends no place, only the finish and the end of the game.
    gameState.SetCurrentLap(1);
    gameState.SetCurrentLapTime(61.5f);
    gameState.SetCurrentLap(2);
    level->EnterFinisher(CPLevel::kPlayerFinisherId);
    Tick(0.01f);
    EXPECT_EQ(Sent(), (Strings{"game_interface show_message finish!", "jeep game_over"}));
    const PLevelRecord* record = gameState.GetLevelRecord(level->GetLevelNumber());
    ASSERT_NE(record, nullptr);
    EXPECT_FLOAT_EQ(record->bestTime, 61.5f);
    EXPECT_EQ(record->carName, "jeep");
    EXPECT_FALSE(record->run.empty());
}

// A level outside "level1" to "level10" keeps no record; the finished run
// still ends the game.
TEST_F(LevelRaceTest, ATimeAttackOnALevelWithoutARecordEndsWhenThePlayerFinishes)
{
    // This writes the files the level needs, and the same level is then stored again under a name
    // that has no record.
    LevelFileBuilder::WriteSmallLevel(folder);
    folder.WriteFile("Data/Levels/practice.lvl", LevelFileBuilder::SmallLevel().Bytes());
    ASSERT_TRUE(level->Load("practice", false, true));
    ASSERT_EQ(gameState.GetLevelRecord(level->GetLevelNumber()), nullptr);
    level->GetPlayerCar()->SetLocked(true);
    StartRace();
    Tick(0.02f);
    EXPECT_TRUE(Sent().empty());
    level->EnterFinisher(CPLevel::kPlayerFinisherId);
    Tick(0.02f);
    EXPECT_EQ(Sent(), (Strings{"game_interface show_message finish!", "jeep game_over"}));
    EXPECT_TRUE(level->IsFinished());
    Tick(0.02f);
    EXPECT_TRUE(Sent().empty()) << "once";
}

TEST_F(LevelRaceTest, TheBestRunsCarFollowsItsRecordedRun)
{
    PLevelRecord* record = gameState.GetLevelRecord(1);
    ASSERT_NE(record, nullptr);
    record->bestTime = 60.0f;
    record->carName = "jeep";
    const D3DXQUATERNION still(0.0f, 0.0f, 0.0f, 1.0f);
    // Two samples share the time 1.0, so the stretch between them has no length and must not be
    // divided by. The jump between them also shows which side is used at that moment.
    record->run = {{{0.0f, 0.0f, 0.0f}, still, 0.0f},
                   {{10.0f, 0.0f, 0.0f}, still, 1.0f},
                   {{10.0f, 10.0f, 0.0f}, still, 1.0f},
                   {{10.0f, 20.0f, 0.0f}, still, 2.0f}};
    // The record is filled in before loading, because the level makes the record's car while it
    // loads.
    Load(false, true);
    ASSERT_NE(level->GetRecordObject(), nullptr);
    StartRace();
    // Positions are interpolated by time: 0.5 lies halfway between the first two samples and gives
    // x = 5. At 1.0 the first of the two equal samples counts, and at 1.75 the car is three
    // quarters of the way from y = 10 to 20, at 17.5.
    Tick(0.5f);
    EXPECT_EQ(level->GetRecordObject()->GetPosition(), D3DXVECTOR3(5.0f, 0.0f, 0.0f));
    Tick(0.5f);
    EXPECT_EQ(level->GetRecordObject()->GetPosition(), D3DXVECTOR3(10.0f, 0.0f, 0.0f));
    Tick(0.75f);
    EXPECT_EQ(level->GetRecordObject()->GetPosition(), D3DXVECTOR3(10.0f, 17.5f, 0.0f));
    // At 6.75 the run is over. The car keeps its last interpolated place and does not move on to
    // the final sample at y = 20.
    Tick(5.0f);
    EXPECT_EQ(level->GetRecordObject()->GetPosition(), D3DXVECTOR3(10.0f, 17.5f, 0.0f))
        << "past the last sample the car stays";
}

TEST_F(LevelRaceTest, TheTrackDirectionFollowsThePlayerAlongThePath)
{
    Load();
    StartRace();
    CPVehicle& player = *level->GetPlayerCar();
    const float halfDepth = LevelFileBuilder::kPathDepth * 0.5f;
    const float halfWidth = LevelFileBuilder::kPathWidth * 0.5f;
    // The player is put on the middle of one side of the loop and then on the middle of the
    // neighbouring side, so the direction should differ by a right angle.
    player.SetPosition(0.0f, -halfDepth, 0.0f);
    Tick(0.01f);
    const float alongBottom = level->GetTrackDirection();
    player.SetPosition(halfWidth, 0.0f, 0.0f);
    Tick(0.01f);
    const float alongRight = level->GetTrackDirection();
    // The remainder brings the difference into the range from minus to plus half a turn, so
    // directions on both sides of the wrap still compare correctly, and the absolute value accepts
    // a loop in either sense.
    EXPECT_NEAR(std::fabs(std::remainder(alongRight - alongBottom, 6.2831855f)), 1.5707964f, 0.2f)
        << "a quarter turn at the corner of the loop";
}

// Fed by the tick, the chase camera sits behind the player car, above it,
// upright, looking the way the car heads.
TEST_F(LevelRaceTest, TheChaseCameraFollowsThePlayerFromBehind)
{
    Load();
    StartRace();
    level->SetCameraMode(CPCamera::kMainViewMode);
    // Two seconds of fixed steps give the camera time to settle behind the standing car.
    for (int i = 0; i < 120; ++i)
        Tick(CPLevel::kFixedStep);
    const CPPerspectiveCamera& view = level->GetCamera()->GetMainView();
    const CPVehicle& player = *level->GetPlayerCar();
    const D3DXMATRIX& world = player.GetWorldMatrix();
    // The car's forward direction is the negated second row of its world matrix.
    const D3DXVECTOR3 forward(-world._21, -world._22, -world._23);
    const D3DXVECTOR3 fromCar = view.GetEye() - player.GetPosition();
    const D3DXVECTOR3 looking = view.GetTarget() - view.GetEye();
    EXPECT_LT(D3DXVec3Dot(&fromCar, &forward), -5.0f) << "behind";
    EXPECT_GT(fromCar.z, 0.0f) << "above";
    EXPECT_GT(D3DXVec3Dot(&looking, &forward), 0.9f) << "looking ahead";
    EXPECT_GT(view.GetUp().z, 0.9f) << "upright";
}

// A whole race: two opponents and the player, each driven along the racing
// line, run three laps; the laps, the place and the end of the race are
// posted as they happen, and a second race goes the same way.
TEST(LevelWholeRaceTest, ThreeLapsWithTwoOpponentsRunToTheFinish)
{
    const auto race = []
    {
        RaceHost host(2, 3);
        std::vector<std::unique_ptr<CPScriptTask>> receivers;
        for (const char* name : {"game_interface", "jeep"})
        {
            receivers.push_back(std::make_unique<CPScriptTask>());
            receivers.back()->Begin();
            host.Runtime().Dispatcher().RegisterName(name, receivers.back().get());
        }
        Strings events;
        // Called after each frame, so events of different frames keep their order. Within a frame,
        // those for "game_interface" come before those for "jeep". Other commands are taken from
        // the queues and dropped.
        const auto collect = [&]
        {
            for (std::size_t i = 0; i < receivers.size(); ++i)
            {
                while (receivers[i]->SetNextCommand())
                {
                    const CPCommand& command = *receivers[i]->GetCurrentCommand();
                    const std::string parameter =
                        command.GetParams().empty() ? "" : " " + command.GetParams()[0];
                    if (command.GetName() == "show_message" || command.GetName() == "place" ||
                        command.GetName() == "game_over")
                        events.push_back(command.GetName() + parameter);
                }
            }
        };
        EXPECT_TRUE(host.Start());
        float seconds = 0.0f;
        // The limit of 600 seconds makes a race with a stuck car fail instead of running for ever.
        for (; seconds < 600.0f && !host.EveryCarFinished(); seconds += RaceHost::kFrameTime)
        {
            host.Frame();
            collect();
        }
        EXPECT_TRUE(host.EveryCarFinished()) << "after " << seconds << " s";
        const RaceReferee& referee = host.Referee();
        EXPECT_EQ(host.PlayerLapsDone(), referee.LapsDone(0));
        // The referee counts the player as car 0 and the opponents from 1, while the level numbers
        // its opponents from 0. Hence i + 1 here, and place - 1 where the finishing orders are
        // compared.
        for (std::size_t i = 0; i < 2; ++i)
            EXPECT_EQ(host.OpponentLapsDone(i), referee.LapsDone(i + 1)) << i;
        const std::vector<float> lapTimes = referee.LapTimes(0);
        // Lap times may differ by one frame, the smallest time either side can tell apart, plus a
        // little for rounding.
        for (std::int32_t lap = 1; lap <= 3; ++lap)
            EXPECT_NEAR(host.GameState().GetLapTime(lap),
                        lapTimes.at(static_cast<std::size_t>(lap - 1)),
                        RaceHost::kFrameTime * 1.01f)
                << "lap " << lap;
        const std::vector<std::size_t> places = referee.Places(3);
        const std::array<std::int32_t, 3> finishers = host.Level().GetFinishingOrder();
        for (std::size_t place = 0; place < 3; ++place)
            EXPECT_EQ(finishers[place], places.at(place) == 0
                                            ? CPLevel::kPlayerFinisherId
                                            : static_cast<std::int32_t>(places.at(place) - 1))
                << "place " << place + 1;
        EXPECT_TRUE(host.Level().IsRaceOver());
        const std::array<std::int32_t, 3> order = host.Level().GetFinishingOrder();
        // Sorting shows that each of the three cars finished exactly once, whatever the order was.
        std::array<std::int32_t, 3> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::array<std::int32_t, 3>{0, 1, CPLevel::kPlayerFinisherId}));
        static const char* const kPlaces[] = {"1st", "2nd", "3rd"};
        const auto place = std::find(order.begin(), order.end(), CPLevel::kPlayerFinisherId);
        const bool won = place == order.begin();
        // Three laps give one message after each of the first two, then the place, the result and
        // the end. Only first place wins here.
        EXPECT_EQ(events,
                  (Strings{"show_message krug_proiden!", "show_message posledniy_krug!",
                           std::string("place ") + kPlaces[place - order.begin()],
                           won ? "show_message finish!" : "show_message lost!", "game_over"}));
        for (std::int32_t lap = 1; lap <= 3; ++lap)
            EXPECT_GT(host.GameState().GetLapTime(lap), 5.0f) << lap;
        return std::make_pair(order, host.Level().GetPlayerCar()->GetPosition());
    };
    // Each call builds a new host, so nothing carries over. The finishing order and the player's
    // final position must match exactly, which holds only if the simulation gives the same result
    // every time.
    const auto first = race();
    const auto second = race();
    EXPECT_EQ(first.first, second.first);
    EXPECT_EQ(first.second, second.second);
}

} // namespace
