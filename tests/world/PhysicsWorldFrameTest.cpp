/*
 * Drives a physics world through whole frames of the host's loop and checks that game objects
 * follow their simulated bodies. The fixture supplies terrain, starts a level, registers a crate,
 * gives it a body and enters the world in the task list, so RunFrame reaches the simulation by way
 * of the tasks. The tests then compare three things after a number of frames: the body's pose, the
 * object's pose and the contacts gathered through the collision callback. Terrain has to be
 * supplied before the level is created, and an object needs its position before BuildBody.
 */
#include "core/FrameLoop.h"
#include "core/PLog.h"

#include "tests/support/ScopedRuntime.h"
#include "tests/world/PhysicsTestObjects.h"

#include <limits>

namespace
{
// At this length 60 frames are one second of simulated time, which the frame counts below rely on.
constexpr float kFrame = 1.0f / 60.0f;

// Keeps the contacts the kit reports.
class RecordingPhysicsWorld : public CPPhysicsWorld
{
public:
    void OnCollision(const PhysicsKitCollisionInfo& collision) override
    {
        // The report is stored by value, so the tests can read it after the callback has returned.
        contacts.push_back(collision);
    }

    std::vector<PhysicsKitCollisionInfo> contacts;
};

// The host's part: a task list with the physics world in it, a level's terrain
// (a 40 x 40 square placed one unit up) and a box-shaped crate dropped from
// z = 4.
class PhysicsWorldFrames : public testing::Test
{
protected:
    PhysicsWorldFrames()
    {
        TestMesh ground;
        ground.Square(-20.0f, -20.0f, 20.0f, 20.0f, 0.0f);
        D3DXMATRIX raised;
        D3DXMatrixTranslation(&raised, 0.0f, 0.0f, 1.0f);
        // The terrain goes in before the level is created, because Create takes over what was
        // supplied since the previous one.
        BuildTerrain(world, ground, raised);
        CreateLevelWorld(world);
        crate.WithBox(1.0f, 1.0f, 1.0f, 5.0f);
        crate.object->SetPosition(2.0f, 3.0f, 4.0f);
        world.RegisterObject(crate.object.get());
        world.AddObject(crate.object.get(), true, CPPhysicsWorld::kWorldMaterial);
        // AddObject alone leaves a rigid body at the origin; BuildBody moves it to the object's
        // position, so the position is set first.
        crate.data->BuildBody();
        runtime.TaskList().AddTask(&world);
    }

    static void RunFrames(int count)
    {
        for (int frame = 0; frame < count; ++frame)
            RunFrame(kFrame);
    }

    // Members end in reverse order: the crate while the world still exists, then the world, then
    // the runtime whose task list names it, and the saved setting comes back last.
    ScopedWeightDiv weightDiv{0};
    ScopedRuntime runtime;
    RecordingPhysicsWorld world;
    PhysicalObject crate{"crate"};
};
} // namespace

TEST_F(PhysicsWorldFrames, TheObjectFollowsItsBodyFrameByFrame)
{
    // In a sixth of a second the crate falls about 0.14 units, so it is still in the air and
    // moving when the poses are compared.
    RunFrames(10);
    const PhysicsKitVector3 body = crate.data->GetRigidBody()->GetPosition();
    EXPECT_LT(body.z, 4.0f);
    // A tolerance of zero demands exact equality: the object takes the body's position unrounded.
    ExpectNear(body, crate.object->GetPosition(), 0.0f);
    // Asked before GetWorldMatrix is called, so that call cannot be what brought the matrix up to
    // date.
    EXPECT_FALSE(crate.object->AreTransformsDirty()) << "the world matrix is up to date";
    const D3DXMATRIX& placed = crate.object->GetWorldMatrix();
    ExpectNear(body, D3DXVECTOR3(placed._41, placed._42, placed._43), 0.0f);
}

// The pose the simulation gave a registered object's body stays the body's
// own: the spinning body turns to the bit as the same body of an object the
// world does not move, and the object shows that pose.
TEST_F(PhysicsWorldFrames, TheFollowedPoseIsNeverWrittenBackIntoTheBody)
{
    PhysicalObject twin("twin");
    twin.WithBox(1.0f, 1.0f, 1.0f, 5.0f);
    twin.object->SetPosition(-6.0f, -7.0f, 4.0f);
    // The twin is added but not registered: its body is simulated like the crate's, but its object
    // is left where it is.
    world.AddObject(twin.object.get(), true, CPPhysicsWorld::kWorldMaterial);
    twin.data->BuildBody();
    PhysicsKitRigidBody& followed = *crate.data->GetRigidBody();
    PhysicsKitRigidBody& alone = *twin.data->GetRigidBody();
    for (PhysicsKitRigidBody* body : {&followed, &alone})
        body->SetAngularMomentum({0.3f, 0.7f, 1.1f});
    // Twenty frames of free flight, well before either box reaches the ground.
    RunFrames(20);
    const PhysicsKitQuaternion turned = followed.GetRotation();
    const PhysicsKitQuaternion expected = alone.GetRotation();
    // Without this check the comparisons below would also pass for two bodies that never turned.
    EXPECT_NE(turned.w, 1.0f);
    EXPECT_EQ(turned.x, expected.x);
    EXPECT_EQ(turned.y, expected.y);
    EXPECT_EQ(turned.z, expected.z);
    EXPECT_EQ(turned.w, expected.w);
    const PhysicsKitVector3 spin = followed.GetAngularVelocity();
    const PhysicsKitVector3 expectedSpin = alone.GetAngularVelocity();
    EXPECT_EQ(spin.x, expectedSpin.x);
    EXPECT_EQ(spin.y, expectedSpin.y);
    EXPECT_EQ(spin.z, expectedSpin.z);
    const D3DXQUATERNION shown = crate.object->GetRotation();
    EXPECT_EQ(shown, D3DXQUATERNION(turned.x, turned.y, turned.z, turned.w));
    ExpectNear(followed.GetPosition(), crate.object->GetPosition(), 0.0f);
    EXPECT_EQ(twin.object->GetPosition(), D3DXVECTOR3(-6.0f, -7.0f, 4.0f));
}

TEST_F(PhysicsWorldFrames, ABoxFallsOntoTheTerrainAndRestsThere)
{
    // The fall of two units takes about 0.64 seconds, so three seconds leave time to settle. The
    // resting height is the terrain's 1 plus half the box's 1, giving 1.5.
    RunFrames(180);
    ExpectNear(crate.object->GetPosition(), D3DXVECTOR3(2.0f, 3.0f, 1.5f), 0.03f);
    ExpectNear(crate.data->GetRigidBody()->GetVelocity(), D3DXVECTOR3(), 0.05f);
    EXPECT_GT(crate.data->GetTerrainCandidates().count, 0);
    ASSERT_FALSE(world.contacts.empty());
    const PhysicsKitCollisionInfo& contact = world.contacts.back();
    EXPECT_EQ(contact.bodyA, crate.data->GetRigidBody());
    // Terrain is not a body, so the second side of the contact is null.
    EXPECT_EQ(contact.bodyB, nullptr);
    EXPECT_EQ(contact.bodyA->GetUserData(), crate.object.get());
    EXPECT_EQ(contact.materialIdA, CPPhysicsWorld::kWorldMaterial);
    EXPECT_NEAR(contact.worldContactPointA.z, 1.0f, 0.05f);
}

TEST_F(PhysicsWorldFrames, FramesWithoutAValidTimeMoveNothingAndAreLoggedOnce)
{
    GetLog().ClearReports();
    const float infinity = std::numeric_limits<float>::infinity();
    // NaN comes first and is the one whose text is logged; infinity and the negative time are
    // skipped without another report.
    for (const float invalid : {std::numeric_limits<float>::quiet_NaN(), infinity, -kFrame})
        RunFrame(invalid);
    ExpectNear(crate.data->GetRigidBody()->GetPosition(), D3DXVECTOR3(2.0f, 3.0f, 4.0f), 0.0f);
    ASSERT_EQ(GetLog().Reports().size(), 1u);
    EXPECT_EQ(GetLog().Reports()[0].text,
              "Physics: frame time nan skipped; it is not a finite time of zero or more\n");

    // A valid time moves the crate again, so the skipped frames have not stopped the simulation
    // for good.
    RunFrame(kFrame);
    EXPECT_LT(crate.object->GetPosition().z, 4.0f);
    EXPECT_EQ(GetLog().Reports().size(), 1u);
}

TEST_F(PhysicsWorldFrames, AnUnregisteredObjectNoLongerMovesWithTheSimulation)
{
    RunFrames(5);
    // Unregistering also halts the body, which is why body and object still agree exactly five
    // frames later.
    world.UnregisterObject(crate.object.get());
    const D3DXVECTOR3 stopped = crate.object->GetPosition();
    RunFrames(5);
    EXPECT_EQ(crate.object->GetPosition(), stopped);
    ExpectNear(crate.data->GetRigidBody()->GetPosition(), stopped, 0.0f);
}

TEST_F(PhysicsWorldFrames, ARegisteredObjectThatEndsLeavesTheSet)
{
    PhysicalObject barrel("barrel");
    barrel.WithBox(1.0f, 1.0f, 1.0f, 5.0f);
    barrel.object->SetPosition(-5.0f, 0.0f, 4.0f);
    world.RegisterObject(barrel.object.get());
    world.AddObject(barrel.object.get(), true, CPPhysicsWorld::kWorldMaterial);
    barrel.data->BuildBody();
    RunFrame(kFrame);
    // The object ends without being unregistered, while its data and body stay. The destructor of
    // PhysicalObject copes with the null left here.
    barrel.object.reset();
    RunFrames(60);
    EXPECT_EQ(world.GetRegisteredObjects(), std::vector<CPGameObject*>{crate.object.get()});
    // Its body, whose object ended, finds no terrain and falls through.
    EXPECT_LT(barrel.data->GetRigidBody()->GetPosition().z, 0.0f);
    EXPECT_NEAR(crate.object->GetPosition().z, 1.5f, 0.03f);
}

TEST_F(PhysicsWorldFrames, ANewLevelStartsWithoutTheOldBodies)
{
    RunFrames(5);
    TestMesh ground;
    ground.Square(-20.0f, -20.0f, 20.0f, 20.0f, -3.0f);
    BuildTerrain(world, ground);
    // Create drops the bodies and registrations of the old level, so the crate must be registered,
    // added and built again before it moves.
    CreateLevelWorld(world);
    EXPECT_FALSE(crate.data->HasBody());
    const D3DXVECTOR3 kept = crate.object->GetPosition();
    RunFrames(5);
    EXPECT_EQ(crate.object->GetPosition(), kept);

    world.RegisterObject(crate.object.get());
    world.AddObject(crate.object.get(), true, CPPhysicsWorld::kWorldMaterial);
    crate.data->BuildBody();
    EXPECT_NE(crate.data->GetRigidBody(), nullptr);
    // Four seconds cover the fall of about 6.5 units to the new ground at -3, where the centre
    // rests half a box higher, at -2.5.
    RunFrames(240);
    EXPECT_NEAR(crate.object->GetPosition().z, -2.5f, 0.03f);
}
