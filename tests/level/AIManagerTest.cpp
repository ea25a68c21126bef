/*
 * Tests the computer-driven cars at three depths: controllers and their manager on bare vehicles,
 * the driver's steering and throttle on hand-built line chains, and whole drives on a level loaded
 * from a temporary folder. The drives need Load first, then HandOverPath, then frames. Each Frame
 * hands the cars' state to the manager, lets it set the inputs and then steps the physics world.
 * DriveOpponents repeats that and turns each car's nearest path line into a signed count of lines
 * driven.
 */
#include "level/PAIManager.h"

#include "Render/PSceneLoader.h"
#include "car/PCar.h"
#include "car/PVehicle.h"
#include "career/PGameState.h"
#include "core/Globals.h"
#include "level/AI_Vehicle.h"
#include "level/PAIDriver.h"
#include "level/PLevel.h"
#include "level/PLine.h"
#include "level/PSpline.h"
#include "platform/physics/PhysicsKitSimulator.h"
#include "tests/support/LevelFileBuilder.h"
#include "tests/support/RenderTestHost.h"
#include "tests/support/ScopedLevelGlobals.h"
#include "tests/support/ScopedRuntime.h"
#include "tests/support/SplineRecordBuilder.h"
#include "tests/support/TempFolder.h"
#include "tests/support/VehicleForward.h"
#include "world/PPhysicData.h"
#include "world/PPhysicsWorld.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <vector>

namespace
{

// Used as the frame time, so that a test frame lasts as long as one physics step.
constexpr float kStep = PhysicsKitSimulator::kStepTime;

bool IsFinite(const D3DXVECTOR3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The distance in xy from p to the segment from a to b.
float SegmentDistance(const D3DXVECTOR3& p, const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float lengthSquared = dx * dx + dy * dy;
    // The position of p's projection as a fraction of the segment. A segment without length takes
    // t = 0, which avoids a division by zero and gives the distance to a.
    float t = lengthSquared > 0.0f ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared : 0.0f;
    // Keeps the foot point on the segment. With a = (0, 0), b = (10, 0) and p = (13, 4), t is 1.3
    // and becomes 1, so the result is hypot(3, 4) = 5.
    t = std::clamp(t, 0.0f, 1.0f);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Lines through the points in driving order: each line's previous link is
// the line that follows it, as on a level's ring.
class LineChain
{
public:
    // Makes one line per pair of neighbouring points, so n points give n - 1 lines, and one more
    // from the last point to the first when closed. A closed chain needs at least one point,
    // because front() and back() are read without a check.
    explicit LineChain(const std::vector<D3DXVECTOR3>& points, bool closed = false)
    {
        // Written as i + 1 < size because size - 1 would wrap round to a huge unsigned value for
        // an empty list.
        for (std::size_t i = 0; i + 1 < points.size(); ++i)
            Add(points[i], points[i + 1]);
        if (closed)
            Add(points.back(), points.front());
        for (std::size_t i = 0; i + 1 < m_lines.size(); ++i)
        {
            m_lines[i]->previous = m_lines[i + 1].get();
            m_lines[i + 1]->next = m_lines[i].get();
        }
        if (closed)
        {
            // Joins the ends into a ring, so that a walk along either link comes back to where it
            // began.
            m_lines.back()->previous = m_lines.front().get();
            m_lines.front()->next = m_lines.back().get();
        }
        for (const auto& line : m_lines)
            route.push_back(line.get());
    }

    // The chain's lines, each live while the chain lives.
    CPAIRoute Route() const
    {
        // The route keeps a pointer to this chain's own vector, so it must not be used once the
        // chain is gone.
        const std::vector<CPLine*>* lines = &route;
        // The lookup compares addresses and never reads through `line`, so it can be asked about a
        // line that has been deleted.
        return {lines, [lines](const CPLine* line)
                { return std::find(lines->begin(), lines->end(), line) != lines->end(); }};
    }

    // Non-owning pointers in driving order; m_lines owns the lines.
    std::vector<CPLine*> route;

private:
    void Add(const D3DXVECTOR3& from, const D3DXVECTOR3& to)
    {
        m_lines.push_back(std::make_unique<CPLine>());
        // The point driven to goes in first and the point left behind second, the reverse of this
        // method's own parameter order.
        m_lines.back()->SetEnds(to, from);
    }

    // Each line has its own allocation, so the addresses handed out in links and routes do not
    // depend on where the vector keeps its elements.
    std::vector<std::unique_ptr<CPLine>> m_lines;
};

// Points every 10.5 units from `from` along `direction` (a unit vector).
std::vector<D3DXVECTOR3> Straight(const D3DXVECTOR3& from, const D3DXVECTOR3& direction, int count)
{
    std::vector<D3DXVECTOR3> points;
    // The bound is inclusive because `count` is the number of gaps: 20 gives 21 points over 210
    // units, and a LineChain makes 20 lines of them.
    for (int i = 0; i <= count; ++i)
        points.push_back(from + direction * (CPSpline::kLineSpacing * static_cast<float>(i)));
    return points;
}

// A car at the origin heading along -y at `speed`.
CPAICarState CarHeadingSouth(float speed)
{
    CPAICarState car;
    car.position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    car.forward = D3DXVECTOR3(0.0f, -1.0f, 0.0f);
    car.forwardSpeed = speed;
    return car;
}

// Progress of one car along the ring in driving order (along the previous
// links, so towards lower line numbers), and its largest distance from the
// racing line.
struct Track
{
    // -1 means that no line has been seen yet, so a car's first frame only records where it is and
    // adds no progress.
    int lastLine = -1;
    // Signed: it grows towards lower line numbers and falls when a car drives towards higher ones.
    int linesDriven = 0;
    float farthest = 0.0f;
};

// Searches every line and returns the index of the closest, with its distance in `distance`. On a
// tie the lower index wins, because a later line must be strictly closer. An empty list gives
// index 0 and an infinite distance.
int NearestLine(const std::vector<CPLine*>& lines, const D3DXVECTOR3& p, float& distance)
{
    int best = 0;
    distance = INFINITY;
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        const float d = SegmentDistance(p, lines[i]->start, lines[i]->end);
        if (d < distance)
        {
            distance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

// The small level (or one with another "c_path") loaded on the physics world
// of the test, with the current level's splines; the manager drives its
// opponents as the race tick hands them over.
class AIManagerTest : public testing::Test
{
protected:
    AIManagerTest()
    {
        // A clock that always gives the same value keeps real time from making two runs differ.
        level->SetClock([] { return DWORD{1234}; });
    }
    ~AIManagerTest() override
    {
        // The controllers let go of their cars before the level that holds those cars is
        // destroyed.
        manager.Reset();
        level.reset();
    }

    void Load(const LevelFileBuilder& file = LevelFileBuilder::SmallLevel())
    {
        LevelFileBuilder::WriteSmallLevel(folder, file);
        // A failed assertion leaves only Load, not the test that called it. DriveOpponents then
        // runs no frame, because it looks at HasFailure first.
        ASSERT_TRUE(level->Load(LevelFileBuilder::kSmallLevelName, false, false));
    }
    // Collects the lines in the spline's own numbering, which the progress count in DriveOpponents
    // relies on. The result is empty when the level has no path spline. The pointers belong to the
    // loaded level, so they have to be collected again after another Load.
    std::vector<CPLine*> PathLines() const
    {
        std::vector<CPLine*> lines;
        CPSpline* path = level->GetPathSpline().Get();
        for (int i = 0; path != nullptr && i < path->GetLineCount(); ++i)
            lines.push_back(path->GetLine(i));
        return lines;
    }
    // The controllers of the level's opponents, given the path lines.
    void HandOverPath()
    {
        // SetTarget finds a controller by its index, so the controllers have to exist first. The
        // lines are kept in a member because DriveOpponents measures against the same list.
        manager.CreateControllers(CPAIManager::kOpponentCount, 0);
        pathLines = PathLines();
        for (int i = 0; i < CPAIManager::kOpponentCount; ++i)
            manager.SetTarget(i, 0, &pathLines);
    }
    // One frame: the race tick's set-up of every opponent, the manager, the
    // physics world.
    void Frame()
    {
        g_FrameTime = kStep;
        const auto& opponents = level->GetOpponents();
        // Opponents use the indexes 0 to 4; a sixth car would land on index 5, which is the first
        // traffic controller.
        for (std::size_t i = 0; i < opponents.size() && i < 5; ++i)
        {
            CPVehicle* car = opponents[i].Get();
            // A vehicle without a car object counts as standing still.
            const float speed = car->GetCar().IsSet() ? car->GetCar()->GetSpeed() : 0.0f;
            // The sign of the speed comes from the throttle the vehicle already carries: at a
            // speed of 12, a throttle of 0.5 hands over -12 and one of -0.5 hands over 12. The
            // controller stores the speed without its sign, as the Setup test below checks.
            manager.SetUp(static_cast<int>(i), car, VehicleForward(*car),
                          car->GetThrottle() >= 0.0f ? -speed : speed, opponents[i],
                          car->GetDrivingLimitMin(), car->GetDrivingLimitMax());
        }
        // The manager goes before the world, so the physics step already works with the inputs of
        // this frame.
        manager.Update();
        world.Update();
    }

    // Drives the level's opponents for `seconds` and tracks each; the
    // distance from the line counts after `settle` seconds.
    std::vector<Track> DriveOpponents(float seconds, float settle,
                                      std::vector<D3DXVECTOR3>* finalPositions = nullptr)
    {
        const auto& opponents = level->GetOpponents();
        std::vector<Track> tracks(opponents.size());
        // The conversion cuts off a remainder shorter than one step.
        const int frames = static_cast<int>(seconds / kStep);
        // The path must have been handed over by now: the wrap below takes a remainder by n, which
        // an empty list would make zero.
        const int n = static_cast<int>(pathLines.size());
        // The first failure ends the drive, so a broken state does not report itself again in
        // every later frame.
        for (int frame = 0; frame < frames && !HasFailure(); ++frame)
        {
            Frame();
            for (std::size_t i = 0; i < opponents.size(); ++i)
            {
                const D3DXVECTOR3 p = opponents[i]->GetPosition();
                EXPECT_TRUE(IsFinite(p)) << frame;
                float distance = 0.0f;
                const int line = NearestLine(pathLines, p, distance);
                Track& track = tracks[i];
                if (track.lastLine >= 0)
                {
                    int driven = (track.lastLine - line) % n;
                    if (driven > n / 2)
                        driven -= n;
                    if (driven < -n / 2)
                        driven += n;
                    track.linesDriven += driven;
                }
                track.lastLine = line;
                // Leaves the time before `settle` out of the distance, while the lines driven
                // count from the start.
                if (static_cast<float>(frame) * kStep > settle)
                    track.farthest = std::max(track.farthest, distance);
            }
        }
        // The positions are appended, so the caller passes an empty vector for each run.
        if (finalPositions != nullptr)
            for (const auto& opponent : opponents)
                finalPositions->push_back(opponent->GetPosition());
        return tracks;
    }

    TempFolder folder;
    RenderTestHost host;
    ScopedRuntime runtime;
    CPSceneLoader loader;
    CPPhysicsWorld world;
    CPGameState gameState;
    // Declared after the three objects it is given, so those are built before it and destroyed
    // after it. The level comes later still and is therefore created with these globals in place.
    ScopedLevelGlobals globals{loader, world, gameState};
    // Held by pointer so that a test can end the level while the manager and its controllers live
    // on.
    std::unique_ptr<CPLevel> level = std::make_unique<CPLevel>();
    CPAIManager manager;
    std::vector<CPLine*> pathLines;
};

TEST_F(AIManagerTest, AControllerStartsWithItsFixedValues)
{
    // Set before the controller is built, because its start time is taken from here at
    // construction. 12.5 is exact as a float, so it can be compared for equality.
    g_TotalTime = 12.5;
    const AI_Vehicle controller;
    EXPECT_EQ(controller.GetTypeName(), "AI_Vehicle");
    EXPECT_EQ(controller.GetScale(), 1.0f);
    EXPECT_EQ(controller.GetDistance(), 30.0f);
    EXPECT_EQ(controller.GetStartTime(), 12.5f);
    EXPECT_FALSE(controller.IsReversed());
    EXPECT_EQ(controller.GetCar(), nullptr);
    for (int slot = 0; slot < AI_Vehicle::kTargetCount; ++slot)
        EXPECT_TRUE(controller.GetTarget(slot).empty());
}

TEST_F(AIManagerTest, SetupStoresTheCarValuesWithTheSpeedPositiveAndTheDirectionFlat)
{
    CPVehicle car;
    CPPhysicData data(&car);
    data.SetBox(1.0f, 2.0f, 4.0f, 40.0f);
    car.SetPhysicData(&data);
    car.SetPosition(3.0f, -7.0f, 1.5f);
    AI_Vehicle controller;
    // The direction (3, 4, 9) loses its z and is then scaled to unit length: its length in xy is
    // 5, which gives (0.6, 0.8, 0).
    controller.Setup(&car, D3DXVECTOR3(3.0f, 4.0f, 9.0f), -12.0f, &car, -2, 9);
    EXPECT_EQ(controller.GetSpeed(), 12.0f);
    EXPECT_NEAR(controller.GetDirection().x, 0.6f, 1e-6f);
    EXPECT_NEAR(controller.GetDirection().y, 0.8f, 1e-6f);
    EXPECT_EQ(controller.GetDirection().z, 0.0f);
    EXPECT_EQ(controller.GetStartPosition(), D3DXVECTOR3(3.0f, -7.0f, 1.5f));
    EXPECT_EQ(controller.GetMass(), data.GetShape().mass);
    EXPECT_EQ(controller.GetDrivingLimitMin(), -2);
    EXPECT_EQ(controller.GetDrivingLimitMax(), 9);
    EXPECT_EQ(controller.GetCar(), &car);
    // `data` is declared after `car` and so is destroyed first; the car must not be left pointing
    // at it.
    car.SetPhysicData(nullptr);
}

TEST_F(AIManagerTest, ADirectionWithoutXAndYBecomesZeroWithoutNaN)
{
    // The first two have no length in xy, where plain scaling would divide zero by zero. The other
    // two would give NaN as well, through a NaN length and through infinity divided by infinity.
    const D3DXVECTOR3 cases[] = {
        {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 5.0f}, {NAN, 1.0f, 0.0f}, {INFINITY, 0.0f, 0.0f}};
    for (const D3DXVECTOR3& direction : cases)
    {
        AI_Vehicle controller;
        controller.Setup(nullptr, direction, 3.0f, nullptr, 0, 0);
        EXPECT_EQ(controller.GetDirection(), D3DXVECTOR3(0.0f, 0.0f, 0.0f))
            << direction.x << " " << direction.y << " " << direction.z;
    }
}

// A release sets the count back to 0, so a count the test raises shows
// whether the controller let the car go.
TEST_F(AIManagerTest, SettingUpWithASecondCarReferenceLetsTheFirstGo)
{
    CPVehicle first;
    CPVehicle second;
    AI_Vehicle controller;
    controller.Setup(&first, D3DXVECTOR3(0.0f, -1.0f, 0.0f), 0.0f, &first, 0, 0);
    EXPECT_EQ(controller.GetCar(), &first);
    // Both counts are raised after the first Setup, so a count of 0 on `first` can only come from
    // the second one.
    first.AddRef();
    second.AddRef();
    controller.Setup(&second, D3DXVECTOR3(0.0f, -1.0f, 0.0f), 0.0f, &second, 0, 0);
    EXPECT_EQ(first.GetRefCount(), 0) << "released";
    EXPECT_EQ(controller.GetCar(), &second);
    second.AddRef();
    controller.ReleaseCar();
    EXPECT_EQ(second.GetRefCount(), 0);
    EXPECT_EQ(controller.GetCar(), nullptr);
    // The controller holds no car any more, so this count has to survive the second release.
    second.AddRef();
    controller.ReleaseCar();
    EXPECT_EQ(second.GetRefCount(), 1) << "nothing to let go";
}

TEST_F(AIManagerTest, ACarDeletedWhileHeldIsNeverTouched)
{
    manager.CreateControllers(1, 0);
    auto car = std::make_unique<CPVehicle>();
    manager.SetUp(0, car.get(), D3DXVECTOR3(0.0f, -1.0f, 0.0f), 5.0f, car.get(), 0, 0);
    // The car goes without any ReleaseCar, so the controller has to notice by itself. Update and
    // Reset then run on a controller whose car is gone.
    car.reset();
    EXPECT_EQ(manager.GetController(0)->GetCar(), nullptr);
    g_FrameTime = kStep;
    manager.Update();
    manager.Reset();
    EXPECT_EQ(manager.GetOpponentControllerCount(), 0);
}

TEST_F(AIManagerTest, SetTargetStoresSlotsZeroToTwoAndAlwaysRefreshesTheSplines)
{
    Load();
    const std::vector<CPLine*> lines = PathLines();
    ASSERT_FALSE(lines.empty());
    // Both neighbours of the valid range and a value far outside it. Each gets a new controller,
    // so that a stray write cannot hide behind an earlier one.
    for (const int slot : {-1, 3, 1000})
    {
        AI_Vehicle controller;
        controller.SetTarget(slot, &lines);
        for (int i = 0; i < AI_Vehicle::kTargetCount; ++i)
            EXPECT_TRUE(controller.GetTarget(i).empty()) << slot;
        EXPECT_EQ(controller.GetPathSpline(), level->GetPathSpline().Get()) << slot;
        EXPECT_EQ(controller.GetLeftSpline(), level->GetLeftSpline().Get()) << slot;
        EXPECT_EQ(controller.GetRightSpline(), level->GetRightSpline().Get()) << slot;
    }
    AI_Vehicle controller;
    for (int slot = 0; slot < AI_Vehicle::kTargetCount; ++slot)
    {
        controller.SetTarget(slot, &lines);
        EXPECT_EQ(controller.GetTarget(slot), lines) << slot;
    }
    // A null list empties a slot that was filled before, and the splines stay set.
    controller.SetTarget(1, nullptr);
    EXPECT_TRUE(controller.GetTarget(1).empty());
    EXPECT_NE(controller.GetPathSpline(), nullptr);
}

TEST_F(AIManagerTest, TheSplinesOfAControllerEndWithTheLevel)
{
    Load();
    AI_Vehicle controller;
    controller.SetTarget(0, nullptr);
    ASSERT_NE(controller.GetPathSpline(), nullptr);
    // Nothing is called on the controller between the end of the level and the checks, so the
    // getters themselves have to turn null.
    level.reset();
    EXPECT_EQ(controller.GetPathSpline(), nullptr);
    EXPECT_EQ(controller.GetLeftSpline(), nullptr);
    EXPECT_EQ(controller.GetRightSpline(), nullptr);
    controller.SetTarget(2, nullptr);
    EXPECT_EQ(controller.GetPathSpline(), nullptr) << "no current level";
}

TEST_F(AIManagerTest, SetupTakesTheReversedFlagOfTheLevelAndNeverClearsIt)
{
    Load();
    AI_Vehicle controller;
    controller.Setup(nullptr, D3DXVECTOR3(1.0f, 0.0f, 0.0f), 1.0f, nullptr, 0, 0);
    EXPECT_FALSE(controller.IsReversed());
    // The level's flag goes false, true, false over the three Setup calls, while the controller's
    // goes false, true, true: once set, it stays set.
    level->SetReversed(true);
    controller.Setup(nullptr, D3DXVECTOR3(1.0f, 0.0f, 0.0f), 1.0f, nullptr, 0, 0);
    EXPECT_TRUE(controller.IsReversed());
    level->SetReversed(false);
    controller.Setup(nullptr, D3DXVECTOR3(1.0f, 0.0f, 0.0f), 1.0f, nullptr, 0, 0);
    EXPECT_TRUE(controller.IsReversed());
}

TEST_F(AIManagerTest, IndexesAddressOpponentsBelowFiveAndTrafficFromFive)
{
    EXPECT_EQ(manager.GetKey(), CPAIManager::kTaskKey);
    EXPECT_EQ(CPAIManager::kTaskKey, 100);
    manager.CreateControllers(5, 2);
    std::vector<AI_Vehicle*> seen;
    // Five opponents take the indexes 0 to 4 and two traffic controllers take 5 and 6. The list of
    // those already seen proves that no two indexes share a controller.
    for (int index = 0; index < 7; ++index)
    {
        AI_Vehicle* controller = manager.GetController(index);
        ASSERT_NE(controller, nullptr) << index;
        EXPECT_EQ(std::count(seen.begin(), seen.end(), controller), 0) << index;
        seen.push_back(controller);
    }
    // INT_MIN is among them because taking the traffic offset of 5 away from it would overflow an
    // int.
    for (const int index : {-1, 7, 100, INT_MAX, INT_MIN})
        EXPECT_EQ(manager.GetController(index), nullptr) << index;

    CPVehicle car;
    manager.SetUp(6, &car, D3DXVECTOR3(1.0f, 0.0f, 0.0f), 4.0f, &car, 0, 0);
    EXPECT_EQ(seen[6]->GetCar(), &car) << "traffic controller 1";
    // The calls below carry a speed of 9, which no valid call in this test uses. Finding it in a
    // controller would mean that a bad index had reached one.
    for (const int index : {-1, 7, INT_MAX, INT_MIN})
    {
        manager.SetUp(index, &car, D3DXVECTOR3(1.0f, 0.0f, 0.0f), 9.0f, &car, 0, 0);
        manager.SetTarget(index, 0, nullptr);
    }
    for (AI_Vehicle* controller : seen)
        EXPECT_NE(controller->GetSpeed(), 9.0f);
}

TEST_F(AIManagerTest, AnIndexBelowFiveNeverReachesTheTrafficList)
{
    // Two opponents leave the indexes 2 to 4 without a controller, and they stay null instead of
    // moving on into the traffic list. Traffic still begins at 5, so three controllers end at 7.
    manager.CreateControllers(2, 3);
    EXPECT_NE(manager.GetController(1), nullptr);
    EXPECT_EQ(manager.GetController(2), nullptr);
    EXPECT_EQ(manager.GetController(4), nullptr);
    EXPECT_NE(manager.GetController(5), nullptr);
    EXPECT_NE(manager.GetController(7), nullptr);
    EXPECT_EQ(manager.GetController(8), nullptr);
}

TEST_F(AIManagerTest, CountsFromOutsideAreBounded)
{
    struct Case
    {
        int opponents;
        int traffic;
        int expectedOpponents;
        int expectedTraffic;
    };
    // Negative counts become 0 and large ones stop at 5 opponents and kMaxTraffic traffic
    // controllers. The extreme int values show that the bounds hold at both ends of the range.
    const Case cases[] = {{-3, -1, 0, 0},
                          {5, 3, 5, 3},
                          {99, 100000, 5, CPAIManager::kMaxTraffic},
                          {INT_MIN, INT_MAX, 0, CPAIManager::kMaxTraffic}};
    for (const Case& c : cases)
    {
        CPAIManager bounded;
        bounded.CreateControllers(c.opponents, c.traffic);
        EXPECT_EQ(bounded.GetOpponentControllerCount(), c.expectedOpponents) << c.opponents;
        EXPECT_EQ(bounded.GetTrafficControllerCount(), c.expectedTraffic) << c.traffic;
    }
    // The traffic count is a value of its own but keeps to the same range, 0 to kMaxTraffic.
    manager.SetTrafficCount(-4);
    EXPECT_EQ(manager.GetTrafficCount(), 0);
    manager.SetTrafficCount(3);
    EXPECT_EQ(manager.GetTrafficCount(), 3);
    manager.SetTrafficCount(INT_MAX);
    EXPECT_EQ(manager.GetTrafficCount(), CPAIManager::kMaxTraffic);
    manager.SetTrafficFlag(false);
    EXPECT_FALSE(manager.GetTrafficFlag());
}

TEST_F(AIManagerTest, ResetLetsEveryCarGoAndEmptiesBothLists)
{
    manager.CreateControllers(5, 1);
    CPVehicle opponent;
    CPVehicle traffic;
    manager.SetUp(0, &opponent, D3DXVECTOR3(1.0f, 0.0f, 0.0f), 1.0f, &opponent, 0, 0);
    manager.SetUp(5, &traffic, D3DXVECTOR3(1.0f, 0.0f, 0.0f), 1.0f, &traffic, 0, 0);
    ASSERT_EQ(manager.GetController(0)->GetCar(), &opponent);
    ASSERT_EQ(manager.GetController(5)->GetCar(), &traffic);
    // Raised by hand so that a 0 after Reset shows a release, once for a car in each of the two
    // lists.
    opponent.AddRef();
    traffic.AddRef();
    manager.Reset();
    EXPECT_EQ(opponent.GetRefCount(), 0);
    EXPECT_EQ(traffic.GetRefCount(), 0);
    EXPECT_EQ(manager.GetOpponentControllerCount(), 0);
    EXPECT_EQ(manager.GetTrafficControllerCount(), 0);
    EXPECT_EQ(manager.GetController(0), nullptr);
    EXPECT_EQ(manager.GetController(5), nullptr);
}

TEST_F(AIManagerTest, TrafficControllersDriveOnlyWhileTheTrafficFlagIsSet)
{
    Load();
    ASSERT_FALSE(level->GetOpponents().empty());
    CPVehicle* car = level->GetOpponents()[0].Get();
    ASSERT_TRUE(car->GetCar().IsSet());
    // With no opponent controllers, only the traffic controller at index 5 can move this car,
    // although the car itself is one of the level's opponents.
    manager.CreateControllers(0, 1);
    pathLines = PathLines();
    manager.SetTarget(5, 0, &pathLines);
    manager.SetUp(5, car, VehicleForward(*car), 0.0f, car, 0, 0);
    g_FrameTime = kStep;
    // Both updates work from the same SetUp, so the flag is the only thing that changes between
    // them.
    manager.SetTrafficFlag(false);
    manager.Update();
    EXPECT_EQ(car->GetCar()->GetThrottle(), 0.0f);
    manager.SetTrafficFlag(true);
    manager.Update();
    EXPECT_GT(car->GetCar()->GetThrottle(), 0.0f) << "a car at rest sets off";
}

TEST_F(AIManagerTest, TheInputsBecomeTheCarsControlsAndALockedCarStaysStill)
{
    Load();
    ASSERT_FALSE(level->GetOpponents().empty());
    CPVehicle* car = level->GetOpponents()[0].Get();
    HandOverPath();
    // The lock is checked over a whole frame, manager and physics world included, so neither of
    // them may put a throttle on the car.
    car->SetLocked(true);
    g_FrameTime = kStep;
    Frame();
    EXPECT_EQ(car->GetThrottle(), 0.0f);
    EXPECT_EQ(car->GetCar()->GetThrottle(), 0.0f) << "locked";
    car->SetLocked(false);
    Frame();
    EXPECT_GT(car->GetThrottle(), 0.0f);
    // The throttle passes from the vehicle to its car unchanged, whereas the steering is first
    // limited to the range the car accepts.
    EXPECT_EQ(car->GetCar()->GetThrottle(), car->GetThrottle());
    EXPECT_EQ(car->GetCar()->GetSteering(),
              std::clamp(car->GetSteering(), -CPCar::kMaxSteering, CPCar::kMaxSteering));
}

TEST_F(AIManagerTest, WithoutTargetLinesTheControllerFollowsThePathRing)
{
    Load();
    manager.CreateControllers(1, 0);
    // A null list leaves slot 0 empty, so the lines have to come from the level's path spline
    // instead.
    manager.SetTarget(0, 0, nullptr);
    CPVehicle car;
    manager.SetUp(0, &car, D3DXVECTOR3(0.0f, -1.0f, 0.0f), 0.0f, &car, 0, 0);
    g_FrameTime = kStep;
    manager.Update();
    const CPLine* line = manager.GetController(0)->GetDriver().GetLine();
    EXPECT_TRUE(level->GetPathSpline().Get()->ContainsLine(line));
    EXPECT_GT(car.GetThrottle(), 0.0f);
}

TEST_F(AIManagerTest, TheLinesOfAnEndedLevelAreNeverFollowed)
{
    Load();
    HandOverPath();
    // A local car rather than one of the level's, so that its inputs can still be read after the
    // level has ended.
    CPVehicle car;
    manager.SetUp(0, &car, D3DXVECTOR3(0.0f, -1.0f, 0.0f), 0.0f, &car, 0, 0);
    g_FrameTime = kStep;
    manager.Update();
    // Makes sure the car was being driven, so that the zeros below are a change and not the
    // starting state.
    ASSERT_GT(car.GetThrottle(), 0.0f);
    // From here on the pointers in pathLines lead to lines that have ended with the level. The
    // next Update must drop them and put both inputs back to zero.
    level.reset();
    manager.Update();
    EXPECT_EQ(car.GetThrottle(), 0.0f);
    EXPECT_EQ(car.GetSteering(), 0.0f);
    EXPECT_EQ(manager.GetController(0)->GetDriver().GetLine(), nullptr);
}

TEST(AIDriverTest, SteersTowardAPointOnEitherSide)
{
    const CPAICarState car = CarHeadingSouth(10.0f);
    // Heading along -y, +x lies on the left and -x on the right.
    const float left = CPAIDriver::SteeringToward(car, D3DXVECTOR3(10.0f, -20.0f, 0.0f));
    const float right = CPAIDriver::SteeringToward(car, D3DXVECTOR3(-10.0f, -20.0f, 0.0f));
    EXPECT_GT(CPAIDriver::AngleTo(car, D3DXVECTOR3(10.0f, -20.0f, 0.0f)), 0.0f);
    // Multiplying by kRightTurn makes a right turn positive whichever sign the steering itself
    // uses for it.
    EXPECT_GT(right * CPAIDriver::kRightTurn, 0.0f);
    EXPECT_LT(left * CPAIDriver::kRightTurn, 0.0f);
    // The two points mirror each other about the car's heading, so the steering must differ in
    // sign only.
    EXPECT_NEAR(left, -right, 1e-6f);
    EXPECT_EQ(CPAIDriver::SteeringToward(car, D3DXVECTOR3(0.0f, -20.0f, 0.0f)), 0.0f);
    // The point lies almost straight behind, far more than a quarter turn away, so the steering
    // reaches its limit. The -1 in x keeps it off the exact rear axis, where neither side is
    // nearer.
    const float behind = CPAIDriver::SteeringToward(car, D3DXVECTOR3(-1.0f, 50.0f, 0.0f));
    EXPECT_EQ(std::fabs(behind), CPAIDriver::kMaxSteering) << "full lock, bounded";
    EXPECT_EQ(CPAIDriver::SteeringToward(car, D3DXVECTOR3(NAN, 0.0f, 0.0f)), 0.0f);
}

TEST(AIDriverTest, FollowsTheLineAheadInDrivingOrder)
{
    // A straight line along -y, to the car's left by 4.
    const LineChain chain(Straight({4.0f, 20.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 20));
    CPAIDriver driver;
    const CPAIInputs inputs =
        driver.Step(CarHeadingSouth(5.0f), chain.Route(), false, 20.0f, 15.0f, kStep);
    ASSERT_NE(driver.GetLine(), nullptr);
    // The chain has points at y = 9.5 and y = -1, so the line beside the car has its centre at
    // 4.25. Half a line is 5.25 units, which is why 5.3 admits only a line level with the car.
    EXPECT_LT(std::fabs(driver.GetLine()->centre.y), 5.3f) << "the nearest line";
    EXPECT_LT(inputs.steering * CPAIDriver::kRightTurn, 0.0f) << "toward the line on the left";
    EXPECT_GT(inputs.throttle, 0.0f) << "below the cruise speed";

    CPAIDriver backwards;
    const CPAIInputs reversed =
        backwards.Step(CarHeadingSouth(5.0f), chain.Route(), true, 20.0f, 15.0f, kStep);
    // The same chain driven the other way leads towards +y while the car faces -y, so its target
    // lies behind.
    EXPECT_EQ(std::fabs(reversed.steering), CPAIDriver::kMaxSteering) << "the way back is behind";
}

TEST(AIDriverTest, BrakesBeforeASharpTurnAndNotOnAStraight)
{
    const D3DXVECTOR3 south(0.0f, -1.0f, 0.0f);
    const LineChain straight(Straight({0.0f, 10.0f, 0.0f}, south, 20));
    // The points lie at y = 10, -0.5, -11 and -21.5, which puts the corner 21.5 units in front of
    // the car.
    std::vector<D3DXVECTOR3> corner = Straight({0.0f, 10.0f, 0.0f}, south, 3);
    const std::vector<D3DXVECTOR3> west = Straight(corner.back(), {-1.0f, 0.0f, 0.0f}, 10);
    // Skips the first point of the west leg, which is the corner itself; adding it twice would
    // make a line without length.
    corner.insert(corner.end(), west.begin() + 1, west.end());
    const LineChain sharp(corner);

    for (const float speed : {16.0f, 20.0f})
    {
        CPAIDriver onStraight;
        CPAIDriver beforeCorner;
        const CPAICarState car = CarHeadingSouth(speed);
        const CPAIInputs cruising =
            onStraight.Step(car, straight.Route(), false, 20.0f, 15.0f, kStep);
        const CPAIInputs braking =
            beforeCorner.Step(car, sharp.Route(), false, 20.0f, 15.0f, kStep);
        // Zero is allowed because at 20 the car already has the speed that SafeSpeed gives for a
        // straight.
        EXPECT_GE(cruising.throttle, 0.0f) << speed;
        EXPECT_LT(braking.throttle, 0.0f) << speed;
    }
    // A right angle is about 1.571 radians, so a value above 1.5 means that the whole corner was
    // found within the lines looked at.
    EXPECT_GT(CPAIDriver::TurnAhead(sharp.route[0], false, 10), 1.5f);
    EXPECT_LT(CPAIDriver::TurnAhead(straight.route[0], false, 10), 1e-5f);
    // No turn leaves the given speed as it is, and a turn of any great size stops at the lower
    // bound instead of falling to zero.
    EXPECT_EQ(CPAIDriver::CornerSpeed(0.0f, 20.0f), 20.0f);
    EXPECT_EQ(CPAIDriver::CornerSpeed(100.0f, 20.0f), CPAIDriver::kMinCornerSpeed);
    // Below 16, so both speeds tried in the loop above are too fast for this corner.
    EXPECT_LT(CPAIDriver::SafeSpeed(sharp.route[0], false, 10, 20.0f), 16.0f);
    EXPECT_EQ(CPAIDriver::SafeSpeed(straight.route[0], false, 10, 20.0f), 20.0f);
}

TEST(AIDriverTest, BacksUpForAMomentWhenStuckThenDrivesOn)
{
    const LineChain chain(Straight({0.0f, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 20));
    CPAIDriver driver;
    const CPAICarState stuck = CarHeadingSouth(0.0f);
    float time = 0.0f;
    CPAIInputs inputs = driver.Step(stuck, chain.Route(), false, 20.0f, 15.0f, kStep);
    // The car state never changes, so the driver keeps seeing a standstill. The limit of 10
    // seconds ends the loop if recovery never begins.
    while (!driver.IsRecovering() && time < 10.0f)
    {
        EXPECT_GT(inputs.throttle, 0.0f);
        inputs = driver.Step(stuck, chain.Route(), false, 20.0f, 15.0f, kStep);
        time += kStep;
    }
    ASSERT_TRUE(driver.IsRecovering());
    // One Step ran before the clock started, so `time` is a step behind; the tolerance of two
    // steps covers that and the rounding.
    EXPECT_NEAR(time, CPAIDriver::kStuckTime, 2.0f * kStep);
    inputs = driver.Step(stuck, chain.Route(), false, 20.0f, 15.0f, kStep);
    EXPECT_EQ(inputs.throttle, -1.0f);
    // Starts at one step because the Step just above was already spent reversing.
    float reversing = kStep;
    while (driver.IsRecovering() && reversing < 10.0f)
    {
        inputs = driver.Step(stuck, chain.Route(), false, 20.0f, 15.0f, kStep);
        reversing += kStep;
    }
    EXPECT_NEAR(reversing, CPAIDriver::kReverseTime, 2.0f * kStep);
    inputs = driver.Step(CarHeadingSouth(3.0f), chain.Route(), false, 20.0f, 15.0f, kStep);
    EXPECT_GT(inputs.throttle, 0.0f) << "drives on";
}

TEST(AIDriverTest, NoLinesOrNoNumbersGiveQuietInputs)
{
    CPAIDriver driver;
    const CPAIInputs none = driver.Step(CarHeadingSouth(5.0f), {}, false, 20.0f, 15.0f, kStep);
    EXPECT_EQ(none.throttle, 0.0f);
    EXPECT_EQ(none.steering, 0.0f);
    EXPECT_EQ(driver.GetLine(), nullptr);

    const LineChain chain(Straight({0.0f, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 5));
    // A speed that is not a number together with an infinite position, so neither the search for a
    // line nor the speed control gets a usable value.
    CPAICarState lost = CarHeadingSouth(NAN);
    lost.position.x = INFINITY;
    const CPAIInputs inputs = driver.Step(lost, chain.Route(), false, NAN, NAN, NAN);
    EXPECT_TRUE(std::isfinite(inputs.throttle));
    EXPECT_TRUE(std::isfinite(inputs.steering));

    // The square of 1e30 is beyond the range of a float, about 3.4e38, so products of these values
    // turn infinite on the way. The inputs still have to come out finite.
    const CPAIInputs huge =
        driver.Step(CarHeadingSouth(-1e30f), chain.Route(), false, 1e30f, 1e30f, 1e30f);
    EXPECT_TRUE(std::isfinite(huge.throttle));
    EXPECT_TRUE(std::isfinite(huge.steering));
}

TEST(AIDriverTest, ALineTheRouteNoLongerHoldsIsDropped)
{
    // Held by pointer so that the lines can be deleted while the driver still remembers one of
    // them.
    auto chain = std::make_unique<LineChain>(Straight({0.0f, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 5));
    CPAIDriver driver;
    driver.Step(CarHeadingSouth(5.0f), chain->Route(), false, 20.0f, 15.0f, kStep);
    ASSERT_NE(driver.GetLine(), nullptr);
    chain.reset();
    // A separate chain 100 units to the side. The driver has to give up its remembered line and
    // pick one from the route it is handed now.
    const LineChain other(Straight({100.0f, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 5));
    driver.Step(CarHeadingSouth(5.0f), other.Route(), false, 20.0f, 15.0f, kStep);
    EXPECT_NE(std::find(other.route.begin(), other.route.end(), driver.GetLine()),
              other.route.end());
}

// A closed, rounded loop: four quarter circles of radius 70 joined by
// straights, centred on the origin.
std::vector<SplineSegmentPoints> RoundedLoop()
{
    constexpr float r = 70.0f;
    // The usual handle length for drawing a quarter circle as one cubic Bezier curve, about 38.7
    // for a radius of 70.
    constexpr float k = 0.5523f * r;
    // Half the length of a straight: each runs from -40 to 40, and with the radius added the loop
    // reaches 110 from the centre on every side.
    constexpr float s = 40.0f;
    // Straights and quarter circles take turns, counter-clockwise from the bottom with y pointing
    // up. Each segment begins where the one before it ends, and the eighth ends where the first
    // begins, so the loop has no gap.
    return {
        {{-s, -s - r, 0}, {-s + 10, -s - r, 0}, {s - 10, -s - r, 0}, {s, -s - r, 0}},
        {{s, -s - r, 0}, {s + k, -s - r, 0}, {s + r, -s - k, 0}, {s + r, -s, 0}},
        {{s + r, -s, 0}, {s + r, -s + 10, 0}, {s + r, s - 10, 0}, {s + r, s, 0}},
        {{s + r, s, 0}, {s + r, s + k, 0}, {s + k, s + r, 0}, {s, s + r, 0}},
        {{s, s + r, 0}, {s - 10, s + r, 0}, {-s + 10, s + r, 0}, {-s, s + r, 0}},
        {{-s, s + r, 0}, {-s - k, s + r, 0}, {-s - r, s + k, 0}, {-s - r, s, 0}},
        {{-s - r, s, 0}, {-s - r, s - 10, 0}, {-s - r, -s + 10, 0}, {-s - r, -s, 0}},
        {{-s - r, -s, 0}, {-s - r, -s - k, 0}, {-s - k, -s - r, 0}, {-s, -s - r, 0}},
    };
}

// The small level's objects with the rounded loop as "c_path".
LevelFileBuilder RoundedLevel()
{
    const LevelFileBuilder small = LevelFileBuilder::SmallLevel();
    // Starts from an empty builder and takes over the objects one by one, so that the path can
    // change while the objects stay the same.
    LevelFileBuilder level;
    for (const LevelFileBuilder::Object& object : small.Objects())
        level.Add(object);
    level.AddSpline(SplineRecord("c_path", true, RoundedLoop()))
        .AddSpline(SplineRecord("left", true, RectangleLoop(10.0f, 10.0f)))
        .AddSpline(SplineRecord("right", true, RectangleLoop(20.0f, 20.0f)));
    return level;
}

TEST_F(AIManagerTest, TheOpponentsDriveAlongTheRoundedLoopAndStayNearTheLine)
{
    Load(RoundedLevel());
    ASSERT_GE(level->GetOpponents().size(), 2u);
    HandOverPath();
    // The distance counts only after 8 of the 60 seconds, which leaves the cars time to reach the
    // line from where they start.
    const std::vector<Track> tracks = DriveOpponents(60.0f, 8.0f);
    for (std::size_t i = 0; i < tracks.size(); ++i)
    {
        SCOPED_TRACE(i);
        // More lines than the ring has means over one full lap, and the positive sign means
        // towards lower line numbers.
        EXPECT_GT(tracks[i].linesDriven, static_cast<int>(pathLines.size())) << "a whole lap";
        EXPECT_LT(tracks[i].farthest, 5.0f) << "near the racing line";
    }
}

TEST_F(AIManagerTest, TheOpponentsTakeTheSharpCornersOfTheFixtureLevelTheSameWayTwice)
{
    std::vector<D3DXVECTOR3> first;
    std::vector<D3DXVECTOR3> second;
    for (std::vector<D3DXVECTOR3>* positions : {&first, &second})
    {
        // Each run loads the level anew. Reset then drops the controllers with whatever their
        // drivers remember, and HandOverPath collects the lines of the new level; state left from
        // the first run could change the second.
        Load();
        manager.Reset();
        HandOverPath();
        const std::vector<Track> tracks = DriveOpponents(60.0f, 10.0f, positions);
        for (std::size_t i = 0; i < tracks.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_GT(tracks[i].linesDriven, static_cast<int>(pathLines.size())) << "a whole lap";
            EXPECT_LT(tracks[i].farthest, 8.0f) << "near the racing line";
        }
    }
    // Compared without a tolerance: the same start and the same steps must give the same
    // positions.
    EXPECT_EQ(first, second);
}

TEST_F(AIManagerTest, OnAReversedLevelTheOpponentsDriveTheOtherWayRound)
{
    Load();
    // Set before the first Frame, because a controller takes the flag over from the level in
    // Setup.
    level->SetReversed(true);
    HandOverPath();
    const std::vector<Track> tracks = DriveOpponents(60.0f, 10.0f);
    for (std::size_t i = 0; i < tracks.size(); ++i)
    {
        SCOPED_TRACE(i);
        // The reversed drive goes towards higher line numbers, so a full lap brings the count
        // below minus the number of lines.
        EXPECT_LT(tracks[i].linesDriven, -static_cast<int>(pathLines.size())) << "a whole lap";
        EXPECT_LT(tracks[i].farthest, 8.0f) << "near the racing line";
    }
}

} // namespace
