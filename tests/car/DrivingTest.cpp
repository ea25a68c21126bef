#include "Render/PSceneLoader.h"
#include "car/PCar.h"
#include "car/PVehicle.h"
#include "career/PGameState.h"
#include "core/Globals.h"
#include "level/PLevel.h"
#include "platform/physics/PhysicsKitRigidBody.h"
#include "platform/physics/PhysicsKitSimulator.h"
#include "tests/support/LevelFileBuilder.h"
#include "tests/support/RenderTestHost.h"
#include "tests/support/ScopedRuntime.h"
#include "tests/support/TempFolder.h"
#include "world/PPhysicData.h"
#include "world/PPhysicsWorld.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace
{

constexpr float kStep = PhysicsKitSimulator::kStepTime;
constexpr float kGravity = 9.8f;

// The small level loaded with its player car "jeep" and two opponents, all
// on the physics world of the test; Steps advances the world a kit step at
// a time, as the frame task does.
class DrivingTest : public testing::Test
{
protected:
    DrivingTest()
    {
        g_SceneLoader = &loader;
        g_PhysicsWorld = &world;
        g_GameState = &gameState;
        gameState.SetPlayerName("jeep");
        LevelFileBuilder::WriteSmallLevel(folder);
        level->SetClock([] { return DWORD{1234}; });
    }
    ~DrivingTest() override
    {
        level.reset();
        g_GameState = nullptr;
        g_PhysicsWorld = nullptr;
        g_SceneLoader = nullptr;
    }

    void Load() { ASSERT_TRUE(level->Load(LevelFileBuilder::kSmallLevelName, false, false)); }
    std::vector<CPVehicle*> Cars() const
    {
        std::vector<CPVehicle*> cars{level->GetPlayerCar()};
        for (const CPRefPtrT<CPVehicle>& opponent : level->GetOpponents())
            cars.push_back(opponent.Get());
        return cars;
    }
    CPVehicle& Player() const { return *level->GetPlayerCar(); }
    static CPCar& CarOf(const CPVehicle& vehicle) { return *vehicle.GetCar(); }
    static PhysicsKitRigidBody& BodyOf(const CPVehicle& vehicle)
    {
        return *vehicle.GetPhysicData()->GetRigidBody();
    }
    static D3DXVECTOR3 Forward(const CPVehicle& vehicle)
    {
        const PhysicsKitMatrix4 pose = BodyOf(vehicle).GetTransform();
        return D3DXVECTOR3(-pose.m[1][0], -pose.m[1][1], -pose.m[1][2]);
    }
    static float ForwardSpeed(const CPVehicle& vehicle) { return CarOf(vehicle).GetForwardSpeed(); }
    void Steps(int count)
    {
        g_FrameTime = kStep;
        for (int i = 0; i < count; ++i)
            world.Update();
    }
    void Drive(CPVehicle& car, float throttle, float steering)
    {
        world.DriveCar(&car, throttle, steering);
    }

    TempFolder folder;
    RenderTestHost host;
    ScopedRuntime runtime;
    CPSceneLoader loader;
    CPPhysicsWorld world;
    CPGameState gameState;
    std::unique_ptr<CPLevel> level = std::make_unique<CPLevel>();
};

bool IsFinite(const D3DXVECTOR3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Each front wheel carries a quarter of the weight on spring1, each rear one
// on spring2; the body sits "length" - "y" of the car description above the
// road.
TEST_F(DrivingTest, EveryCarOfTheLevelSettlesOnItsSpringsOnTheRoad)
{
    Load();
    ASSERT_EQ(Cars().size(), 3u);
    Steps(600);
    const float weight = LevelFileBuilder::kCarMass * kGravity / 4.0f;
    const float front = weight / LevelFileBuilder::kCarSpring1;
    const float rear = weight / LevelFileBuilder::kCarSpring2;
    const float expected = 1.25f - 0.4f - 0.5f * (front + rear);
    for (const CPVehicle* car : Cars())
    {
        SCOPED_TRACE(car->GetCarName());
        ASSERT_TRUE(CarOf(*car).IsBuilt());
        EXPECT_NEAR(BodyOf(*car).GetPosition().z, expected, 0.01f);
        EXPECT_NEAR(car->GetPosition().z, expected, 0.01f) << "the object follows its body";
        EXPECT_EQ(CarOf(*car).GetContactCount(), 4);
        EXPECT_LT(CarOf(*car).GetSpeed(), 0.05f);
    }
}

TEST_F(DrivingTest, ThrottleDrivesThePlayerAlongTheRoadAndReverseStopsIt)
{
    Load();
    Steps(240);
    const D3DXVECTOR3 start = Player().GetPosition();
    const D3DXVECTOR3 ahead = Forward(Player());
    Drive(Player(), 1.0f, 0.0f);
    Steps(120);
    const D3DXVECTOR3 moved = Player().GetPosition() - start;
    EXPECT_GT(D3DXVec3Dot(&moved, &ahead), 10.0f);
    EXPECT_GT(ForwardSpeed(Player()), 5.0f);
    Drive(Player(), -1.0f, 0.0f);
    int steps = 0;
    for (; ForwardSpeed(Player()) > 0.0f && steps < 600; ++steps)
        Steps(1);
    EXPECT_LE(ForwardSpeed(Player()), 0.0f) << "stopped within ten seconds";
    EXPECT_GT(steps, 5);
}

TEST_F(DrivingTest, SteeringTurnsThePlayerToTheSideOfTheSteering)
{
    Load();
    Steps(240);
    const D3DXVECTOR3 before = Forward(Player());
    Drive(Player(), 1.0f, CPCar::kMaxSteering);
    Steps(120);
    const D3DXVECTOR3 after = Forward(Player());
    const float turn = before.x * after.y - before.y * after.x;
    EXPECT_GT(std::fabs(turn), 0.2f);
    Drive(Player(), 1.0f, -CPCar::kMaxSteering);
    Steps(240);
    const D3DXVECTOR3 back = Forward(Player());
    const float turnBack = after.x * back.y - after.y * back.x;
    EXPECT_LT(turn * turnBack, 0.0f) << "the other way round";
}

// Scripted inputs for every car over 3,000 kit steps, on one load and then
// on a reload of the same level.
TEST_F(DrivingTest, TheSameInputsGiveTheSameRaceOnEveryLoad)
{
    const auto race = [this]
    {
        Load();
        const std::vector<CPVehicle*> cars = Cars();
        for (int step = 0; step < 3000; ++step)
        {
            for (std::size_t i = 0; i < cars.size(); ++i)
            {
                const float phase = static_cast<float>(step) * 0.01f + static_cast<float>(i);
                Drive(*cars[i], step < 2400 ? 1.0f : -1.0f, 0.5f * std::sin(phase));
            }
            Steps(1);
            for (const CPVehicle* car : cars)
                EXPECT_TRUE(IsFinite(car->GetPosition())) << step;
            if (HasFailure())
                break;
        }
        std::vector<D3DXVECTOR3> poses;
        for (const CPVehicle* car : cars)
            poses.push_back(car->GetPosition());
        return poses;
    };
    const std::vector<D3DXVECTOR3> first = race();
    const std::vector<D3DXVECTOR3> second = race();
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i)
    {
        EXPECT_EQ(first[i], second[i]) << i;
        const D3DXVECTOR3 start =
            i == 0 ? level->GetPlayerStart().position : level->GetOpponentStarts()[i - 1].position;
        const D3DXVECTOR3 travelled = first[i] - start;
        EXPECT_GT(D3DXVec3Length(&travelled), 20.0f) << "car " << i << " drove";
    }
}

} // namespace
