/*
 * Runs one busy scene twice from scratch and demands that both runs agree to the last bit.
 * RunScene builds its own simulator, terrain, tumbling boxes, sprung car and moving gate, then
 * records the pose of the rigid bodies after each frame together with the running collision count.
 * The two runs share no objects, so a difference can only come from state or ordering that is not
 * repeated.
 */
#include "platform/physics/PhysicsKitAnimatedBody.h"
#include "platform/physics/PhysicsKitController.h"
#include "platform/physics/PhysicsKitControllerCallback.h"
#include "platform/physics/PhysicsKitRigidBody.h"
#include "platform/physics/PhysicsKitSensor.h"

#include "tests/platform/physics/PhysicsKitTestSupport.h"
#include "tests/platform/physics/PhysicsKitTestTerrain.h"

#include <cstring>
#include <vector>

namespace
{
// Springs the body up on its sensor, as a wheel would.
class SpringController final : public PhysicsKitControllerCallback
{
public:
    explicit SpringController(PhysicsKitSensor& sensor) : m_Sensor(sensor) {}

    void ControllerCallback(PhysicsKitController& controller, float) override
    {
        const float depth = m_Sensor.GetDetectionDepth();
        const PhysicsKitVector3 velocity = controller.GetRigidBody().GetVelocity();
        // A steady push along x plus a damped spring along z: at depth 1 and a vertical velocity
        // of -0.5 the lift is 40 + 2 = 42.
        controller.SetControllerForce({3.0f, 0.0f, depth * 40.0f - velocity.z * 4.0f});
    }

private:
    PhysicsKitSensor& m_Sensor;
};

// Compared as raw bytes, so a member that brings padding with it could make equal runs look
// different.
struct Sample
{
    PhysicsKitVector3 position;
    PhysicsKitQuaternion rotation;
    int32_t collisions;
};

std::vector<Sample> RunScene()
{
    auto simulator = MakeSimulator(kEarthGravity);
    simulator->GetCollisionTable().Set(0, -1, PhysicsKitResponse::ImpulseAndCallback);
    simulator->GetCollisionTable().Set(0, 0, PhysicsKitResponse::ImpulseAndCallback);
    PhysicsKitTestTerrain terrain(30.0f, 12, 0.0f);
    terrain.Install(*simulator);
    int32_t collisions = 0;
    simulator->SetCollisionCallback([&collisions](const PhysicsKitCollisionInfo&)
                                    { ++collisions; });

    std::vector<PhysicsKitRigidBody*> bodies;
    for (int i = 0; i < 6; ++i)
    {
        PhysicsKitRigidBody& body = *simulator->CreateRigidBody();
        AddBox(body, {1.0f + 0.1f * i, 1.0f, 0.8f}, i % 2);
        body.SetPosition({0.3f * i, 0.2f * i, 1.0f + 1.2f * i});
        body.SetRotation({0.1f * i, 0.05f, 0.0f, 1.0f});
        // The point lies 0.4 beyond the centre along y, so the 0.5 along x also gives a spin of
        // -0.2 about z.
        body.ApplyImpulse({0.5f, -0.2f * i, 0.0f}, {0.3f * i, 0.2f * i + 0.4f, 1.0f + 1.2f * i});
        bodies.push_back(&body);
    }
    PhysicsKitRigidBody& car = *simulator->CreateRigidBody();
    AddBox(car, {2.0f, 4.0f, 1.0f}, 1);
    car.SetPosition({-10.0f, 0.0f, 2.0f});
    PhysicsKitSensor& wheel = *car.AddSensor();
    wheel.SetLineSensor({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -2.0f});
    SpringController spring(wheel);
    car.AddController(&spring, 1);
    bodies.push_back(&car);
    PhysicsKitAnimatedBody& gate = *simulator->CreateAnimatedBody();
    AddBox(gate, {0.5f, 6.0f, 3.0f});

    std::vector<Sample> samples;
    const float frameTimes[] = {0.016f, 0.021f, 0.012f, 0.034f};
    for (int frame = 0; frame < 200; ++frame)
    {
        // The gate closes in from x = 5 to 1.02 over the 200 frames; its centre at 1.5 keeps the 3
        // high box standing on the floor.
        gate.SetPosition({5.0f - 0.02f * frame, 0.0f, 1.5f});
        // Uneven frame times make the division of time into steps part of what has to repeat.
        simulator->Advance(frameTimes[frame % 4]);
        for (PhysicsKitRigidBody* body : bodies)
        {
            samples.push_back({body->GetPosition(), body->GetRotation(), collisions});
        }
    }
    return samples;
}
} // namespace

TEST(PhysicsKitDeterminism, SameInputsGiveBitwiseEqualTrajectories)
{
    const std::vector<Sample> first = RunScene();
    const std::vector<Sample> second = RunScene();
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i)
    {
        ASSERT_EQ(std::memcmp(&first[i], &second[i], sizeof(Sample)), 0) << "sample " << i;
    }
    // The count only grows, so the last sample holds the total; without collisions the comparison
    // would not cover contact solving.
    EXPECT_GT(first.back().collisions, 0);
    EXPECT_NE(std::memcmp(&first.front(), &first.back(), sizeof(Sample)), 0);
}
