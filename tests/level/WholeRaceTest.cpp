// Whole races, watched by a referee that measures the cars on the track from
// outside the engine: the start, the opponents racing each other on a
// demanding circuit, and the laps, lap times and places the engine gives.

#include "car/PVehicle.h"
#include "core/Globals.h"
#include "level/PLevel.h"
#include "tests/support/LevelFileBuilder.h"
#include "tests/support/RaceCircuit.h"
#include "tests/support/RaceHost.h"
#include "tests/support/RaceReferee.h"
#include "tests/support/VehicleForward.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int kOpponents = 5;
constexpr int kLaps = 3;
// Farther than any car drives in one frame: a respawn moves a car by more.
constexpr float kLongestFrameMove = 1.0f;
// Cars touching in a collision press into each other by a little.
constexpr float kContactAllowance = 0.1f;

// The car's footprint seen from above: its centre, forward and left unit
// vectors and half sizes.
struct Footprint
{
    D3DXVECTOR3 centre;
    D3DXVECTOR3 forward;
    D3DXVECTOR3 left;
};

Footprint FootprintOf(const CPVehicle& car)
{
    D3DXVECTOR3 forward = VehicleForward(car);
    forward.z = 0.0f;
    D3DXVec3Normalize(&forward, &forward);
    return {car.GetPosition(), forward, D3DXVECTOR3(-forward.y, forward.x, 0.0f)};
}

// Half the footprint's extent along a unit axis.
float Reach(const Footprint& car, const D3DXVECTOR3& axis)
{
    const float halfLength = LevelFileBuilder::kCarLength * 0.5f - kContactAllowance;
    const float halfWidth = LevelFileBuilder::kCarWidth * 0.5f - kContactAllowance;
    return std::fabs(D3DXVec3Dot(&car.forward, &axis)) * halfLength +
           std::fabs(D3DXVec3Dot(&car.left, &axis)) * halfWidth;
}

// Separating axes of two rectangles in the ground plane.
bool Overlap(const Footprint& a, const Footprint& b)
{
    D3DXVECTOR3 gap = b.centre - a.centre;
    gap.z = 0.0f;
    for (const D3DXVECTOR3& axis : {a.forward, a.left, b.forward, b.left})
    {
        if (std::fabs(D3DXVec3Dot(&gap, &axis)) > Reach(a, axis) + Reach(b, axis))
            return false;
    }
    return true;
}

// The engine's finishing-order id of car i of RaceHost::Cars.
std::int32_t FinisherId(std::size_t car)
{
    return car == 0 ? CPLevel::kPlayerFinisherId : static_cast<std::int32_t>(car - 1);
}

} // namespace

// The player and five opponents of different pace race three laps of the
// circuit. Every car finishes; none leaves the road by more than half its
// width, none overlaps another, none stands still for more than 2 s; and the
// laps, the player's lap times and the places the engine gives are the
// referee's.
TEST(WholeRaceTest, SixCarsRaceThreeLapsOfADemandingCircuitOnTheRoad)
{
    RaceHost race(
        kLaps, [](const TempFolder& folder) { RaceCircuit::Write(folder, kOpponents); },
        RaceCircuit::Referee());
    ASSERT_TRUE(race.Start());
    ASSERT_EQ(race.Level().GetOpponents().size(), static_cast<std::size_t>(kOpponents));
    const RaceReferee& referee = race.Referee();
    const std::size_t cars = race.Cars().size();
    float worstEdge = 0.0f;
    std::string worstEdgeAt;
    std::string overlap;
    while (race.RaceTime() < 600.0f && !race.EveryCarFinished())
    {
        race.Frame();
        const std::vector<CPVehicle*> all = race.Cars();
        for (std::size_t car = 0; car < cars; ++car)
        {
            const float beyond = std::fabs(referee.Offset(car)) - RaceCircuit::kHalfWidth;
            if (beyond > worstEdge)
            {
                worstEdge = beyond;
                worstEdgeAt = "car " + std::to_string(car) + " at " +
                              std::to_string(referee.Distance(car)) + " after " +
                              std::to_string(race.RaceTime()) + " s";
            }
            for (std::size_t other = car + 1; other < cars && overlap.empty(); ++other)
            {
                if (Overlap(FootprintOf(*all[car]), FootprintOf(*all[other])))
                    overlap = "cars " + std::to_string(car) + " and " + std::to_string(other) +
                              " after " + std::to_string(race.RaceTime()) + " s";
            }
        }
    }
    for (std::size_t car = 0; car < cars; ++car)
    {
        SCOPED_TRACE("car " + std::to_string(car));
        EXPECT_GE(referee.LapsDone(car), kLaps);
        EXPECT_LE(referee.LongestStill(car), 2.0f) << "stuck";
    }
    EXPECT_LE(worstEdge, LevelFileBuilder::kCarWidth * 0.5f) << worstEdgeAt;
    EXPECT_TRUE(overlap.empty()) << overlap;

    // The engine against the referee.
    EXPECT_EQ(race.PlayerLapsDone(), referee.LapsDone(0));
    for (std::size_t i = 0; i < static_cast<std::size_t>(kOpponents); ++i)
        EXPECT_EQ(race.OpponentLapsDone(i), referee.LapsDone(i + 1)) << "opponent " << i;
    const std::vector<float> lapTimes = referee.LapTimes(0);
    for (std::size_t lap = 0; lap < static_cast<std::size_t>(kLaps); ++lap)
        EXPECT_NEAR(race.GameState().GetLapTime(static_cast<std::int32_t>(lap) + 1),
                    lapTimes.at(lap), RaceHost::kFrameTime * 1.01f)
            << "lap " << lap + 1;
    const std::vector<std::size_t> places = referee.Places(kLaps);
    const std::array<std::int32_t, 3>& order = race.Level().GetFinishingOrder();
    for (std::size_t place = 0; place < order.size(); ++place)
        EXPECT_EQ(order[place], FinisherId(places.at(place))) << "place " << place + 1;
}

// Cars set down above their grid slots drop onto the road and stay on the
// grid; on the race level and on the circuit no car respawns at the start.
TEST(WholeRaceTest, CarsSetDownOnTheGridSettleThereWithoutRespawning)
{
    for (const bool circuit : {false, true})
    {
        const std::unique_ptr<RaceHost> host =
            circuit ? std::make_unique<RaceHost>(
                          kLaps,
                          [](const TempFolder& folder) { RaceCircuit::Write(folder, kOpponents); },
                          RaceCircuit::Referee())
                    : std::make_unique<RaceHost>(kOpponents, kLaps);
        RaceHost& race = *host;
        ASSERT_TRUE(race.Start());
        const std::vector<D3DXVECTOR3> grid = race.CarPositions();
        for (CPVehicle* car : race.Cars())
            car->SetLocked(false);
        std::vector<D3DXVECTOR3> last = grid;
        for (int frame = 0; frame < 120; ++frame)
        {
            race.Frame();
            const std::vector<D3DXVECTOR3> now = race.CarPositions();
            for (std::size_t car = 0; car < now.size(); ++car)
            {
                const float moved = std::hypot(now[car].x - last[car].x, now[car].y - last[car].y);
                ASSERT_LT(moved, kLongestFrameMove)
                    << "car " << car << " jumped in frame " << frame;
            }
            last = now;
        }
        // Two seconds in, every car is on the road, none on another's roof.
        const std::vector<D3DXVECTOR3> now = race.CarPositions();
        for (std::size_t car = 0; car < now.size(); ++car)
            EXPECT_LT(now[car].z, grid[car].z - 1.0f) << "car " << car;
    }
}

// Three cars respawned in one frame from one place each get a spot of their
// own, and none is the spot of a car already there.
TEST(WholeRaceTest, CarsRespawningTogetherNeverShareASpot)
{
    RaceHost race(4, kLaps);
    ASSERT_TRUE(race.Start());
    const std::vector<CPVehicle*> cars = race.Cars();
    const D3DXVECTOR3 place(60.0f, -80.0f, 3.0f);
    cars[4]->SetPosition(place.x + 6.0f, place.y, 1.0f);
    for (std::size_t car = 1; car <= 3; ++car)
        cars[car]->SetPosition(place.x, place.y, place.z + static_cast<float>(car));
    for (std::size_t car = 1; car <= 3; ++car)
        ASSERT_TRUE(cars[car]->Respawn(true));
    for (std::size_t car = 1; car <= 4; ++car)
    {
        for (std::size_t other = car + 1; other <= 4; ++other)
        {
            D3DXVECTOR3 gap = cars[car]->GetPosition() - cars[other]->GetPosition();
            gap.z = 0.0f;
            EXPECT_GE(D3DXVec3Length(&gap), CPVehicle::kSpotClearance)
                << "cars " << car << " and " << other;
        }
    }
}
