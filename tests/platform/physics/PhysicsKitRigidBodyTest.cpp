/*
 * Exercises rigid bodies through their public calls: motion under gravity, impulses, forces and
 * torques, contact with terrain, bounds, poses and activation. The tests share no state; each
 * builds its own simulator, sets a body up, advances a fixed number of steps and compares the
 * result with values worked out by hand. Sixty steps make one second, which is what turns the step
 * counts into the expected speeds and distances. Tests without gravity isolate the response to an
 * impulse, force or torque, and those with terrain depend on the query callback being installed
 * before the first step.
 */
#include "platform/physics/PhysicsKitRigidBody.h"
#include "platform/physics/PhysicsKitSensor.h"

#include "tests/platform/physics/PhysicsKitTestSupport.h"
#include "tests/platform/physics/PhysicsKitTestTerrain.h"

#include <cmath>

namespace
{
constexpr float kStep = PhysicsKitSimulator::kStepTime;

PhysicsKitQuaternion RotationAboutZ(float angle)
{
    // A quaternion holds the sine and cosine of half the angle: a quarter turn gives z and w of
    // about 0.707 each.
    return {0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f)};
}
} // namespace

TEST(PhysicsKitRigidBody, FallsFreelyUnderGravity)
{
    auto simulator = MakeSimulator(kEarthGravity);
    PhysicsKitRigidBody& body = *simulator->CreateRigidBody();
    AddBox(body, {1.0f, 1.0f, 1.0f});
    body.SetPosition({0.0f, 0.0f, 100.0f});
    // One second of falling. The stepped drop is 9.8 * 1830 / 3600 = 4.98, not the 4.9 of the
    // exact formula, so the check also pins down the order in which velocity and position are
    // updated.
    AdvanceSteps(*simulator, 60);
    ExpectNear(body.GetVelocity(), {0.0f, 0.0f, -9.8f}, 1e-3f);
    // Semi-implicit Euler: after n steps the drop is g dt^2 n (n + 1) / 2.
    EXPECT_NEAR(body.GetPosition().z, 100.0f - 9.8f * kStep * kStep * 60 * 61 / 2, 1e-3f);
}

TEST(PhysicsKitRigidBody, BoxComesToRestOnTheTerrainTheQueryProvides)
{
    auto simulator = MakeSimulator(kEarthGravity);
    PhysicsKitTestTerrain terrain(20.0f, 4, 0.0f);
    terrain.Install(*simulator);
    PhysicsKitRigidBody& body = *simulator->CreateRigidBody();
    AddBox(body, {1.0f, 1.0f, 1.0f});
    body.SetPosition({1.0f, 2.0f, 3.0f});
    AdvanceSteps(*simulator, 180);
    ExpectNear(body.GetPosition(), {1.0f, 2.0f, 0.5f}, 0.02f);
    ExpectNear(body.GetVelocity(), {0.0f, 0.0f, 0.0f}, 0.02f);
    // One query per step for the one body, also after it has come to rest, so resting bodies keep
    // asking for their terrain.
    EXPECT_EQ(terrain.GetQueryCount(), 180);
    EXPECT_EQ(terrain.GetLastQueriedBody(), &body);
    // The bounds handed to the query fit the box at rest: half a unit to either side of (1, 2,
    // 0.5).
    ExpectNear(terrain.GetLastBounds().minimum, {0.5f, 1.5f, 0.0f}, 0.02f);
    ExpectNear(terrain.GetLastBounds().maximum, {1.5f, 2.5f, 1.0f}, 0.02f);
}

TEST(PhysicsKitRigidBody, WithoutTerrainTrianglesTheBoxFallsThrough)
{
    auto simulator = MakeSimulator(kEarthGravity);
    PhysicsKitTestTerrain terrain(20.0f, 4, 0.0f);
    // The callback leaves the answer as it got it, which has to count as no triangles rather than
    // as an error.
    simulator->SetTerrainTriangleQueryCallback([](const PhysicsKitVector3&,
                                                  const PhysicsKitVector3&, PhysicsKitRigidBody&,
                                                  PhysicsKitTerrainCandidates&) {});
    PhysicsKitRigidBody& body = *simulator->CreateRigidBody();
    AddBox(body, {1.0f, 1.0f, 1.0f});
    body.SetPosition({0.0f, 0.0f, 3.0f});
    AdvanceSteps(*simulator, 120);
    EXPECT_LT(body.GetPosition().z, -5.0f);
}

TEST(PhysicsKitRigidBody, InvalidTerrainCandidatesAreSkipped)
{
    auto simulator = MakeSimulator(kEarthGravity);
    const PhysicsKitVector3 vertices[] = {{-10, -10, 0}, {10, -10, 0}, {10, 10, 0}, {-10, 10, 0}};
    const PhysicsKitTerrainTriangle triangles[] = {
        {{0, 1, 2}, 0, 0, 0}, {{0, 2, 3}, 0, 0, 0}, {{0, 2, 7}, 0, 0, 0}, {{-1, -1, -1}, 0, 0, 0}};
    // Triangle 2 names vertex 7 of only 4, triangle 3 has negative indices, and -1 and 9 are not
    // triangles at all. The two good triangles are not among the candidates, so nothing may hold
    // the box.
    const int32_t candidates[] = {2, 3, -1, 9};
    simulator->SetTerrainTriangleQueryCallback(
        [&](const PhysicsKitVector3&, const PhysicsKitVector3&, PhysicsKitRigidBody&,
            PhysicsKitTerrainCandidates& answer)
        { answer = {candidates, 4, triangles, 4, vertices, 4}; });
    PhysicsKitRigidBody& body = *simulator->CreateRigidBody();
    AddBox(body, {1.0f, 1.0f, 1.0f});
    body.SetPosition({0.0f, 0.0f, 3.0f});
    AdvanceSteps(*simulator, 120);
    EXPECT_LT(body.GetPosition().z, -5.0f);
}

TEST(PhysicsKitRigidBody, ImpulseAtAPointMovesAndSpinsTheBody)
{
    auto simulator = MakeSimulator(kNoGravity);
    PhysicsKitRigidBody& body = *simulator->CreateRigidBody();
    body.SetMass(2.0f);
    body.SetInertiaTensor({1.0f, 1.0f, 4.0f});
    body.SetPosition({5.0f, 0.0f, 0.0f});
    // r = (1, 0, 0), J = (0, 2, 0): v = J / m, w = I^-1 (r x J) = (0, 0, 2 / 4).
    body.ApplyImpulse({0.0f, 2.0f, 0.0f}, {6.0f, 0.0f, 0.0f});
    ExpectNear(body.GetVelocity(), {0.0f, 1.0f, 0.0f}, 1e-6f);
    ExpectNear(body.GetAngularVelocity(), {0.0f, 0.0f, 0.5f}, 1e-6f);
    ExpectNear(body.GetAngularMomentum(), {0.0f, 0.0f, 2.0f}, 1e-5f);
    // One second at speed 1 and 0.5 radians per second moves the body by 1 along y and turns it by
    // 0.5.
    AdvanceSteps(*simulator, 60);
    ExpectNear(body.GetPosition(), {5.0f, 1.0f, 0.0f}, 1e-4f);
    const PhysicsKitQuaternion turned = RotationAboutZ(0.5f);
    const PhysicsKitQuaternion rotation = body.GetRotation();
    EXPECT_NEAR(rotation.z, turned.z, 1e-4f);
    EXPECT_NEAR(rotation.w, turned.w, 1e-4f);
}

TEST(PhysicsKitRigidBody, CentralImpulseDoesNotSpin)
{
    auto simulator = MakeSimulator(kNoGravity);
    PhysicsKitRigidBody& body = *simulator->CreateRigidBody();
    body.SetPosition({1.0f, 1.0f, 1.0f});
    // The point is the body's own position, so the arm is zero and the impulse acts like the one
    // without a point below.
    body.ApplyImpulse({0.0f, 3.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    body.ApplyImpulse({1.0f, 0.0f, 0.0f});
    ExpectNear(body.GetVelocity(), {1.0f, 3.0f, 0.0f}, 1e-6f);
    ExpectNear(body.GetAngularVelocity(), {0.0f, 0.0f, 0.0f}, 0.0f);
}

TEST(PhysicsKitRigidBody, AngularMomentumUsesTheInertiaInWorldAxes)
{
    auto simulator = MakeSimulator(kNoGravity);
    PhysicsKitRigidBody& body = *simulator->CreateRigidBody();
    body.SetInertiaTensor({1.0f, 2.0f, 4.0f});
    body.SetRotation(RotationAboutZ(static_cast<float>(M_PI) * 0.5f));
    // The body's y axis lies along world -x, so momentum about world x meets inertia 2.
    body.SetAngularMomentum({4.0f, 0.0f, 8.0f});
    // About x, 4 / 2 = 2, and about z, 8 / 4 = 2. Using the tensor without turning it would give 4
    // about x.
    ExpectNear(body.GetAngularVelocity(), {2.0f, 0.0f, 2.0f}, 1e-5f);
    ExpectNear(body.GetAngularMomentum(), {4.0f, 0.0f, 8.0f}, 1e-4f);
}

TEST(PhysicsKitRigidBody, VelocityAtAPointAddsTheSpin)
{
    auto simulator = MakeSimulator(kNoGravity);
    PhysicsKitRigidBody& body = *simulator->CreateRigidBody();
    body.SetVelocity({1.0f, 0.0f, 0.0f});
    // A new body has inertia 1, so the spin is 2 about z. At (0, 1, 0) it adds (-2, 0, 0) to the
    // velocity, and at (3, 0, 0) it adds (0, 6, 0).
    body.SetAngularMomentum({0.0f, 0.0f, 2.0f});
    ExpectNear(body.GetVelocityAtPoint({0.0f, 1.0f, 0.0f}), {-1.0f, 0.0f, 0.0f}, 1e-6f);
    ExpectNear(body.GetVelocityAtPoint({3.0f, 0.0f, 0.0f}), {1.0f, 6.0f, 0.0f}, 1e-6f);
}

TEST(PhysicsKitRigidBody, ForceKeepsActingUntilItIsSetAgain)
{
    auto simulator = MakeSimulator(kNoGravity);
    PhysicsKitRigidBody& body = *simulator->CreateRigidBody();
    body.SetMass(2.0f);
    body.SetForce({4.0f, 0.0f, 0.0f});
    // Setting a force changes no velocity by itself; that happens in the steps.
    EXPECT_FLOAT_EQ(body.GetVelocity().x, 0.0f);
    AdvanceSteps(*simulator, 30);
    // Half a second at 4 / 2 = 2 gives a speed of 1, which needs the force in all 30 steps and not
    // just the first.
    EXPECT_NEAR(body.GetVelocity().x, 1.0f, 1e-5f);
    body.SetForce({0.0f, 0.0f, 0.0f});
    AdvanceSteps(*simulator, 30);
    EXPECT_NEAR(body.GetVelocity().x, 1.0f, 1e-5f);
    ExpectNear(body.GetAngularVelocity(), {0.0f, 0.0f, 0.0f}, 0.0f);
}

TEST(PhysicsKitRigidBody, ForceAtAPointAndTorqueTurnTheBody)
{
    auto simulator = MakeSimulator(kNoGravity);
    PhysicsKitRigidBody& body = *simulator->CreateRigidBody();
    body.SetPosition({0.0f, 0.0f, 10.0f});
    // Arm (0, 1, 0) x force (2, 0, 0) = torque (0, 0, -2), plus (0, 0, 3) set as torque.
    body.SetForce({2.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 10.0f});
    // Set after the force, this adds to the torque from the force's arm instead of replacing it:
    // -2 + 3 = 1 about z.
    body.SetTorque({0.0f, 0.0f, 3.0f});
    AdvanceSteps(*simulator, 60);
    ExpectNear(body.GetVelocity(), {2.0f, 0.0f, 0.0f}, 1e-4f);
    ExpectNear(body.GetAngularVelocity(), {0.0f, 0.0f, 1.0f}, 1e-4f);
}

TEST(PhysicsKitRigidBody, RigidParticleNeverRotates)
{
    auto simulator = MakeSimulator(kNoGravity);
    PhysicsKitRigidBody& particle = *simulator->CreateRigidParticle();
    AddBox(particle, {1.0f, 1.0f, 1.0f});
    particle.ApplyImpulse({0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
    particle.SetAngularMomentum({1.0f, 2.0f, 3.0f});
    particle.SetTorque({5.0f, 5.0f, 5.0f});
    particle.SetForce({0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 2.0f});
    AdvanceSteps(*simulator, 30);
    // Exactly zero, although an impulse off the centre, an angular momentum, a torque and a force
    // with an arm were all applied.
    ExpectNear(particle.GetAngularVelocity(), {0.0f, 0.0f, 0.0f}, 0.0f);
    const PhysicsKitQuaternion rotation = particle.GetRotation();
    EXPECT_FLOAT_EQ(rotation.w, 1.0f);
    // Only turning is suppressed: the impulse and the force still drive the particle along y.
    EXPECT_GT(particle.GetVelocity().y, 1.0f);
}

TEST(PhysicsKitRigidBody, RigidParticleKeepsItsUprightPoseWhenLandingOnAnEdge)
{
    auto simulator = MakeSimulator(kEarthGravity);
    PhysicsKitTestTerrain terrain(20.0f, 4, 0.0f);
    terrain.Install(*simulator);
    PhysicsKitRigidBody& particle = *simulator->CreateRigidParticle();
    PhysicsKitGeometry& box = AddBox(particle, {1.0f, 1.0f, 1.0f});
    // Sine and cosine of 45 degrees, and also half the diagonal of a unit square, so it serves as
    // the height of the centre when the tilted box stands on its edge.
    const float s = std::sqrt(0.5f);
    PhysicsKitPose tilted;
    tilted.rotation = {{{1.0f, 0.0f, 0.0f}, {0.0f, s, -s}, {0.0f, s, s}}};
    box.SetTransform(tilted);
    // The bounds were made for the upright box and have to be renewed after the transform changes.
    particle.UpdateBoundingInfo();
    particle.SetPosition({0.0f, 0.0f, 2.0f});
    AdvanceSteps(*simulator, 120);
    EXPECT_FLOAT_EQ(particle.GetRotation().w, 1.0f);
    // A body free to turn would tip over and end at 0.5 instead of about 0.707.
    EXPECT_NEAR(particle.GetPosition().z, s, 0.02f);
}

TEST(PhysicsKitRigidBody, MassOfZeroOrLessHoldsTheBodyStill)
{
    for (float mass : {0.0f, -1.0f})
    {
        auto simulator = MakeSimulator(kEarthGravity);
        PhysicsKitRigidBody& body = *simulator->CreateRigidBody();
        AddBox(body, {1.0f, 1.0f, 1.0f});
        body.SetMass(mass);
        // The given mass is kept as it was set, including a negative one, even though the body is
        // treated as immovable.
        EXPECT_FLOAT_EQ(body.GetMass(), mass);
        body.SetPosition({0.0f, 0.0f, 5.0f});
        // Has to be dropped, not saved up: had it been kept, the body would rise once it gets a
        // real mass below, and the last check would fail.
        body.ApplyImpulse({0.0f, 0.0f, 10.0f});
        AdvanceSteps(*simulator, 30);
        ExpectNear(body.GetPosition(), {0.0f, 0.0f, 5.0f}, 0.0f);
        body.SetMass(3.0f);
        AdvanceSteps(*simulator, 30);
        // With mass 3 it falls about 1.27 in half a second, from 5 to roughly 3.73.
        EXPECT_LT(body.GetPosition().z, 4.0f);
    }
}

TEST(PhysicsKitRigidBody, TransformHoldsTheAxesAsRowsAndThePositionLast)
{
    auto simulator = MakeSimulator(kNoGravity);
    PhysicsKitRigidBody& body = *simulator->CreateRigidBody();
    body.SetPosition({1.0f, 2.0f, 3.0f});
    body.SetRotation(RotationAboutZ(static_cast<float>(M_PI) * 0.5f));
    const PhysicsKitMatrix4 transform = body.GetTransform();
    // After a quarter turn about z the body's x axis points along world y and its y axis along
    // world -x; these are the first two rows.
    const float expected[4][4] = {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 1}};
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            EXPECT_NEAR(transform.m[row][column], expected[row][column], 1e-6f)
                << row << "," << column;
        }
    }
    ExpectNear(body.GetPosition(), {1.0f, 2.0f, 3.0f}, 0.0f);
}

TEST(PhysicsKitRigidBody, RotationIsNormalised)
{
    auto simulator = MakeSimulator(kNoGravity);
    PhysicsKitRigidBody& body = *simulator->CreateRigidBody();
    EXPECT_TRUE(body.SetRotation({0.0f, 0.0f, 2.0f, 2.0f}));
    const float s = std::sqrt(0.5f);
    EXPECT_NEAR(body.GetRotation().z, s, 1e-6f);
    EXPECT_NEAR(body.GetRotation().w, s, 1e-6f);
    // The squares of these values exceed the range of float, so a length computed plainly in float
    // would be infinite. The ratio 3 to 4 gives a length of 5e30 and the parts 0.6 and 0.8.
    EXPECT_TRUE(body.SetRotation({0.0f, 3e30f, 0.0f, 4e30f}));
    EXPECT_NEAR(body.GetRotation().y, 0.6f, 1e-6f);
    EXPECT_NEAR(body.GetRotation().w, 0.8f, 1e-6f);
}

TEST(PhysicsKitRigidBody, BoundsFollowTheGeometriesAfterUpdateBoundingInfo)
{
    auto simulator = MakeSimulator(kNoGravity);
    PhysicsKitRigidBody& body = *simulator->CreateRigidBody();
    body.SetPosition({10.0f, 0.0f, 0.0f});
    PhysicsKitGeometry& box = *body.AddGeometry();
    box.SetBoxSize(2.0f, 4.0f, 6.0f);
    PhysicsKitPose pose;
    pose.position = {0.0f, 0.0f, 1.0f};
    box.SetTransform(pose);
    // Until UpdateBoundingInfo is called the new box does not count, and the bounds are just the
    // body's position.
    ExpectNear(body.GetBounds().minimum, {10.0f, 0.0f, 0.0f}, 1e-5f);
    body.UpdateBoundingInfo();
    // The box is centred at z = 1 and 6 high, so it spans -2 to 4; x and y are half the size to
    // either side of the body.
    ExpectNear(body.GetBounds().minimum, {9.0f, -2.0f, -2.0f}, 1e-5f);
    ExpectNear(body.GetBounds().maximum, {11.0f, 2.0f, 4.0f}, 1e-5f);

    PhysicsKitGeometry& wheel = *body.AddGeometry();
    // The axis runs along y: a height of 10 reaches from -5 to 5, and a diameter of 1 at z = 5
    // lifts the top to 5.5.
    wheel.SetCylinder(1.0f, 10.0f);
    wheel.SetTransform({{}, {0.0f, 0.0f, 5.0f}});
    body.UpdateBoundingInfo();
    ExpectNear(body.GetBounds().minimum, {9.0f, -5.0f, -2.0f}, 1e-5f);
    ExpectNear(body.GetBounds().maximum, {11.0f, 5.0f, 5.5f}, 1e-5f);

    PhysicsKitSensor& sensor = *body.AddSensor();
    sensor.SetLineSensor({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -7.0f});
    // The sensor's line widens the bounds down to -7 without another UpdateBoundingInfo call.
    ExpectNear(body.GetBounds().minimum, {9.0f, -5.0f, -7.0f}, 1e-5f);
}

TEST(PhysicsKitRigidBody, GeometryRotationMapsGeometryAxesToItsColumns)
{
    auto simulator = MakeSimulator(kNoGravity);
    PhysicsKitRigidBody& body = *simulator->CreateRigidBody();
    PhysicsKitGeometry& bar = *body.AddGeometry();
    bar.SetBoxSize(6.0f, 0.4f, 1.0f);
    // Turned 30 degrees about z: the bar's x axis (the first column) points to (cos, sin, 0).
    const float c = std::cos(static_cast<float>(M_PI) / 6.0f);
    const float s = std::sin(static_cast<float>(M_PI) / 6.0f);
    bar.SetTransform({{{{c, -s, 0.0f}, {s, c, 0.0f}, {0.0f, 0.0f, 1.0f}}}, {0.0f, 0.0f, 0.0f}});
    body.UpdateBoundingInfo();
    PhysicsKitRigidBody& probe = *simulator->CreateRigidBody();
    PhysicsKitSensor& sensor = *probe.AddSensor();
    sensor.SetLineSensor({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -10.0f});
    struct Case
    {
        PhysicsKitVector3 at;
        bool hit;
    };
    // The slope of 30 degrees gives y = 2.2 * 0.577 = 1.27 at x = 2.2, on the bar's middle line.
    // With rows and columns swapped the bar would lean the other way and the hits would turn into
    // misses.
    const Case cases[] = {
        {{2.2f, 1.27f, 5.0f}, true}, {{2.2f, -1.27f, 5.0f}, false}, {{-2.2f, -1.27f, 5.0f}, true}};
    for (const Case& probeCase : cases)
    {
        probe.SetPosition(probeCase.at);
        // The sensor's depth is renewed by a step, so the probe must advance after each move.
        AdvanceSteps(*simulator, 1);
        EXPECT_EQ(sensor.GetDetectionDepth() > 0.0f, probeCase.hit)
            << probeCase.at.x << "," << probeCase.at.y;
    }
}

TEST(PhysicsKitRigidBody, GeometryWithoutShapeDoesNotCollide)
{
    auto simulator = MakeSimulator(kEarthGravity);
    PhysicsKitTestTerrain terrain(20.0f, 4, 0.0f);
    terrain.Install(*simulator);
    PhysicsKitRigidBody& body = *simulator->CreateRigidBody();
    PhysicsKitGeometry& geometry = *body.AddGeometry();
    // A material alone does not make a shape, so the geometry keeps the kind None and the body
    // drops past the floor.
    geometry.SetMaterialIndex(1);
    body.UpdateBoundingInfo();
    body.SetPosition({0.0f, 0.0f, 2.0f});
    AdvanceSteps(*simulator, 120);
    EXPECT_EQ(geometry.GetKind(), PhysicsKitGeometryKind::None);
    EXPECT_LT(body.GetPosition().z, -5.0f);
}

TEST(PhysicsKitRigidBody, UserDataAndIntegerSwitchComeBack)
{
    auto simulator = MakeSimulator(kNoGravity);
    PhysicsKitRigidBody& body = *simulator->CreateRigidBody();
    int owner = 0;
    EXPECT_EQ(body.GetUserData(), nullptr);
    body.SetUserData(&owner);
    EXPECT_EQ(body.GetUserData(), &owner);
    EXPECT_EQ(body.GetIntegerSwitch(), 0);
    body.SetIntegerSwitch(1);
    EXPECT_EQ(body.GetIntegerSwitch(), 1);
}

TEST(PhysicsKitRigidBody, DeactivationParksTheBodyAndReactivationBringsItBack)
{
    auto simulator = MakeSimulator(kEarthGravity);
    PhysicsKitTestTerrain terrain(20.0f, 4, 0.0f);
    terrain.Install(*simulator);
    PhysicsKitRigidBody& parked = *simulator->CreateRigidBody();
    AddBox(parked, {2.0f, 2.0f, 2.0f});
    parked.SetPosition({0.0f, 0.0f, 5.0f});
    PhysicsKitRigidBody& faller = *simulator->CreateRigidBody();
    AddBox(faller, {1.0f, 1.0f, 1.0f});
    faller.SetPosition({0.0f, 0.0f, 8.0f});

    AdvanceSteps(*simulator, 10);
    parked.SetActive(false);
    EXPECT_FALSE(parked.IsActive());
    const PhysicsKitVector3 parkedAt = parked.GetPosition();
    const int32_t queries = terrain.GetQueryCount();
    AdvanceSteps(*simulator, 150);
    ExpectNear(parked.GetPosition(), parkedAt, 0.0f);
    // The parked body asks for no terrain: 150 steps bring 150 queries, all from the faller.
    EXPECT_EQ(terrain.GetQueryCount() - queries, 150);
    // The faller started straight above the parked box, so reaching the floor shows that an
    // inactive body does not block others either.
    EXPECT_NEAR(faller.GetPosition().z, 0.5f, 0.02f);

    // Put back above the other box before that one is active again, so that it has to land on top
    // this time.
    faller.SetPosition({0.0f, 0.0f, 8.0f});
    parked.SetActive(true);
    EXPECT_TRUE(parked.IsActive());
    AdvanceSteps(*simulator, 180);
    EXPECT_NEAR(parked.GetPosition().z, 1.0f, 0.02f);
    // The 2 high box rests with its top at 2, and half of the faller's height brings its centre to
    // 2.5. The tolerance is wider because two contacts are stacked.
    EXPECT_NEAR(faller.GetPosition().z, 2.5f, 0.05f);
}
