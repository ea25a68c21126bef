#include "Render/PRenderObject.h"
#include "Render/PRenderQueue.h"
#include "Render/PSceneLoader.h"
#include "Sound/PSoundLibrary.h"
#include "Sound/PSoundManager.h"
#include "car/PCar.h"
#include "car/PCarDescription.h"
#include "car/PShadowDecal.h"
#include "car/PVehicle.h"
#include "career/PGameState.h"
#include "core/ConfigSettings.h"
#include "core/Globals.h"
#include "level/PCamera.h"
#include "level/PLevel.h"
#include "platform/physics/PhysicsKitRigidBody.h"
#include "platform/physics/PhysicsKitSimulator.h"
#include "tests/sound/SoundFixture.h"
#include "tests/support/CarDescriptionBuilder.h"
#include "tests/support/LevelFileBuilder.h"
#include "tests/support/RenderTestHost.h"
#include "tests/support/ScopedLevelGlobals.h"
#include "tests/support/ScopedRuntime.h"
#include "tests/support/TempFolder.h"
#include "world/KitConversions.h"
#include "world/PPhysicData.h"
#include "world/PPhysicsWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace
{

constexpr float kStep = PhysicsKitSimulator::kStepTime;
constexpr float kGravity = 9.8f;

// The small level loaded with its player car "jeep" and two opponents, all
// on the physics world of the test, with a sound manager that has "slam";
// Steps advances the world a kit step at a time, as the frame task does.
class DrivingTest : public SoundFixture
{
protected:
    void SetUp() override
    {
        SoundFixture::SetUp();
        LevelFileBuilder::WriteSmallLevel(folder);
        level->SetClock([] { return DWORD{1234}; });
        WriteSquareWave("slam.wav", 16, 22050 * 5, 500);
        library = std::make_unique<CPSoundLibrary>(device.Get());
        sounds = std::make_unique<CPSoundManager>(library.get());
        slam = sounds->LoadSound("slam.wav", 0, true);
        ASSERT_TRUE(slam.IsSet());
        sounds->BindSound("slam", slam.Get());
        g_SoundManager = sounds.get();
    }
    void TearDown() override
    {
        level.reset();
        g_SoundManager = nullptr;
        slam = CPRefPtrT<CNSound>();
        sounds.reset();
        library.reset();
        g_Rolling = m_rolling;
        SoundFixture::TearDown();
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

    RenderTestHost host;
    ScopedRuntime runtime;
    CPSceneLoader loader;
    CPPhysicsWorld world;
    CPGameState gameState;
    ScopedLevelGlobals globals{loader, world, gameState};
    std::unique_ptr<CPLevel> level = std::make_unique<CPLevel>();
    std::unique_ptr<CPSoundLibrary> library;
    std::unique_ptr<CPSoundManager> sounds;
    CPRefPtrT<CNSound> slam;

private:
    std::int32_t m_rolling = g_Rolling;
};

int DentedVertices(const CPVehicle& car)
{
    int dented = 0;
    for (const CPRenderVertex& vertex : car.GetRenderObject()->GetVertices())
        dented += vertex.diffuse == CPDeformableBody::kDentColour ? 1 : 0;
    return dented;
}

// The decal's texture coordinates at the point (x, y), from the first of its
// triangles that holds it; nothing when none does.
std::optional<D3DXVECTOR2> DecalCoordinatesAt(const CPGameObject& shadow, float x, float y)
{
    const CPRenderObject& decal = *shadow.GetRenderObject();
    const std::vector<CPRenderVertex>& v = decal.GetVertices();
    const std::vector<CPRenderIndex>& index = decal.GetIndices();
    for (std::size_t i = 0; i + 2 < index.size(); i += 3)
    {
        const CPRenderVertex& a = v.at(index[i]);
        const CPRenderVertex& b = v.at(index[i + 1]);
        const CPRenderVertex& c = v.at(index[i + 2]);
        const float d = (b.position.y - c.position.y) * (a.position.x - c.position.x) +
                        (c.position.x - b.position.x) * (a.position.y - c.position.y);
        if (d == 0.0f)
            continue;
        const float wa = ((b.position.y - c.position.y) * (x - c.position.x) +
                          (c.position.x - b.position.x) * (y - c.position.y)) /
                         d;
        const float wb = ((c.position.y - a.position.y) * (x - c.position.x) +
                          (a.position.x - c.position.x) * (y - c.position.y)) /
                         d;
        const float wc = 1.0f - wa - wb;
        if (wa >= 0.0f && wb >= 0.0f && wc >= 0.0f)
            return a.texture0 * wa + b.texture0 * wb + c.texture0 * wc;
    }
    return std::nullopt;
}

// A car's body box as the test sees it: its centre and axes from the body's
// pose, its half sizes from the small level's car size.
struct CarBox
{
    D3DXVECTOR3 centre;
    std::array<D3DXVECTOR3, 3> axes;
    std::array<float, 3> half;
};

CarBox BoxOf(const PhysicsKitRigidBody& body)
{
    const PhysicsKitMatrix4 pose = body.GetTransform();
    CarBox box{{pose.m[3][0], pose.m[3][1], pose.m[3][2]},
               {},
               {0.5f * LevelFileBuilder::kCarWidth, 0.5f * LevelFileBuilder::kCarLength,
                0.5f * LevelFileBuilder::kCarHeight}};
    for (int i = 0; i < 3; ++i)
    {
        const D3DXVECTOR3 row(pose.m[i][0], pose.m[i][1], pose.m[i][2]);
        D3DXVec3Normalize(&box.axes[static_cast<std::size_t>(i)], &row);
    }
    return box;
}

// How deep two boxes overlap: the least overlap of their shadows on the
// fifteen axes that can separate two boxes (their face normals and the
// crosses of their edges); 0 when one of them separates them.
float OverlapDepth(const CarBox& a, const CarBox& b)
{
    std::vector<D3DXVECTOR3> axes(a.axes.begin(), a.axes.end());
    axes.insert(axes.end(), b.axes.begin(), b.axes.end());
    for (const D3DXVECTOR3& u : a.axes)
        for (const D3DXVECTOR3& v : b.axes)
        {
            D3DXVECTOR3 cross;
            D3DXVec3Cross(&cross, &u, &v);
            if (D3DXVec3Length(&cross) > 1e-3f)
                axes.push_back(*D3DXVec3Normalize(&cross, &cross));
        }
    const auto radius = [](const CarBox& box, const D3DXVECTOR3& axis)
    {
        float sum = 0.0f;
        for (std::size_t i = 0; i < 3; ++i)
            sum += std::fabs(D3DXVec3Dot(&box.axes[i], &axis)) * box.half[i];
        return sum;
    };
    const D3DXVECTOR3 between = b.centre - a.centre;
    float depth = std::numeric_limits<float>::max();
    for (const D3DXVECTOR3& axis : axes)
    {
        const float overlap =
            radius(a, axis) + radius(b, axis) - std::fabs(D3DXVec3Dot(&between, &axis));
        if (overlap <= 0.0f)
            return 0.0f;
        depth = std::min(depth, overlap);
    }
    return depth;
}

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

// Steers a car round the corners of the small level's path loop at a
// moderate speed: it heads for the next corner and takes the one after once
// it is near. Knows nothing of the engine but the car's pose and speed.
class CornerDriver
{
public:
    static constexpr float kCruiseSpeed = 15.0f;
    static constexpr float kCornerReach = 25.0f;

    void Drive(CPPhysicsWorld& world, CPVehicle& car, const D3DXVECTOR3& forward, float speed)
    {
        const D3DXVECTOR3& corner = m_corners[m_next % m_corners.size()];
        const D3DXVECTOR3 position = car.GetPosition();
        const float dx = corner.x - position.x;
        const float dy = corner.y - position.y;
        if (std::hypot(dx, dy) < kCornerReach)
        {
            ++m_next;
            return Drive(world, car, forward, speed);
        }
        const float left = forward.x * dy - forward.y * dx;
        const float ahead = forward.x * dx + forward.y * dy;
        const float turn = std::atan2(left, ahead);
        // Positive steering turns the car clockwise.
        world.DriveCar(&car, speed < kCruiseSpeed ? 1.0f : 0.0f,
                       std::clamp(-2.0f * turn, -1.0f, 1.0f));
    }
    std::size_t CornersReached() const { return m_next; }

private:
    static constexpr float kX = LevelFileBuilder::kPathWidth * 0.5f;
    static constexpr float kY = LevelFileBuilder::kPathDepth * 0.5f;
    const std::array<D3DXVECTOR3, 4> m_corners = {
        D3DXVECTOR3(kX, -kY, 0.0f), D3DXVECTOR3(kX, kY, 0.0f), D3DXVECTOR3(-kX, kY, 0.0f),
        D3DXVECTOR3(-kX, -kY, 0.0f)};
    std::size_t m_next = 0;
};

// Every car races round the path loop for 3,000 kit steps on one load and
// then on a reload of the same level. A referee checks each step that every
// car is over the road and on it (neither below it nor in the air), and the
// two races end in the same places.
TEST_F(DrivingTest, TheSameInputsGiveTheSameRaceOnEveryLoad)
{
    const auto race = [this]
    {
        Load();
        Steps(240);
        const std::vector<CPVehicle*> cars = Cars();
        std::vector<CornerDriver> drivers(cars.size());
        for (int step = 0; step < 3000 && !HasFailure(); ++step)
        {
            for (std::size_t i = 0; i < cars.size(); ++i)
                drivers[i].Drive(world, *cars[i], Forward(*cars[i]), CarOf(*cars[i]).GetSpeed());
            Steps(1);
            for (const CPVehicle* car : cars)
            {
                const D3DXVECTOR3& p = car->GetPosition();
                EXPECT_LT(std::max(std::fabs(p.x), std::fabs(p.y)), LevelFileBuilder::kRoadHalfSide)
                    << car->GetCarName() << " over the road at step " << step;
                EXPECT_GT(p.z, 0.0f) << car->GetCarName() << " above the road at step " << step;
                EXPECT_LT(p.z, 2.0f) << car->GetCarName() << " on the road at step " << step;
            }
        }
        std::vector<D3DXVECTOR3> poses;
        for (std::size_t i = 0; i < cars.size(); ++i)
        {
            poses.push_back(cars[i]->GetPosition());
            EXPECT_GE(drivers[i].CornersReached(), 3u) << cars[i]->GetCarName() << " raced";
        }
        return poses;
    };
    const std::vector<D3DXVECTOR3> first = race();
    const std::vector<D3DXVECTOR3> second = race();
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i], second[i]) << i;
}

// Full throttle and the strongest nitro on the open road: the car's speed,
// measured from its moves step by step, never exceeds the top speed its
// description gives (31 m/s).
TEST_F(DrivingTest, FullThrottleAndNitroStayWithinTheTopSpeed)
{
    Load();
    Steps(240);
    CarOf(Player()).SetNitroAmount(CPCar::kMaxNitroAmount);
    Drive(Player(), 1.0f, 0.0f);
    const float top = CarOf(Player()).GetDescription().maxFrontSpeed;
    ASSERT_EQ(top, 31.0f);
    float fastest = 0.0f;
    D3DXVECTOR3 last = FromKit(BodyOf(Player()).GetPosition());
    for (int step = 0; step < 420; ++step)
    {
        Steps(1);
        const D3DXVECTOR3 now = FromKit(BodyOf(Player()).GetPosition());
        const D3DXVECTOR3 move = now - last;
        fastest = std::max(fastest, D3DXVec3Length(&move) / kStep);
        last = now;
    }
    EXPECT_GT(fastest, top - 1.0f) << "reaches its top speed";
    EXPECT_LT(fastest, top + 0.1f);
}

// At the highest speed any car can have, a car hits the wall across the
// road and the road below it and never passes through: its centre stays on
// the near side of the wall and never lower than half the car's height
// below the road.
TEST_F(DrivingTest, NoReachableSpeedCarriesACarThroughAWallOrTheRoad)
{
    LevelFileBuilder::WriteRoadWithWall(folder);
    folder.WriteFile("Data/Descriptions/car.xml",
                     CarDescriptionBuilder::FourWheelCar()
                         .Set("physics/params/speed", "max_front_speed", "100")
                         .Set("physics/params/speed", "max_rear_speed", "100")
                         .Text());
    const float fastest = CPCarDescription::kMaxSpeed;
    const struct
    {
        const char* what;
        D3DXVECTOR3 velocity;
    } cases[] = {{"wall", {fastest, 0.0f, 0.0f}}, {"road", {0.0f, 0.0f, -fastest}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Load();
        Steps(120);
        ASSERT_TRUE(BodyOf(Player()).SetVelocity(ToKit(c.velocity)));
        for (int step = 0; step < 120; ++step)
        {
            Steps(1);
            const PhysicsKitVector3 p = BodyOf(Player()).GetPosition();
            ASSERT_LT(p.x, LevelFileBuilder::kWallX) << step;
            ASSERT_GT(p.z, -0.5f * LevelFileBuilder::kCarHeight) << step;
        }
    }
}

// At the highest speed a car's description allows, the player drives into an
// opponent: one standing across its way (hit on its side, its end, or turned
// by 30 degrees), one coming head on, one crossing its way at the same speed
// (hit on its side). At every step the two bodies, as boxes of the car's size
// at their poses, overlap by no more than a contact's depth, and the player
// stays on its side of the opponent.
TEST_F(DrivingTest, NoReachableSpeedCarriesACarThroughAnother)
{
    folder.WriteFile("Data/Descriptions/car.xml",
                     CarDescriptionBuilder::FourWheelCar()
                         .Set("physics/params/speed", "max_front_speed", "100")
                         .Set("physics/params/speed", "max_rear_speed", "100")
                         .Text());
    const float fastest = CPCarDescription::kMaxSpeed;
    const float gap = 60.0f;
    const float turn = 0.7071068f;
    const float thirty[] = {0.2588190f, 0.9659258f};
    const struct
    {
        const char* what;
        D3DXVECTOR3 offset;
        D3DXQUATERNION rotation;
        D3DXVECTOR3 velocity;
    } cases[] = {
        {"its side", {gap, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, {}},
        {"its end", {gap, 0.0f, 0.0f}, {0.0f, 0.0f, turn, turn}, {}},
        {"at an angle", {gap, 0.0f, 0.0f}, {0.0f, 0.0f, thirty[0], thirty[1]}, {}},
        {"head on", {gap, 0.0f, 0.0f}, {0.0f, 0.0f, -turn, turn}, {-fastest, 0.0f, 0.0f}},
        {"crossing", {gap, 3.0f - gap, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, fastest, 0.0f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Load();
        PhysicsKitRigidBody& player = BodyOf(Player());
        PhysicsKitRigidBody& other = BodyOf(*level->GetOpponents().at(0));
        ASSERT_TRUE(other.SetPosition(ToKit(FromKit(player.GetPosition()) + c.offset)));
        ASSERT_TRUE(other.SetRotation(ToKit(c.rotation)));
        Steps(120);
        ASSERT_TRUE(player.SetVelocity(ToKit(D3DXVECTOR3(fastest, 0.0f, 0.0f))));
        ASSERT_TRUE(other.SetVelocity(ToKit(c.velocity)));
        float deepest = 0.0f;
        int passedAt = -1;
        for (int step = 0; step < 120; ++step)
        {
            Steps(1);
            deepest = std::max(deepest, OverlapDepth(BoxOf(player), BoxOf(other)));
            if (passedAt < 0 && !(player.GetPosition().x < other.GetPosition().x))
                passedAt = step;
        }
        EXPECT_LT(deepest, 0.25f);
        EXPECT_EQ(passedAt, -1) << "the player passed the opponent's centre";
    }
}

// Whole frames, as the host runs them: the physics world, the level's tick
// (the player car steered through its inputs) and the frame draw. The player
// set down on its start, facing the wall, drives straight into it.
TEST_F(DrivingTest, ACrashIntoAWallDentsThePlayerAndSlams)
{
    g_Rolling = 0;
    LevelFileBuilder::WriteRoadWithWall(folder);
    Load();
    level->Start();
    const auto frame = [this]
    {
        ++g_FrameCounter;
        g_FrameTime = kStep;
        world.Update();
        level->Tick();
        host.DrawFrame();
    };
    for (int i = 0; i < 240; ++i)
        frame();
    ASSERT_EQ(DentedVertices(Player()), 0);
    ASSERT_FALSE(slam->IsPlaying());
    Player().SetControls(1.0f, 0.0f);
    for (int i = 0; DentedVertices(Player()) == 0 && i < 900; ++i)
        frame();
    EXPECT_GT(DentedVertices(Player()), 0) << "dented by the wall";
    EXPECT_TRUE(slam->IsPlaying());
    const float front = Player().GetPosition().x + 0.5f * LevelFileBuilder::kCarLength;
    EXPECT_NEAR(front, LevelFileBuilder::kWallX, 0.5f) << "stopped by the wall, facing it";
    for (const CPRefPtrT<CPVehicle>& opponent : level->GetOpponents())
        EXPECT_EQ(DentedVertices(*opponent), 0) << "only the player's body dents";
}

// The decal lies on the road and lays the middle of the shadow image, (-0.5,
// 0.5), under the car wherever it drives.
TEST_F(DrivingTest, TheShadowDecalFollowsTheGroundUnderTheCar)
{
    Load();
    Steps(240);
    CPGameObject* shadow = Player().GetShadow();
    ASSERT_NE(shadow, nullptr);
    CPRenderQueue queue;
    level->SetCameraMode(CPCamera::kMainViewMode);
    const auto expectUnderTheCar = [&]
    {
        CPCameraFrame frame;
        frame.frameTime = 0.1f;
        ASSERT_TRUE(level->GetCamera()->Follow(CPCameraFollowInputs()));
        level->GetCamera()->Update(frame);
        Player().Render(queue, *level->GetCamera());
        ASSERT_FALSE(shadow->GetRenderObject()->GetVertices().empty());
        for (const CPRenderVertex& vertex : shadow->GetRenderObject()->GetVertices())
            EXPECT_NEAR(vertex.position.z, CPShadowDecal::kHeightOffset, 1e-4f) << "on the road";
        const D3DXVECTOR3& car = Player().GetPosition();
        const std::optional<D3DXVECTOR2> middle = DecalCoordinatesAt(*shadow, car.x, car.y);
        ASSERT_TRUE(middle.has_value());
        EXPECT_NEAR(middle->x, -0.5f, 0.05f);
        EXPECT_NEAR(middle->y, 0.5f, 0.05f);
    };
    expectUnderTheCar();
    const D3DXVECTOR3 start = Player().GetPosition();
    Drive(Player(), 1.0f, 0.3f);
    Steps(120);
    const D3DXVECTOR3 moved = Player().GetPosition() - start;
    ASSERT_GT(D3DXVec3Length(&moved), 5.0f);
    expectUnderTheCar();
}

} // namespace
