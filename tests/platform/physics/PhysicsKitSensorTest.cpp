/*
 * Checks what a line sensor on a rigid body reports after the simulator advances. Each test builds
 * a simulator without gravity, so that bodies stay where SetPosition puts them, adds a box with
 * one sensor, gives the sensor a line in body space and runs one or two steps. The readings are
 * taken after a step, because the tests expect a moved body or a changed scene to show up only
 * through AdvanceSteps. Depth is the part of the line left beyond the hit, and the contact point
 * is in world space.
 */
#include "platform/physics/PhysicsKitSensor.h"
#include "platform/physics/PhysicsKitRigidBody.h"

#include "tests/platform/physics/PhysicsKitTestSupport.h"
#include "tests/platform/physics/PhysicsKitTestTerrain.h"

#include <cmath>

namespace
{
// A body held in place (no gravity) with one downward line sensor.
struct SensingBody
{
    // The simulator hands out the body and sensor as plain pointers, so this struct frees nothing
    // and must not be used after its simulator is gone.
    explicit SensingBody(PhysicsKitSimulator& simulator) : body(*simulator.CreateRigidBody())
    {
        // The half extents are 1, 2 and 0.5; the own-body test relies on the line crossing this
        // box.
        AddBox(body, {2.0f, 4.0f, 1.0f});
        sensor = body.AddSensor();
    }

    PhysicsKitRigidBody& body;
    PhysicsKitSensor* sensor = nullptr;
};
} // namespace

TEST(PhysicsKitSensor, ReportsDepthNormalAndContactPointOverTerrain)
{
    struct Case
    {
        PhysicsKitVector3 bodyAt;
        PhysicsKitVector3 linePosition;
        PhysicsKitVector3 line;
        float depth;
        PhysicsKitVector3 contact;
    };
    // Depth is line length minus distance to the ground. In the second case the line starts at (4,
    // 2.5, 1.5), is 2 long and meets z = 0 after 1.5, which leaves 0.5. In the third the line ends
    // exactly on the ground, so its depth is 0.
    const Case cases[] = {
        {{0.0f, 0.0f, 2.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -3.0f}, 1.0f, {0.0f, 0.0f, 0.0f}},
        {{3.0f, 4.0f, 1.0f}, {1.0f, -1.5f, 0.5f}, {0.0f, 0.0f, -2.0f}, 0.5f, {4.0f, 2.5f, 0.0f}},
        {{0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, 0.0f, {0.0f, 0.0f, 0.0f}},
        {{-5.0f, 2.0f, 0.5f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -4.0f}, 3.5f, {-5.0f, 2.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.depth);
        // A new simulator for each case keeps an earlier reading from passing for a new one.
        auto simulator = MakeSimulator(kNoGravity);
        PhysicsKitTestTerrain terrain(20.0f, 4, 0.0f);
        terrain.Install(*simulator);
        SensingBody sensing(*simulator);
        sensing.body.SetPosition(c.bodyAt);
        sensing.sensor->SetLineSensor(c.linePosition, c.line);
        AdvanceSteps(*simulator, 1);
        EXPECT_NEAR(sensing.sensor->GetDetectionDepth(), c.depth, 1e-4f);
        // With depth 0 the normal is left unchecked, since a line that just touches the ground has
        // no depth to tell it from a miss.
        if (c.depth > 0.0f)
        {
            ExpectNear(sensing.sensor->GetDetectionNormal(), {0.0f, 0.0f, 1.0f}, 1e-5f);
        }
        ExpectNear(sensing.sensor->GetDetectionContactPoint(), c.contact, 1e-4f);
    }
}

TEST(PhysicsKitSensor, LineTurnsWithTheBody)
{
    auto simulator = MakeSimulator(kNoGravity);
    PhysicsKitTestTerrain terrain(20.0f, 4, 0.0f);
    terrain.Install(*simulator);
    SensingBody sensing(*simulator);
    sensing.body.SetPosition({0.0f, 0.0f, 2.0f});
    // Turned a quarter about x: the body's -y axis points down.
    const float s = std::sqrt(0.5f);
    // The quaternion is given as x, y, z, w. The line of length 4 then runs down from z = 2 and
    // keeps 2 beyond the ground.
    sensing.body.SetRotation({s, 0.0f, 0.0f, s});
    sensing.sensor->SetLineSensor({1.0f, 0.0f, 0.0f}, {0.0f, -4.0f, 0.0f});
    AdvanceSteps(*simulator, 1);
    EXPECT_NEAR(sensing.sensor->GetDetectionDepth(), 2.0f, 1e-4f);
    ExpectNear(sensing.sensor->GetDetectionContactPoint(), {1.0f, 0.0f, 0.0f}, 1e-4f);
    // The getters return the line in body space as it was set, not turned with the body, and the
    // direction scaled to length 1.
    ExpectNear(sensing.sensor->GetLinePosition(), {1.0f, 0.0f, 0.0f}, 0.0f);
    ExpectNear(sensing.sensor->GetLineUnitVector(), {0.0f, -1.0f, 0.0f}, 1e-6f);
}

TEST(PhysicsKitSensor, ReportsNothingOverEmptySpace)
{
    auto simulator = MakeSimulator(kNoGravity);
    PhysicsKitTestTerrain terrain(20.0f, 4, 0.0f);
    terrain.Install(*simulator);
    SensingBody sensing(*simulator);
    sensing.body.SetPosition({0.0f, 0.0f, 2.0f});
    sensing.sensor->SetLineSensor({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -3.0f});
    AdvanceSteps(*simulator, 1);
    // A real hit comes first, so the zeros below show that old results are cleared and not merely
    // never written.
    ASSERT_GT(sensing.sensor->GetDetectionDepth(), 0.0f);
    // The terrain reaches only to x = 20, so nothing lies under the body here.
    sensing.body.SetPosition({100.0f, 0.0f, 2.0f});
    AdvanceSteps(*simulator, 1);
    EXPECT_FLOAT_EQ(sensing.sensor->GetDetectionDepth(), 0.0f);
    ExpectNear(sensing.sensor->GetDetectionNormal(), {0.0f, 0.0f, 0.0f}, 0.0f);
    ExpectNear(sensing.sensor->GetDetectionContactPoint(), {0.0f, 0.0f, 0.0f}, 0.0f);
}

TEST(PhysicsKitSensor, NeverHitsItsOwnBody)
{
    auto simulator = MakeSimulator(kNoGravity);
    SensingBody sensing(*simulator);
    sensing.body.SetPosition({0.0f, 0.0f, 10.0f});
    // Starts above the body and runs straight through it.
    sensing.sensor->SetLineSensor({0.0f, 0.0f, 2.0f}, {0.0f, 0.0f, -4.0f});
    AdvanceSteps(*simulator, 2);
    EXPECT_FLOAT_EQ(sensing.sensor->GetDetectionDepth(), 0.0f);
}

TEST(PhysicsKitSensor, HitsOtherBodiesButNotInactiveOnes)
{
    auto simulator = MakeSimulator(kNoGravity);
    SensingBody sensing(*simulator);
    sensing.body.SetPosition({0.0f, 0.0f, 10.0f});
    sensing.sensor->SetLineSensor({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -10.0f});
    PhysicsKitRigidBody& below = *simulator->CreateRigidBody();
    // The top face lies at 4 + 1 = 5. The line starts at 10 and is 10 long, so it hits after 5 and
    // has 5 left.
    AddBox(below, {4.0f, 4.0f, 2.0f});
    below.SetPosition({0.0f, 0.0f, 4.0f});
    AdvanceSteps(*simulator, 1);
    EXPECT_NEAR(sensing.sensor->GetDetectionDepth(), 5.0f, 1e-4f);
    ExpectNear(sensing.sensor->GetDetectionContactPoint(), {0.0f, 0.0f, 5.0f}, 1e-4f);
    ExpectNear(sensing.sensor->GetDetectionNormal(), {0.0f, 0.0f, 1.0f}, 1e-4f);
    // The inactive body stays in place; only its active state changes, and the next step must drop
    // the hit.
    below.SetActive(false);
    AdvanceSteps(*simulator, 1);
    EXPECT_FLOAT_EQ(sensing.sensor->GetDetectionDepth(), 0.0f);
}

TEST(PhysicsKitSensor, ZeroLengthLineDetectsNothing)
{
    auto simulator = MakeSimulator(kNoGravity);
    PhysicsKitTestTerrain terrain(20.0f, 4, 0.0f);
    terrain.Install(*simulator);
    SensingBody sensing(*simulator);
    sensing.sensor->SetLineSensor({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    AdvanceSteps(*simulator, 1);
    EXPECT_FLOAT_EQ(sensing.sensor->GetDetectionDepth(), 0.0f);
    // The direction must stay zero, as dividing by the zero length would give NaN.
    ExpectNear(sensing.sensor->GetLineUnitVector(), {0.0f, 0.0f, 0.0f}, 0.0f);
}
