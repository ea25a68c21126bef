/*
 * Loads small generated levels into a real CPLevel and checks how car positions turn into path
 * lines, progress, laps, finishing order and lap times. A car is not simulated: a test puts it on
 * a point of the path and calls UpdateProgress, or UpdateRaceTimes when the clock matters too, and
 * the level compares the nearest line with the last one. Results are read from the level, from the
 * shared gameState and from the messages queued on interfaceTask. The cars must stand on their
 * lines before InitRaceProgress, because it takes their starting lines from where they are.
 */
#include "level/PLevel.h"

#include "Render/PSceneLoader.h"
#include "career/PGameState.h"
#include "core/ConfigSettings.h"
#include "core/Globals.h"
#include "core/PCommandDispatcher.h"
#include "core/PScriptTask.h"
#include "level/PLine.h"
#include "tests/support/LevelFileBuilder.h"
#include "tests/support/RenderTestHost.h"
#include "tests/support/ScopedLevelGlobals.h"
#include "tests/support/ScopedRuntime.h"
#include "tests/support/SplineRecordBuilder.h"
#include "tests/support/TempFolder.h"
#include "world/PPhysicsWorld.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Strings = std::vector<std::string>;
using Order = std::array<std::int32_t, 3>;
// Slots are filled in order of finishing; -1 marks a free one. An opponent is entered by its index
// in GetOpponents.
constexpr Order kNobodyFinished{-1, -1, -1};
// The id that stands for the player in the finishing order. It lies above the tracked opponent
// indices, 0 to 4, so the two cannot be confused.
constexpr std::int32_t kPlayerId = 10;

// A level whose "c_path" is the square from (0, 0) to (side, side), driven
// clockwise; the start posts, when present, put the finish line across the
// track at x = 8 on the first line.
LevelFileBuilder SquareLevel(float side, bool withPosts)
{
    // Two opponents are the minimum, since LoadWritten asserts them and StartAt places both.
    LevelFileBuilder level;
    level.Add({"player", {20.0f, 0.0f, 0.5f}})
        .Add({"enemy1", {30.0f, 4.0f, 0.5f}})
        .Add({"enemy2", {30.0f, -4.0f, 0.5f}});
    if (withPosts)
        level.Add({"stolb_start_left", {8.0f, -6.0f, 0.0f}})
            .Add({"stolb_start_right", {8.0f, 6.0f, 0.0f}});
    // The line count follows from the side: a straight segment measures 0.9 of its length and a
    // line is laid every 10.5. For 290 that is 1160 * 0.9 = 1044, or 99.4 steps, and the closed
    // ring completes the last one, giving 100.
    level.AddSpline(SplineRecord("c_path", true, RectangleLoop(side, side)));
    return level;
}

// A square of 290 gives 100 path lines, one of 100 gives 35.
constexpr float kHundredLineSide = 290.0f;
// 400 * 0.9 = 360 is 34.3 steps, so 35 lines. That is fewer than the 50 and 80 lines a lap needs
// on the large ring.
constexpr float kSmallRingSide = 100.0f;

// A loaded level with its player (type 9, the player's own car) and two
// opponents; "game_interface" records the messages sent to it.
class RaceProgressTest : public testing::Test
{
protected:
    RaceProgressTest()
    {
        gameState.SetPlayerType(9);
        gameState.SetLapCount(3);
        gameState.ClearRaceData();
        interfaceTask->Begin();
        runtime.Dispatcher().RegisterName("game_interface", interfaceTask.get());
        // A constant clock keeps the level independent of real time; race time comes from the
        // frame times the tests pass in.
        level->SetClock([] { return DWORD{1234}; });
    }
    ~RaceProgressTest() override
    {
        // The level goes first, so that it is destroyed under the same g_Rolling it ran with. The
        // restore is done here so that a test that stops at a failed assertion does not leak its
        // value into the next one.
        level.reset();
        g_Rolling = m_previousRolling;
    }

    void Load(const LevelFileBuilder& file)
    {
        LevelFileBuilder::WriteSmallLevel(folder, file);
        LoadWritten();
    }
    void LoadWritten()
    {
        // A failed ASSERT leaves only this function, not the test that called it, so the test body
        // still runs on after a failed load.
        ASSERT_TRUE(level->Load(LevelFileBuilder::kSmallLevelName, false, false));
        ASSERT_NE(level->GetPlayerCar(), nullptr);
        ASSERT_GE(level->GetOpponents().size(), 2u);
        level->InitRaceProgress();
        ASSERT_FALSE(level->GetPathLines().empty());
    }
    void LoadSquare(float side, bool withPosts = true) { Load(SquareLevel(side, withPosts)); }

    CPVehicle* Player() const { return level->GetPlayerCar(); }
    CPVehicle* Opponent(std::size_t i) const { return level->GetOpponents().at(i).Get(); }
    std::int32_t LineCount() const
    {
        return static_cast<std::int32_t>(level->GetPathLines().size());
    }
    std::int32_t Wrapped(std::int32_t index) const
    {
        // In C++ the remainder keeps the sign of the dividend, so one % is not enough: with 35
        // lines, -1 % 35 is -1, and adding 35 before the second % gives 34.
        return ((index % LineCount()) + LineCount()) % LineCount();
    }
    // The start point on the start line, the centre elsewhere.
    D3DXVECTOR3 PointOf(std::int32_t index) const
    {
        index = Wrapped(index);
        // The start line's centre is not good enough for laps. The first line runs from x = 0 to
        // about 11.7, so its centre is near 5.8, more than two units from the finish line at x =
        // 8, and a car put there would not complete a lap.
        if (index == level->GetStartLine())
            return level->GetStartPoint();
        return level->GetPathLines().at(static_cast<std::size_t>(index))->centre;
    }
    std::int32_t NearestIndex(const D3DXVECTOR3& point) const
    {
        // A plain search over the whole ring, independent of the level's own tracking. The strict
        // comparison keeps the lowest index on a tie, and -1 comes back when there are no lines.
        std::int32_t nearest = -1;
        float best = std::numeric_limits<float>::max();
        for (std::int32_t i = 0; i < LineCount(); ++i)
        {
            const float distance =
                level->GetPathLines()[static_cast<std::size_t>(i)]->SquaredCentreDistance(point);
            if (distance < best)
            {
                best = distance;
                nearest = i;
            }
        }
        return nearest;
    }
    static void PutAt(CPVehicle* car, const D3DXVECTOR3& point)
    {
        car->SetPosition(point.x, point.y, point.z);
    }
    void Put(CPVehicle* car, std::int32_t index) const { PutAt(car, PointOf(index)); }
    // Moves the car one line at a time from `from` to `to` (forward when
    // `to` is above `from`), updating the progress after each line.
    void Drive(CPVehicle* car, std::int32_t from, std::int32_t to) const
    {
        // One line per update keeps each move far below the 15 lines that count as a jump. `from`
        // is only the place to count from: the car is not put there, and equal ends do nothing.
        // Indices may run past the ring, so 90 to 200 on 100 lines passes the start line at 100
        // and again at 200.
        const std::int32_t step = to >= from ? 1 : -1;
        for (std::int32_t index = from; index != to;)
        {
            index += step;
            Put(car, index);
            level->UpdateProgress();
        }
    }
    // Starts the race with the cars on these lines.
    void StartAt(std::int32_t player, std::int32_t first, std::int32_t second) const
    {
        // Positions come before InitRaceProgress, which records the line each car starts from. In
        // the other order the first update would see a move from the old place.
        Put(Player(), player);
        Put(Opponent(0), first);
        Put(Opponent(1), second);
        level->InitRaceProgress();
    }
    // The key under which the level files an opponent's record: car name, then index, as in "tvr1"
    // and 0 giving "tvr10". The index keeps two cars of the same name apart.
    std::string KeyOf(std::size_t i) const { return Opponent(i)->GetCarName() + std::to_string(i); }
    bool HasRecord(const std::string& key) const { return gameState.RaceProgress().contains(key); }
    PRaceProgress RecordOf(std::size_t i) const { return gameState.FindRaceProgress(KeyOf(i)); }
    Strings Messages()
    {
        Strings seen;
        // Taking the commands empties the queue, so a second call returns just the messages posted
        // since the first. Tests rely on this to check one lap or one case at a time.
        while (interfaceTask->SetNextCommand())
        {
            const CPCommand* command = interfaceTask->GetCurrentCommand();
            EXPECT_EQ(command->GetName(), "show_message");
            seen.push_back(command->GetParams().empty() ? "" : command->GetParams()[0]);
        }
        return seen;
    }

    TempFolder folder;
    RenderTestHost host;
    ScopedRuntime runtime;
    CPSceneLoader loader;
    CPPhysicsWorld world;
    CPGameState gameState;
    // Takes references to the three objects above, so it has to be declared after them. The level
    // follows it and is therefore built while these globals are in place.
    ScopedLevelGlobals globals{loader, world, gameState};
    std::unique_ptr<CPScriptTask> interfaceTask = std::make_unique<CPScriptTask>();
    std::unique_ptr<CPLevel> level = std::make_unique<CPLevel>();
    std::int32_t m_previousRolling = g_Rolling;
};

} // namespace

TEST_F(RaceProgressTest, PathLinesRunAlongThePreviousLinksOrTheNextWhenReversed)
{
    LoadSquare(kHundredLineSide);
    for (const bool reversed : {false, true})
    {
        // Changing the direction has no effect on the path lines until InitRaceProgress rebuilds
        // them, hence the call after it.
        level->SetReversed(reversed);
        level->InitRaceProgress();
        const std::vector<CPLine*>& lines = level->GetPathLines();
        ASSERT_EQ(lines.size(), 100u);
        EXPECT_EQ(lines.front(), level->GetPathSpline().Get()->GetFirstLine());
        for (std::size_t i = 0; i < lines.size(); ++i)
        {
            const CPLine* line = lines[i];
            // The remainder closes the ring: the last line must link to the first one.
            EXPECT_EQ(reversed ? line->next : line->previous, lines[(i + 1) % lines.size()]);
        }
        EXPECT_EQ(level->GetStartLine(), 0);
    }
    // The vector from the left post to the right one: (8, 6) - (8, -6) = (0, 12). Reversing the
    // path does not turn it.
    EXPECT_EQ(level->GetStartDirection(), D3DXVECTOR3(0.0f, 12.0f, 0.0f));
}

TEST_F(RaceProgressTest, MovesCountTheLinesPassedTheShortWayRound)
{
    LoadSquare(kHundredLineSide);
    struct Case
    {
        std::int32_t from;
        std::int32_t to;
        std::int32_t advanced;
    };
    // A move of 15 lines or more is a jump and counts nothing.
    const Case cases[] = {{98, 2, 4},  {2, 98, -4}, {10, 24, 14}, {24, 10, -14},
                          {10, 25, 0}, {25, 10, 0}, {95, 9, 14},  {95, 10, 0},
                          {10, 60, 0}, {60, 10, 0}, {40, 41, 1},  {41, 40, -1}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(std::to_string(test.from) + " -> " + std::to_string(test.to));
        gameState.ClearRaceData();
        StartAt(test.from, test.from, test.from);
        // A base of 50 shows that moves are added to the player's progress and may lower it: 2 to
        // 98 gives 46.
        gameState.SetPlayerProgress(50);
        Put(Player(), test.to);
        Put(Opponent(0), test.to);
        level->UpdateProgress();
        // The last line follows the car even on a jump. Otherwise the next small move would be
        // measured from the wrong place.
        EXPECT_EQ(level->GetPlayerLastLine(), test.to);
        EXPECT_EQ(level->GetPlayerLinesThisLap(), test.advanced);
        EXPECT_EQ(gameState.GetPlayerProgress(), 50 + test.advanced);
        // An opponent's progress starts at -1, so four lines forward give 3.
        EXPECT_EQ(RecordOf(0).progress, -1 + test.advanced);
        // The second opponent has not left its starting line, and a car without a move gets no
        // record.
        EXPECT_FALSE(HasRecord(KeyOf(1)));
    }
}

TEST_F(RaceProgressTest, PlayerLapNeedsEightyLinesAndTheFinishLineWithinTwoUnits)
{
    LoadSquare(kHundredLineSide);
    struct Case
    {
        std::int32_t startLine; // the lap is 100 - startLine lines long
        float offsetFromFinish;
        bool lapCompleted;
    };
    // Starting on 21 leaves 79 lines to the start line, one too few; 20 leaves exactly 80. The
    // other cases keep 80 lines and move the car to either side of the two unit limit.
    const Case cases[] = {{21, 0.0f, false}, {20, 0.0f, true},  {20, 1.9f, true},
                          {20, -1.9f, true}, {20, 2.1f, false}, {20, -2.1f, false}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(std::to_string(test.startLine) + " / " +
                     std::to_string(test.offsetFromFinish));
        gameState.ClearRaceData();
        StartAt(test.startLine, 50, 50);
        // Stops one line short, because the final step has to land at a chosen distance from the
        // finish. The finish line lies along y, so the offset goes along x.
        Drive(Player(), test.startLine, 99);
        PutAt(Player(), level->GetStartPoint() + D3DXVECTOR3(test.offsetFromFinish, 0.0f, 0.0f));
        level->UpdateProgress();
        // Makes sure an offset car is still nearest to the start line; otherwise a refused lap
        // would prove nothing about the distance.
        ASSERT_EQ(level->GetPlayerLastLine(), level->GetStartLine());
        EXPECT_EQ(gameState.GetCurrentLap(), test.lapCompleted ? 2 : 1);
        // Completing the lap restarts the count. A refused lap keeps it, for example 79 after a
        // start on 21.
        EXPECT_EQ(level->GetPlayerLinesThisLap(), test.lapCompleted ? 0 : 100 - test.startLine);
        EXPECT_EQ(Messages(), test.lapCompleted ? Strings{"krug_proiden!"} : Strings{});
        if (test.lapCompleted)
        {
            // At the end of a lap the progress is set to the finished laps times the line count,
            // so the 80 lines driven read as 100.
            EXPECT_EQ(gameState.GetPlayerProgress(), 100);
        }
    }
}

TEST_F(RaceProgressTest, ThreeLapsPostTheLapMessagesThenThePlayerFinishes)
{
    LoadSquare(kHundredLineSide);
    StartAt(95, 50, 50);
    level->SetRaceRunning(true);
    g_FrameTime = 0.5f;
    const auto tick = [this](std::int32_t line)
    {
        Put(Player(), line);
        // UpdateRaceTimes also updates the progress, so no separate UpdateProgress is needed here.
        level->UpdateRaceTimes(g_FrameTime);
    };
    // The first pass over the start line, five lines after the start, only
    // sets the progress to 0.
    for (std::int32_t line = 96; line <= 100; ++line)
        tick(line);
    EXPECT_EQ(gameState.GetCurrentLap(), 1);
    EXPECT_EQ(gameState.GetPlayerProgress(), 0);
    EXPECT_TRUE(Messages().empty());

    // The message depends on the lap that begins: lap 2 of 3 gets the first text, lap 3, equal to
    // the lap count, gets the second, and passing the lap count enters the player in the finishing
    // order without a message.
    const Strings expected[] = {{"krug_proiden!"}, {"posledniy_krug!"}, {}};
    for (std::int32_t lap = 1; lap <= 3; ++lap)
    {
        for (std::int32_t line = 1; line <= 100; ++line)
            tick(line);
        EXPECT_EQ(gameState.GetCurrentLap(), lap + 1);
        EXPECT_EQ(gameState.GetPlayerProgress(), 100 * lap);
        EXPECT_EQ(Messages(), expected[lap - 1]);
        EXPECT_EQ(level->GetFinishingOrder(),
                  (lap == 3 ? Order{kPlayerId, -1, -1} : kNobodyFinished));
    }
    // 105 ticks for the first lap (the start included), 100 for the others:
    // the tick that ends a lap counts for the lap it ends.
    const std::vector<float>& times = gameState.GetLapTimes();
    ASSERT_EQ(times.size(), 20u);
    // 105 * 0.5 = 52.5. Multiples of 0.5 are exact in a float, so these sums can be compared
    // without a tolerance.
    EXPECT_EQ(times[0], 52.5f);
    EXPECT_EQ(times[1], 50.0f);
    EXPECT_EQ(times[2], 50.0f);
    EXPECT_EQ(times[3], 0.0f);
    EXPECT_EQ(gameState.GetLevelTime(), 305 * 0.5f);

    // Once the race is stopped, a tick adds neither to the level time nor to the entry of lap 4.
    level->SetRaceRunning(false);
    tick(1);
    EXPECT_EQ(times[3], 0.0f);
    EXPECT_EQ(gameState.GetLevelTime(), 305 * 0.5f);
}

TEST_F(RaceProgressTest, OpponentsLapAfterFiftyLinesAndFinishOnce)
{
    LoadSquare(kHundredLineSide);
    gameState.SetLapCount(1);
    // Distances to the start line: 40 lines for the player, 49 for the first opponent, 50 for the
    // second.
    StartAt(60, 51, 50);
    // 49 lines are not a lap: the pass only sets the progress to 0.
    Drive(Opponent(0), 51, 100);
    EXPECT_EQ(RecordOf(0).lap, 1);
    EXPECT_EQ(RecordOf(0).progress, 0);
    // 50 are.
    Drive(Opponent(1), 50, 100);
    EXPECT_EQ(RecordOf(1).lap, 2);
    EXPECT_EQ(RecordOf(1).progress, 100);
    // With one lap to drive, reaching lap 2 is the finish, so opponent 1 takes the first slot.
    EXPECT_EQ(level->GetFinishingOrder(), (Order{1, -1, -1}));

    // Another lap does not enter it again.
    Drive(Opponent(1), 0, 100);
    EXPECT_EQ(RecordOf(1).lap, 3);
    EXPECT_EQ(RecordOf(1).progress, 200);
    Drive(Opponent(0), 0, 100);
    EXPECT_EQ(RecordOf(0).lap, 2);
    // These 40 lines are below the player's 80, so the pass is not a lap. The full round that
    // follows is, and puts the player in the last slot.
    Drive(Player(), 60, 100);
    Drive(Player(), 0, 100);
    EXPECT_EQ(level->GetFinishingOrder(), (Order{1, 0, kPlayerId}));
    EXPECT_TRUE(Messages().empty());
}

TEST_F(RaceProgressTest, SmallRingNeverCountsALapAtTheStart)
{
    LoadSquare(kSmallRingSide);
    const std::int32_t count = LineCount();
    ASSERT_EQ(count, 35);
    // The player starts half a ring before the start line, the opponent on it
    // and goes back and forth over it.
    StartAt(count - 17, 0, 0);
    // The moves are +1, -1, -1, +1, +2 and -2. They add up to 0, so four landings on the start
    // line must not be taken for laps.
    for (const std::int32_t line : {1, 0, -1, 0, 2, 0})
    {
        Put(Opponent(0), line);
        level->UpdateProgress();
    }
    Drive(Player(), count - 17, count);
    Drive(Opponent(0), 0, 10);
    EXPECT_EQ(gameState.GetCurrentLap(), 1);
    EXPECT_EQ(RecordOf(0).lap, 1);
    EXPECT_EQ(level->GetFinishingOrder(), kNobodyFinished);
    EXPECT_TRUE(Messages().empty());

    // A whole lap still counts.
    Drive(Player(), count, 2 * count);
    // Together with the ten lines driven above this makes the opponent's 35.
    Drive(Opponent(0), 10, count);
    EXPECT_EQ(gameState.GetCurrentLap(), 2);
    EXPECT_EQ(gameState.GetPlayerProgress(), count);
    EXPECT_EQ(RecordOf(0).lap, 2);
    EXPECT_EQ(RecordOf(0).progress, count);
    EXPECT_EQ(Messages(), Strings{"krug_proiden!"});
}

TEST_F(RaceProgressTest, WithoutAStartDirectionTheStartLineAloneEndsTheLap)
{
    LoadSquare(kHundredLineSide, false);
    // Run once just to learn which line the level picks when there are no posts. The cars are
    // placed again relative to it below.
    StartAt(0, 50, 50);
    const std::int32_t start = level->GetStartLine();
    ASSERT_GE(start, 0);
    EXPECT_EQ(level->GetStartDirection(), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    StartAt(start + 90, 50, 50);
    // 110 lines: the first ten reach the start line and set the progress to 0, the next hundred
    // make the lap.
    Drive(Player(), start + 90, start + 200);
    EXPECT_EQ(gameState.GetCurrentLap(), 2);
    EXPECT_EQ(gameState.GetPlayerProgress(), 100);
    EXPECT_EQ(level->GetPlayerLinesThisLap(), 0);
    for (const float time : gameState.GetLapTimes())
        EXPECT_TRUE(std::isfinite(time));
}

TEST_F(RaceProgressTest, LapTimeEntriesStayWithinTheList)
{
    LoadSquare(kHundredLineSide);
    level->SetRaceRunning(true);
    g_FrameTime = 1.0f;
    struct Case
    {
        std::int32_t lap;
        std::size_t lapTimes;
    };
    // The entry for a lap is at index lap - 1. Lap 25 therefore grows the list from 20 to 25
    // entries, while 0, -3 and a million are outside the accepted range and must neither write nor
    // resize.
    const Case cases[] = {{0, 20}, {-3, 20}, {1'000'000, 20}, {25, 25}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.lap);
        gameState.ClearRaceData();
        StartAt(50, 50, 50);
        // Set after the start, so that the update below sees exactly this lap number.
        gameState.SetCurrentLap(test.lap);
        level->UpdateRaceTimes(g_FrameTime);
        EXPECT_EQ(gameState.GetLapTimes().size(), test.lapTimes);
        EXPECT_EQ(gameState.GetCurrentLapTime(), test.lapTimes > 20 ? 1.0f : 0.0f);
    }

    // A lap ending on the last lap number keeps it and writes nothing.
    gameState.ClearRaceData();
    // One more lap would overflow the 32-bit counter, and so would the lap number times 100 lines.
    // Both results are held at the maximum.
    constexpr std::int32_t kLastLap = std::numeric_limits<std::int32_t>::max();
    gameState.SetLapCount(kLastLap);
    StartAt(90, 50, 50);
    gameState.SetCurrentLap(kLastLap);
    Drive(Player(), 90, 200);
    EXPECT_EQ(gameState.GetCurrentLap(), kLastLap);
    EXPECT_EQ(gameState.GetLapTimes().size(), 20u);
    EXPECT_EQ(gameState.GetPlayerProgress(), kLastLap);
    // The lap number still equals the lap count, so this is reported as the last lap and not as a
    // finish.
    EXPECT_EQ(Messages(), Strings{"posledniy_krug!"});
}

TEST_F(RaceProgressTest, TrafficAndThePlayersOwnCarAreNotTracked)
{
    // Has to be set before the load, since it decides whether the player's car is also put among
    // the opponents.
    g_Rolling = 1;
    LoadSquare(kHundredLineSide);
    ASSERT_EQ(level->GetOpponents().size(), 3u); // the player's car rolls with them
    Opponent(0)->SetFlags(CPVehicle::kTrafficCar);
    // The player's car is left out because it is the player's, whatever its flags say.
    for (const std::int32_t playerFlags : {9, 0})
    {
        SCOPED_TRACE(playerFlags);
        gameState.ClearRaceData();
        Player()->SetFlags(playerFlags);
        StartAt(40, 40, 40);
        // Five lines are enough to leave a record if the car were treated as an opponent. The
        // second opponent is the control and must get one.
        Drive(Player(), 40, 45);
        Drive(Opponent(0), 40, 45);
        Drive(Opponent(1), 40, 43);
        EXPECT_FALSE(HasRecord(KeyOf(0)));
        EXPECT_FALSE(HasRecord(KeyOf(2)));
        EXPECT_EQ(RecordOf(1).progress, -1 + 3);
    }
}

TEST_F(RaceProgressTest, OnlyTheFirstFiveOpponentsAreTracked)
{
    LevelFileBuilder file = SquareLevel(kHundredLineSide, true);
    for (int i = 3; i <= 7; ++i)
        file.Add({"enemy" + std::to_string(i), {30.0f + 10.0f * i, 4.0f, 0.5f}});
    // Written and loaded in two steps rather than with Load, because the meshes of the added cars
    // must exist before the level is read.
    LevelFileBuilder::WriteSmallLevel(folder, file);
    const std::string scene = folder.ReadFile("Data/Meshes/tvr1_enemy.rdf");
    for (int i = 3; i <= 7; ++i)
        folder.WriteFile("Data/Meshes/tvr" + std::to_string(i) + "_enemy.rdf", scene);
    LoadWritten();
    ASSERT_EQ(level->GetOpponents().size(), 7u);
    for (std::size_t i = 0; i < 7; ++i)
    {
        Put(Opponent(i), 30);
        level->UpdateProgress();
        Drive(Opponent(i), 30, 33);
    }
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_EQ(HasRecord(KeyOf(i)), i < 5) << KeyOf(i);
}

TEST_F(RaceProgressTest, ThreeLapRaceOnTheSmallLevelInReversedOrder)
{
    LevelFileBuilder::WriteSmallLevel(folder);
    ASSERT_TRUE(level->Load(LevelFileBuilder::kSmallLevelName, false, false));
    gameState.ClearRaceData();
    level->SetReversed(true);
    level->InitRaceProgress();
    // This level's size is not fixed here, so the checks below are written in terms of count. More
    // than 50 lines rule out the short ring case.
    const std::int32_t count = LineCount();
    ASSERT_GT(count, 50);
    EXPECT_EQ(level->GetPathLines()[1], level->GetPathSpline().Get()->GetFirstLine()->next);
    EXPECT_EQ(KeyOf(0), "tvr10");
    // The cars start on the start's straight, a few lines before the start line.
    CPVehicle* cars[3] = {Player(), Opponent(0), Opponent(1)};
    std::int32_t lines[3] = {};
    for (int car = 0; car < 3; ++car)
    {
        lines[car] = NearestIndex(cars[car]->GetPosition());
        // Wrapped, since a car just before the start line has a high index: with the start at 0
        // and the car on count - 3, the result is 3.
        const std::int32_t before = Wrapped(level->GetStartLine() - lines[car]);
        ASSERT_GT(before, 0);
        ASSERT_LT(before, 5);
    }
    EXPECT_EQ(lines[0], level->GetPlayerLastLine());
    level->SetRaceRunning(true);
    g_FrameTime = 0.25f;
    // The first opponent moves every tick, the player on three ticks of four,
    // the second opponent on every other tick.
    Strings messages;
    // The slowest car needs about 6 * count ticks for three laps, so 16 * count is only a stop for
    // a race that does not end. The loop leaves as soon as the third slot is filled.
    for (int tick = 0; tick < 4 * 4 * count && level->GetFinishingOrder()[2] == -1; ++tick)
    {
        const bool moves[3] = {tick % 4 != 3, true, tick % 2 == 0};
        for (int car = 0; car < 3; ++car)
            if (moves[car])
                Put(cars[car], ++lines[car]);
        // Called once after all the moves, so the cars are compared at the same moment.
        level->UpdateRaceTimes(g_FrameTime);
        for (const std::string& message : Messages())
            messages.push_back(message);
    }
    EXPECT_EQ(level->GetFinishingOrder(), (Order{0, kPlayerId, 1}));
    EXPECT_EQ(messages, (Strings{"krug_proiden!", "posledniy_krug!"}));
    // The race ends with the last finisher; the others drove on.
    EXPECT_GE(gameState.GetCurrentLap(), 4);
    EXPECT_GE(RecordOf(0).lap, 4);
    // Exactly 4, because the loop stops on the tick in which this car finishes.
    EXPECT_EQ(RecordOf(1).lap, 4);
    EXPECT_EQ(RecordOf(1).progress, 3 * count);
    const std::vector<float>& times = gameState.GetLapTimes();
    float total = 0.0f;
    for (std::size_t lap = 0; lap < times.size(); ++lap)
    {
        // Laps from the fourth on may be zero or not, as the player keeps driving until the last
        // car is in.
        EXPECT_TRUE(lap >= 3 || times[lap] > 0.0f) << lap;
        total += times[lap];
    }
    // No time is lost or counted twice between laps. Frames of 0.25 add up exactly in a float, so
    // the order of adding does not matter.
    EXPECT_EQ(total, gameState.GetLevelTime());
}
