/*
 * Runs a CPCar through the physics simulator in fixed steps and checks how it rests, drives,
 * stops, steers, slides, burns nitro, raises dust and moves its wheel objects. A CarRig builds the
 * ground, the body and the car; a test then sets inputs, calls Steps and reads the car, its rigid
 * body or the wheel children. Expected numbers are worked out from the description in
 * FourWheelBuilder, so they change with it. The later tests also set globals the car works with,
 * such as the frame counter, the frame time and the count of short-lived particles, and these must
 * be set before the step they are meant for.
 */
#include "car/PCar.h"

#include "Render/PParticleManager.h"
#include "Render/PParticleType.h"
#include "Render/PSprite.h"
#include "career/PGameState.h"
#include "core/Globals.h"
#include "core/Random.h"
#include "tests/support/CarDescriptionBuilder.h"
#include "tests/support/ScopedRuntime.h"
#include "tests/support/TempFolder.h"
#include "tests/world/PhysicsTestObjects.h"
#include "world/KitConversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{

// The tests count 60 of these steps as one second.
constexpr float kStep = PhysicsKitSimulator::kStepTime;
constexpr float kMass = 40.0f;
// Stiffer than the builder's 141 and 152: under a quarter of the weight, 98, these springs give
// way by 0.245 and 0.233 instead of about 0.70 and 0.64. Front and rear differ so that a mix-up of
// the two keys changes the height at rest.
constexpr float kSpring1 = 400.0f;
constexpr float kSpring2 = 420.0f;
constexpr float kGravity = 9.8f;
// The order fixes the wheel numbers: 0 and 1 are the front wheels, as forward is -y, 2 and 3 the
// rear ones, and the even ones are on the +x side.
const D3DXVECTOR3 kWheelPlaces[] = {
    {0.9f, -1.5f, 0.0f}, {-0.9f, -1.5f, 0.0f}, {0.9f, 1.5f, 0.0f}, {-0.9f, 1.5f, 0.0f}};

// Keeps every emission record it receives.
class RecordingParticles : public CPParticleType
{
public:
    unsigned int GetInstanceSize() const override { return sizeof(RecordingParticles); }
    std::string GetTypeName() const override { return "RecordingParticles"; }
    // The record is copied, so the tests can read it after the step that emitted it.
    void Emit(const CPEmissionRecord& record) override { records.push_back(record); }
    void Reset() override {}

    std::vector<CPEmissionRecord> records;
};

// A particle manager set as g_ParticleManager for the scope.
struct ScopedParticleManager
{
    // Both members exist by the time the body runs, so the global is pointed at a finished
    // manager.
    ScopedParticleManager() : previous(g_ParticleManager) { g_ParticleManager = &manager; }
    // Runs before the manager member is destroyed, so the global does not point at a dead object
    // in between.
    ~ScopedParticleManager() { g_ParticleManager = previous; }
    // A copy would put the old pointer back when it died, while the original was still in use.
    ScopedParticleManager(const ScopedParticleManager&) = delete;
    ScopedParticleManager& operator=(const ScopedParticleManager&) = delete;

    CPParticleManager manager;
    CPParticleManager* previous;
};

bool IsFinite(const D3DXMATRIX& m)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!std::isfinite(m(r, c)))
                return false;
    return true;
}

// A physics world over flat ground (z = 0 from `groundMinX` to 200 along x,
// -200 to 200 along y) with a four-wheeled car of mass 40: a 2 x 4 x 1 box
// with wheel children "w0" to "w3" (forward is -y) placed at `position`.
class CarRig
{
public:
    // The order of the steps matters: the description file is written before LoadDescription reads
    // it, and the box, the place and the wheel children are set before the object joins the world
    // and the car is created for it.
    CarRig(TempFolder& folder, const std::string& description, const D3DXVECTOR3& position,
           float groundMinX = -200.0f)
    {
        TestMesh ground;
        ground.Square(groundMinX, -200.0f, 200.0f, 200.0f, 0.0f);
        BuildTerrain(world, ground);
        CreateLevelWorld(world);
        folder.WriteFile("Data/Descriptions/jeep.xml", description);
        jeep.object->SetDescriptionFile("jeep.xml");
        jeep.object->LoadDescription();
        jeep.WithBox(2.0f, 4.0f, 1.0f, kMass);
        jeep.object->SetPosition(position.x, position.y, position.z);
        for (int i = 0; i < 4; ++i)
            AddChild("w" + std::to_string(i), kWheelPlaces[i]);
        world.AddObject(jeep.object.get(), true, CPPhysicsWorld::kCarMaterial);
        world.CreateCar(jeep.object.get(), false);
    }

    // Usable only once the constructor has called CreateCar, as the pointer is dereferenced
    // without a test.
    CPCar& Car() const { return *jeep.object->GetCar(); }
    PhysicsKitRigidBody& Body() const { return *jeep.data->GetRigidBody(); }
    // The rig owns the new object and the parent is handed a plain pointer; without a parent
    // given, the car itself is the parent. The returned reference stays good when `children`
    // grows, because the vector moves the unique_ptrs and not the objects they own.
    CPGameObject& AddChild(const std::string& name, const D3DXVECTOR3& place,
                           CPGameObject* parent = nullptr)
    {
        children.push_back(std::make_unique<CPGameObject>(name));
        children.back()->SetPosition(place.x, place.y, place.z);
        (parent != nullptr ? parent : jeep.object.get())->AddChild(children.back().get());
        return *children.back();
    }
    // Advances by one step time per call. The frame counter is left alone, so all the steps of one
    // call belong to the same frame unless the test changes g_FrameCounter.
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
            world.GetSimulator()->Advance(kStep);
    }
    D3DXMATRIX Pose() const
    {
        const PhysicsKitMatrix4 pose = Body().GetTransform();
        return D3DXMATRIX(&pose.m[0][0]);
    }
    D3DXVECTOR3 Forward() const
    {
        // The second row of the matrix is the body's y axis in the world. Forward is -y, hence the
        // signs: an unturned car gives (0, -1, 0).
        const D3DXMATRIX m = Pose();
        return D3DXVECTOR3(-m._21, -m._22, -m._23);
    }

    // Members are destroyed in reverse order: the car object first, then its children, then the
    // world, with the weight setting in force around all of them. Reordering them changes which of
    // them outlives which.
    ScopedWeightDiv weightDiv{1};
    CPPhysicsWorld world;
    std::vector<std::unique_ptr<CPGameObject>> children;
    PhysicalObject jeep{"jeep"};
};

class CarDynamicsTest : public testing::Test
{
protected:
    // The default height of 0.8 is a little above the height at rest of about 0.61, yet within the
    // sensors' reach of 1.25 - 0.4 = 0.85, so the car begins on its springs and not in free fall.
    std::unique_ptr<CarRig> MakeRig(const std::string& description = FourWheels(),
                                    const D3DXVECTOR3& position = {0.0f, 0.0f, 0.8f},
                                    float groundMinX = -200.0f)
    {
        return std::make_unique<CarRig>(folder, description, position, groundMinX);
    }
    static CarDescriptionBuilder FourWheelBuilder()
    {
        return CarDescriptionBuilder::FourWheelCar()
            .Set("physics/params/wheels", "spring1", std::to_string(kSpring1))
            .Set("physics/params/wheels", "spring2", std::to_string(kSpring2));
    }
    static std::string FourWheels() { return FourWheelBuilder().Text(); }
    // A car settled on its springs.
    std::unique_ptr<CarRig> SettledRig()
    {
        auto rig = MakeRig();
        // Four seconds, so that the bounce from the starting height has died down before a test
        // gives its inputs.
        rig->Steps(240);
        return rig;
    }

    TempFolder folder;
    ScopedRuntime runtime;
};

// Each front wheel carries a quarter of the weight on spring1, each rear one
// on spring2; the body sits "length" - "y" above the sensors' ends.
TEST_F(CarDynamicsTest, ACarAtRestSettlesAtTheHeightItsSpringsGive)
{
    auto rig = MakeRig();
    rig->Steps(600);
    // 40 x 9.8 / 1600 = 0.245 in front and 392 / 1680 = 0.233 at the rear. The body's middle sinks
    // by the mean of the two, so it comes to rest at 0.85 - 0.239 = 0.611.
    const float front = kMass * kGravity / (4.0f * kSpring1);
    const float rear = kMass * kGravity / (4.0f * kSpring2);
    const float expected = 1.25f - 0.4f - 0.5f * (front + rear);
    EXPECT_NEAR(rig->Body().GetPosition().z, expected, 0.005f);
    EXPECT_LT(rig->Car().GetSpeed(), 0.05f);
    EXPECT_EQ(rig->Car().GetContactCount(), 4);
    EXPECT_EQ(rig->Car().GetDrivingWheelCount(), 4);
    ExpectNear(rig->Car().GetAverageContact(), {0.0f, 0.0f, 0.0f}, 0.05f);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(rig->Car().GetWheel(i).inContact) << i;
}

TEST_F(CarDynamicsTest, FullThrottleAcceleratesTheCarForward)
{
    auto rig = SettledRig();
    rig->Car().SetInputs(1.0f, 0.0f);
    rig->Steps(60);
    EXPECT_GT(rig->Car().GetForwardSpeed(), 5.0f);
    // Forward is -y, so a car that drives ahead has a falling y.
    EXPECT_LT(rig->Body().GetPosition().y, -1.0f);
    EXPECT_NEAR(rig->Body().GetPosition().x, 0.0f, 0.05f) << "straight ahead";
    EXPECT_GT(rig->Car().GetWheel(0).spinAngle, 0.0f) << "the wheels roll";
}

TEST_F(CarDynamicsTest, ReverseThrottleBringsARollingCarToAStop)
{
    auto rig = SettledRig();
    rig->Car().SetInputs(1.0f, 0.0f);
    rig->Steps(60);
    const float start = rig->Car().GetForwardSpeed();
    // Without some speed to lose, the loop below would end at once and the test would show nothing
    // about stopping.
    ASSERT_GT(start, 5.0f);
    rig->Car().SetInputs(-1.0f, 0.0f);
    int steps = 0;
    // Ends at the first step that leaves no forward speed. The limit of 120 steps makes a car that
    // does not stop fail the test instead of running forever.
    while (rig->Car().GetForwardSpeed() > 0.0f && steps < 120)
    {
        rig->Steps(1);
        ++steps;
    }
    EXPECT_LE(rig->Car().GetForwardSpeed(), 0.0f) << "stopped within two seconds";
    // The stop has to take several steps: a speed simply set to zero would fail here.
    EXPECT_GT(steps, 5);
}

TEST_F(CarDynamicsTest, AHeldCarStopsRollingAndNoWheelDrives)
{
    auto rig = SettledRig();
    rig->Car().SetInputs(1.0f, 0.0f);
    rig->Steps(60);
    const float start = rig->Car().GetForwardSpeed();
    rig->Car().SetInputs(0.0f, 0.0f);
    rig->Car().SetHolding(true);
    rig->Steps(300);
    // Holding is not expected to bring the car to a full stop in five seconds, only below 0.4 of
    // the speed it had.
    EXPECT_LT(rig->Car().GetSpeed(), 0.4f * start);
    EXPECT_EQ(rig->Car().GetDrivingWheelCount(), 0);
    // All four wheels still touch, so the count of zero driving wheels comes from the holding and
    // not from lost contact.
    EXPECT_EQ(rig->Car().GetContactCount(), 4);
}

TEST_F(CarDynamicsTest, SteeringTurnsTheCarToItsSide)
{
    for (const float steering : {0.5f, -0.5f})
    {
        SCOPED_TRACE(steering);
        // A new car for each side, so the second turn starts straight ahead and at rest like the
        // first.
        auto rig = SettledRig();
        rig->Car().SetInputs(1.0f, steering);
        rig->Steps(60);
        const D3DXVECTOR3 forward = rig->Forward();
        // Zero for a car facing -y and positive when the nose swings toward -x: a forward of
        // (-0.5, -0.87, 0) gives about 0.52.
        const float heading = std::atan2(-forward.x, -forward.y);
        EXPECT_GT(std::fabs(heading), 0.3f);
        // The product is negative for either sign of the steering when the car turns to the proper
        // side, so one check serves both rounds.
        EXPECT_LT(forward.x * steering, 0.0f) << "positive steering turns toward -x";
        EXPECT_LT(rig->Body().GetPosition().x * steering, 0.0f);
    }
}

// Steering 0.7 at speed 40 turns by a tenth, unless the car slides.
TEST_F(CarDynamicsTest, SteeringIsReducedWithSpeedUnlessSliding)
{
    // With the brake on the car counts as sliding and keeps the full 0.7; without it the angle is
    // cut to 0.07.
    const struct
    {
        bool brake;
        float angle;
    } cases[] = {{false, 0.07f}, {true, 0.7f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.brake);
        // The top speed is raised from the builder's 31 to the 40 used here. At a height of 50 the
        // wheels touch nothing, so the ground can neither slow nor turn the car.
        auto rig =
            MakeRig(FourWheelBuilder().Set("physics/params/speed", "max_front_speed", "40").Text(),
                    {0.0f, 0.0f, 50.0f});
        rig->Car().SetInputs(0.0f, 0.7f);
        rig->Car().SetBrakeLights(c.brake);
        rig->Body().SetVelocity({0.0f, -40.0f, 0.0f});
        rig->Steps(1);
        // The direction is (sin, cos, 0) of the reduced angle, about (0.070, 0.998, 0) for 0.07.
        // Its y is positive although the car's forward is -y.
        ExpectNear(rig->Car().GetSteerDirection(), {std::sin(c.angle), std::cos(c.angle), 0.0f},
                   1e-4f);
    }
}

TEST_F(CarDynamicsTest, BrakingSetsTheSlideValueWhichFallsByThreePerSecondAfterRelease)
{
    auto rig = SettledRig();
    rig->Car().SetBrakeLights(true);
    rig->Steps(1);
    // This is the "slide" value of the description, reached in a single step.
    EXPECT_FLOAT_EQ(rig->Car().GetSlideValue(), 0.8f);
    rig->Car().SetBrakeLights(false);
    rig->Steps(6);
    // Six steps are a tenth of a second, so the value falls by 0.3, from 0.8 to 0.5.
    EXPECT_NEAR(rig->Car().GetSlideValue(), 0.8f - 6.0f * 3.0f * kStep, 1e-5f);
    // The remaining 0.5 is used up in ten steps. The other fifty show that the value stops at
    // exactly zero and does not go below it.
    rig->Steps(60);
    EXPECT_EQ(rig->Car().GetSlideValue(), 0.0f);
}

// The same inputs for 3,000 fixed steps: the same pose to the bit, and
// nothing that is not a number on the way.
TEST_F(CarDynamicsTest, TheSameInputsGiveTheSamePoseEveryRun)
{
    auto run = [this]
    {
        auto rig = MakeRig();
        bool finite = true;
        for (int step = 0; step < 3000; ++step)
        {
            // Inputs change every 90 steps. Throttle, steering and brake repeat after 2, 3 and 5
            // phases, so their combinations repeat after 30; the 3,000 steps reach into phase 33
            // and thus cover each combination.
            const int phase = step / 90;
            rig->Car().SetInputs(phase % 2 == 0 ? 1.0f : -1.0f, phase % 3 == 0 ? 0.4f : -0.2f);
            rig->Car().SetBrakeLights(phase % 5 == 4);
            rig->Steps(1);
            // Tested after each step, so a bad value that is gone again by the last one is still
            // noticed.
            finite = finite && IsFinite(rig->Pose()) && std::isfinite(rig->Car().GetSpeed());
        }
        EXPECT_TRUE(finite);
        return rig->Pose();
    };
    // Each run builds its own rig, so anything the first run leaves behind that affects the car
    // would show as a difference in the second.
    const D3DXMATRIX first = run();
    const D3DXMATRIX second = run();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(first(r, c), second(r, c)) << r << "," << c;
}

// The cosine of a level direction with itself can round above 1, and a
// vertical one has no level part: both stay in acos's domain.
TEST_F(CarDynamicsTest, TheDriveSlopeIsAlwaysANumber)
{
    // Proves that the loop really meets the rounding case; without it the slope checks could pass
    // on harmless directions alone.
    bool roundedAboveOne = false;
    for (int i = 1; i < 2000; ++i)
    {
        D3DXVECTOR3 t(std::cos(0.001f * static_cast<float>(i)),
                      std::sin(0.001f * static_cast<float>(i)), 0.0f);
        D3DXVec3Normalize(&t, &t);
        D3DXVECTOR3 level(t.x, t.y, 0.0f);
        D3DXVec3Normalize(&level, &level);
        roundedAboveOne = roundedAboveOne || D3DXVec3Dot(&t, &level) > 1.0f;
        // acos of a number just above 1 is not a number, and that compares unequal to 0, so a
        // missing limit fails here. ASSERT stops at the first bad angle instead of reporting up to
        // 1,999 of them.
        ASSERT_EQ(CPCar::DriveSlope(t), 0.0f) << i;
    }
    EXPECT_TRUE(roundedAboveOne) << "the table holds a case that rounds above 1";
    const float halfPi = std::acos(0.0f);
    // Straight up and straight down give the same quarter turn: the slope carries no sign.
    EXPECT_FLOAT_EQ(CPCar::DriveSlope({0.0f, 0.0f, 1.0f}), halfPi);
    EXPECT_FLOAT_EQ(CPCar::DriveSlope({0.0f, 0.0f, -1.0f}), halfPi);
    // The level part of this unit vector is 0.6 long, so the cosine is 0.6 and the angle about
    // 0.927, the same as asin(0.8).
    EXPECT_NEAR(CPCar::DriveSlope({0.0f, -0.6f, 0.8f}), std::asin(0.8f), 1e-5f);
}

// Over the ground's edge only the two wheels on the +x side touch: the
// average is theirs, not their sum over four.
TEST_F(CarDynamicsTest, TheContactAverageIsOverTheWheelsTouching)
{
    // The ground begins at x = 0, under the middle of the car. At a height of 0.6 the sensors,
    // which reach 0.85, meet it in the first step, and a single step leaves the car no time to tip
    // over the edge.
    auto rig = MakeRig(FourWheels(), {0.0f, 0.0f, 0.6f}, 0.0f);
    rig->Steps(1);
    const CPCar& car = rig->Car();
    ASSERT_EQ(car.GetContactCount(), 2);
    EXPECT_TRUE(car.GetWheel(0).inContact);
    EXPECT_FALSE(car.GetWheel(1).inContact);
    EXPECT_TRUE(car.GetWheel(1).inAir);
    // The wheels stand at x = 0.9 and the sensors 0.25 further in, which gives 0.65; the y values
    // -1.5 and 1.5 cancel out. Dividing the sum by four would give 0.325.
    ExpectNear(car.GetAverageContact(), {0.65f, 0.0f, 0.0f}, 0.01f);
}

// Full nitro on a car in the air for a second: the push of 80 x "front" x
// the amount x the step time each step, against the drag of 0.5 v along the
// car, integrated step by step as a model beside the kit.
TEST_F(CarDynamicsTest, FullNitroPushesByTheStepTimeScaledForce)
{
    auto rig = MakeRig(FourWheels(), {0.0f, 0.0f, 50.0f});
    rig->Car().SetNitroAmount(1.0f);
    // 80 x 102 / 60 = 136. Without the step time the force would be sixty times as large.
    const float push = 80.0f * 102.0f * 1.0f * kStep;
    float modelSpeed = 0.0f;
    for (int step = 0; step < 60; ++step)
    {
        rig->Steps(1);
        // The drag uses the speed from before the step. After 60 steps the model reaches about
        // 3.38, slightly below the 3.4 it would have without drag.
        modelSpeed += (push - 0.5f * modelSpeed) / kMass * kStep;
    }
    // A second of falling takes only about 5 of the 50 units of height; a wheel touching the
    // ground would add forces the model leaves out.
    ASSERT_EQ(rig->Car().GetContactCount(), 0) << "still in the air";
    const D3DXVECTOR3 velocity = FromKit(rig->Body().GetVelocity());
    EXPECT_NEAR(-velocity.y, modelSpeed, 0.01f * modelSpeed);
    EXPECT_LT(-velocity.y, 4.0f) << "a second of nitro is a push, not a launch";
}

TEST_F(CarDynamicsTest, WheelsInTheAirSpinBackwardsAtTheDriveValue)
{
    auto rig = MakeRig(FourWheels(), {0.0f, 0.0f, 50.0f});
    rig->Car().SetInputs(0.5f, 0.0f);
    rig->Steps(2);
    EXPECT_EQ(rig->Car().GetContactCount(), 0);
    // Half throttle times the front acceleration of 102 gives 51, so two steps turn the wheel by
    // -1.7. On the ground a car driving forward turns it the positive way.
    EXPECT_FLOAT_EQ(rig->Car().GetWheel(3).spinAngle, -2.0f * kStep * 51.0f);
}

TEST_F(CarDynamicsTest, FixedSuspensionPutsTheWheelsAtTheirFixedOffset)
{
    // "min" takes the offset from front_min_radius or back_min_radius, here 0.2 and 0.3. "max"
    // takes the radius less the length for both ends, 0.45 - 1.25 = -0.8.
    const struct
    {
        const char* fixed;
        float front;
        float rear;
    } cases[] = {{"min", 0.2f, 0.3f}, {"max", 0.45f - 1.25f, 0.45f - 1.25f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fixed);
        auto rig = MakeRig(CarDescriptionBuilder::FourWheelCar()
                               .Set("physics/geometry/wheels", "fixed", c.fixed)
                               .Text());
        rig->Steps(60);
        EXPECT_FLOAT_EQ(rig->Car().GetWheel(0).suspensionOffset, c.front);
        EXPECT_FLOAT_EQ(rig->Car().GetWheel(3).suspensionOffset, c.rear);
        // The wheel object sits at the offset plus the mount height of 0.4: 0.6 in front for "min"
        // and -0.4 for "max".
        EXPECT_FLOAT_EQ(rig->jeep.object->GetChild("w0")->GetPosition().z, c.front + 0.4f);
        EXPECT_FLOAT_EQ(rig->jeep.object->GetChild("w3")->GetPosition().z, c.rear + 0.4f);
    }
}

TEST_F(CarDynamicsTest, FrontWheelsAreTurnedByTheSteering)
{
    auto rig = SettledRig();
    CPGameObject* wheel = rig->jeep.object->GetChild("w0").Get();
    // The order of these two calls matters: the first child keeps its own place, while the second
    // is given the wheel's position and rotation.
    CPGameObject& hub = rig->AddChild("hub", {1.0f, 2.0f, 3.0f}, wheel);
    CPGameObject& tyre = rig->AddChild("tyre", {1.0f, 2.0f, 3.0f}, wheel);
    rig->Car().SetInputs(0.0f, 0.5f);
    rig->Steps(1);
    const CPCarWheel& front = rig->Car().GetWheel(0);
    ExpectNear(hub.GetPosition(), {1.0f, 2.0f, 3.0f}, 0.0f); // the first child stays
    ExpectNear(tyre.GetPosition(), wheel->GetPosition(), 0.0f);
    const D3DXQUATERNION tyreTurn = tyre.GetRotation();
    const D3DXQUATERNION wheelTurn = wheel->GetRotation();
    // A quaternion and its negative are the same rotation, so the absolute value of the dot
    // product is compared with 1.
    EXPECT_NEAR(std::fabs(D3DXQuaternionDot(&tyreTurn, &wheelTurn)), 1.0f, 1e-6f);
    // The steering goes in with its sign turned, and in full, because the car is standing and
    // nothing is reduced for speed.
    const D3DXQUATERNION expected = CPCar::WheelRotation(front.spinAngle, -0.5f);
    const D3DXQUATERNION actual = rig->jeep.object->GetChild("w0")->GetRotation();
    EXPECT_NEAR(std::fabs(D3DXQuaternionDot(&expected, &actual)), 1.0f, 1e-5f);
    const D3DXQUATERNION rear = rig->jeep.object->GetChild("w2")->GetRotation();
    // A rear wheel has its spin only; the steering angle stays 0 for it.
    const D3DXQUATERNION unsteered = CPCar::WheelRotation(rig->Car().GetWheel(2).spinAngle, 0.0f);
    EXPECT_NEAR(std::fabs(D3DXQuaternionDot(&unsteered, &rear)), 1.0f, 1e-5f);
}

// A sliding car faster than sqrt(80) raises "pil_" puffs at its wheels'
// contacts within the frame's budget of short-lived particles.
TEST_F(CarDynamicsTest, ABrakingFastCarRaisesDustWithinTheBudget)
{
    ScopedParticleManager particles;
    RecordingParticles dust;
    particles.manager.AddType("pil_", &dust);
    auto rig = SettledRig();
    rig->Car().SetInputs(1.0f, 0.0f);
    rig->Steps(120);
    // The limit is sqrt(80), about 8.94, so a speed above 9 is just past it. Dust missing after
    // this can then only be due to the car not sliding.
    ASSERT_GT(rig->Car().GetSpeed(), 9.0f);
    EXPECT_TRUE(dust.records.empty()) << "no dust without sliding";
    rig->Car().SetBrakeLights(true);
    rig->Steps(1);
    ASSERT_FALSE(dust.records.empty());
    // Each puff is counted once. The comparison relies on the count standing at zero before the
    // braking step.
    EXPECT_EQ(g_ShortParticleCount, static_cast<int>(dust.records.size()));
    for (const CPEmissionRecord& puff : dust.records)
    {
        // Puffs start a quarter of a unit above the ground, which lies at z = 0, and rise straight
        // up without taking on the car's speed.
        EXPECT_NEAR(puff.position.z, 0.25f, 0.01f);
        ExpectNear(puff.velocity, {0.0f, 0.0f, 0.5f}, 0.0f);
        EXPECT_GE(puff.thirdParameter, 0.4f);
        EXPECT_LE(puff.thirdParameter, 0.6f);
        EXPECT_EQ(puff.secondParameter, 0.5f);
        EXPECT_EQ(puff.firstParameter, 1.0f);
        EXPECT_EQ(puff.flag, 1);
    }
    // At a count of 40 no more dust is raised, although the car goes on braking for ten steps.
    g_ShortParticleCount = 40;
    const std::size_t before = dust.records.size();
    rig->Steps(10);
    EXPECT_EQ(dust.records.size(), before) << "the budget is spent";
}

// Once per frame while the level has started.
class CarFrameTest : public CarDynamicsTest
{
protected:
    // The old pointer is saved before the body replaces it, and the destructor puts it back before
    // `state` is destroyed.
    CarFrameTest() : previous(g_GameState)
    {
        state.SetLevelStarted(true);
        g_GameState = &state;
    }
    ~CarFrameTest() override { g_GameState = previous; }

    CPGameState state;
    CPGameState* previous;
};

TEST_F(CarFrameTest, NitroBurnsTheReserveOncePerFrameUntilItEnds)
{
    auto rig = MakeRig(FourWheels(), {0.0f, 0.0f, 50.0f});
    CPCar& car = rig->Car();
    car.SetNitroAmount(1.0f);
    car.SetNitroReserve(1.0f);
    g_FrameTime = 0.02f;
    g_FrameCounter = 1;
    rig->Steps(3);
    // One frame of 0.02 at full amount burns 0.5 of the reserve. Burning it in each of the three
    // steps would have emptied it already.
    EXPECT_FLOAT_EQ(car.GetNitroReserve(), 0.5f) << "once in the frame's three steps";
    // A new counter value allows the next burn: the remaining 0.5 goes, and with the reserve at
    // zero the nitro amount is switched off too.
    g_FrameCounter = 2;
    rig->Steps(1);
    EXPECT_EQ(car.GetNitroReserve(), 0.0f);
    EXPECT_EQ(car.GetNitroAmount(), 0.0f);
}

TEST_F(CarFrameTest, OnlySpriteGlassIsDimmed)
{
    auto rig = MakeRig(FourWheels(), {0.0f, 0.0f, 50.0f});
    CPGameObject& glass = rig->AddChild("glass", D3DXVECTOR3());
    CPSprite sprite(1.0f);
    CPSprite mislabelledSprite(1.0f);
    CPGameObject notASprite("not_a_sprite");
    rig->AddChild("pane", D3DXVECTOR3(), &glass).SetVisual(&sprite, CPGameObject::kSprite);
    // Marked as a sprite but holding another kind of object: the mark alone must not be believed.
    // The next child is the reverse, a real sprite without the mark, and "empty" has no visual at
    // all, so the step has to get past all three.
    rig->AddChild("claims", D3DXVECTOR3(), &glass).SetVisual(&notASprite, CPGameObject::kSprite);
    rig->AddChild("mesh", D3DXVECTOR3(), &glass).SetVisual(&mislabelledSprite, 0);
    rig->AddChild("empty", D3DXVECTOR3(), &glass);
    g_FrameCounter = 1;
    rig->Steps(1);
    // Without nitro the limit is a fixed -0.09, so it can be compared with a single value.
    EXPECT_FLOAT_EQ(sprite.GetVisibilityLimit(), -0.09f);
    EXPECT_EQ(mislabelledSprite.GetVisibilityLimit(), CPSprite(1.0f).GetVisibilityLimit());

    rig->Car().SetNitroAmount(1.0f);
    g_FrameTime = 0.01f;
    g_FrameCounter = 2;
    rig->Steps(1);
    // Read after the step, so the bound below uses what is left once this frame has burned its
    // share.
    const float reserve = rig->Car().GetNitroReserve();
    // Nitro lowers the limit by a further 0.455 at least, to -0.545. A random part may take it
    // lower by up to the reserve x 0.01 of that 0.455, so only a range can be checked.
    EXPECT_LE(sprite.GetVisibilityLimit(), -0.455f - 0.09f);
    EXPECT_GE(sprite.GetVisibilityLimit(), -0.455f * (1.0f + reserve * 0.01f) - 0.09f);
}

// Dust sizes and glass dimming draw from the engine's seeded generator: the
// same seed gives the same puffs and the same glass whatever the C library's
// generator was seeded with.
TEST_F(CarFrameTest, DustAndGlassFollowTheEngineSeed)
{
    ScopedParticleManager particles;
    RecordingParticles dust;
    particles.manager.AddType("pil_", &dust);
    const auto drive = [&](unsigned int cLibrarySeed)
    {
        // The recorder outlives each run, so the first run's puffs have to go before the second
        // begins.
        dust.records.clear();
        auto rig = SettledRig();
        CPGameObject& glass = rig->AddChild("glass", D3DXVECTOR3());
        CPSprite sprite(1.0f);
        rig->AddChild("pane", D3DXVECTOR3(), &glass).SetVisual(&sprite, CPGameObject::kSprite);
        rig->Car().SetInputs(1.0f, 0.0f);
        rig->Steps(120);
        // Seeded only after the car has settled and gained speed, so whatever was drawn before
        // cannot shift the numbers compared. The C generator gets a different seed in each run, so
        // a draw taken from it would make the lists differ.
        EngineSeed(29);
        std::srand(cLibrarySeed);
        rig->Car().SetNitroAmount(1.0f);
        rig->Car().SetBrakeLights(true);
        std::vector<float> draws;
        g_FrameTime = kStep;
        for (int frame = 0; frame < 20; ++frame)
        {
            // Each step is a frame of its own, so the glass is dimmed anew for each of the 20
            // values.
            ++g_FrameCounter;
            // Emptied each frame, or the dust budget could run out and end the draws early.
            g_ShortParticleCount = 0;
            rig->Steps(1);
            draws.push_back(sprite.GetVisibilityLimit());
        }
        for (const CPEmissionRecord& puff : dust.records)
            draws.push_back(puff.thirdParameter);
        // Makes sure that dust sizes really take part in the comparison and not the glass values
        // alone.
        EXPECT_GT(dust.records.size(), 4u);
        return draws;
    };
    const std::vector<float> first = drive(1);
    const std::vector<float> second = drive(2);
    // Comparing the vectors also compares their lengths, so both runs must have raised the same
    // number of puffs.
    EXPECT_EQ(first, second);
    EXPECT_NE(first.front(), first.back()) << "the draws vary";
}

} // namespace
