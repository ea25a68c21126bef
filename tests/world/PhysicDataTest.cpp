/*
 * Checks how CPPhysicData stores an object's shape and masses and how it drives the kit body made
 * from them. The order of use runs through the tests: sizes are stored first,
 * CPPhysicsWorld::AddObject then makes the body, and BuildBody gives it mass, inertia, pose and,
 * if wanted, a hold controller. A negative mass leads to an animated body, which BuildBody leaves
 * alone. Further tests cover copying, removal and what remains when the data or its owner ends
 * first.
 */
#include "platform/physics/PhysicsKitInertia.h"

#include "tests/world/PhysicsTestObjects.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <new>

namespace
{
struct MassScaleCase
{
    std::int32_t weightDiv;
    float givenMass;
    // The given mass over the divisor, with 0 counting as 1: 300 / 100 = 3 and -1 / 4 = -0.25. The
    // sign has to survive, because a negative mass is what gives an object an animated body
    // instead of a rigid one.
    float storedMass;
};

class PhysicDataMassScale : public testing::TestWithParam<MassScaleCase>
{
};

// A world with a simulator, for the operations that need a kit body.
class PhysicDataWithWorld : public testing::Test
{
protected:
    PhysicDataWithWorld() { CreateLevelWorld(world); }

    // A rigid body for the crate at (1, 2, 3), not yet built.
    PhysicsKitRigidBody& AddCrate()
    {
        // The test must have called SetBox with a mass that is not negative before this. With a
        // negative one the world makes an animated body, GetRigidBody returns null and there is
        // nothing to refer to.
        crate.object->SetPosition(1.0f, 2.0f, 3.0f);
        world.AddObject(crate.object.get(), true, CPPhysicsWorld::kWorldMaterial);
        return *crate.data->GetRigidBody();
    }

    // Members end in reverse order: the crate goes while the world that holds its body still
    // exists, and the old divisor comes back last.
    ScopedWeightDiv weightDiv{1};
    CPPhysicsWorld world;
    PhysicalObject crate{"crate"};
};
} // namespace

TEST_P(PhysicDataMassScale, EveryMassIsDividedByTheMassScale)
{
    const MassScaleCase& c = GetParam();
    ScopedWeightDiv weightDiv(c.weightDiv);
    CPPhysicData data;
    data.SetBox(1.0f, 2.0f, 3.0f, c.givenMass);
    data.AddBoxGeometry(D3DXVECTOR3(), kNoRotation, 1.0f, 1.0f, 1.0f, c.givenMass);
    data.AddCylinderGeometry(D3DXVECTOR3(), kNoRotation, 1.0f, 2.0f, c.givenMass);
    EXPECT_FLOAT_EQ(data.GetShape().mass, c.storedMass);
    ASSERT_EQ(data.GetGeometries().size(), 2u);
    EXPECT_FLOAT_EQ(data.GetGeometries()[0].mass, c.storedMass);
    EXPECT_FLOAT_EQ(data.GetGeometries()[1].mass, c.storedMass);
}

// A divisor of 0 (the setting's default) counts as 1, so no mass becomes
// infinite; a configured divisor is used as it is.
INSTANTIATE_TEST_SUITE_P(WeightDiv, PhysicDataMassScale,
                         testing::Values(MassScaleCase{100, 300.0f, 3.0f},
                                         MassScaleCase{0, 300.0f, 300.0f},
                                         MassScaleCase{1, 300.0f, 300.0f},
                                         MassScaleCase{4, -1.0f, -0.25f},
                                         MassScaleCase{0, -1.0f, -1.0f}));

TEST(PhysicData, MassScaleIsTheWeightDivisorWithZeroCountingAsOne)
{
    {
        // The inner block ends this override before the next one starts, so the two do not
        // overlap.
        ScopedWeightDiv weightDiv(0);
        EXPECT_EQ(CPPhysicData::GetMassScale(), 1.0f);
    }
    ScopedWeightDiv weightDiv(250);
    EXPECT_EQ(CPPhysicData::GetMassScale(), 250.0f);
}

TEST(PhysicData, NewDataHasNoBodyFlagsOrCandidates)
{
    CPGameObject owner("owner");
    CPPhysicData data(&owner);
    EXPECT_EQ(data.GetOwner(), &owner);
    EXPECT_FALSE(data.HasBody());
    EXPECT_EQ(data.GetController(), nullptr);
    EXPECT_FALSE(data.IsActive());
    EXPECT_FALSE(data.IsParticle());
    EXPECT_FALSE(data.IsHolding());
    EXPECT_FALSE(data.IsControllerWanted());
    EXPECT_TRUE(data.GetGeometries().empty());
    EXPECT_EQ(data.GetTerrainCandidates().count, 0);
    EXPECT_EQ(data.GetTypeName(), "CPPhysicData");
    EXPECT_EQ(data.GetInstanceSize(), sizeof(CPPhysicData));
}

TEST(PhysicData, SetBoxTakesTheSizesInFileOrder)
{
    ScopedWeightDiv weightDiv(1);
    CPPhysicData data;
    // The first two arguments are crosswise to the fields: 2 goes to size2 and 3 to size1.
    // AddBoxGeometry takes size1 first, so the same box is written with these two swapped there.
    data.SetBox(2.0f, 3.0f, 4.0f, 5.0f);
    const CPPhysicGeometry& shape = data.GetShape();
    EXPECT_EQ(shape.kind, CPPhysicGeometry::kBox);
    EXPECT_EQ(shape.kitGeometry, nullptr);
    EXPECT_EQ(shape.size2, 2.0f);
    EXPECT_EQ(shape.size1, 3.0f);
    EXPECT_EQ(shape.size3, 4.0f);
    EXPECT_EQ(shape.mass, 5.0f);
}

TEST(PhysicData, GeometryRecordsKeepTheirPoseSizesAndOrder)
{
    ScopedWeightDiv weightDiv(1);
    CPPhysicData data;
    const D3DXQUATERNION turned(0.0f, 0.0f, 0.6f, 0.8f);
    data.AddBoxGeometry(D3DXVECTOR3(1.0f, 2.0f, 3.0f), turned, 4.0f, 5.0f, 6.0f, 7.0f);
    data.AddCylinderGeometry(D3DXVECTOR3(-1.0f, 0.0f, 0.5f), kNoRotation, 0.8f, 0.3f, 2.0f);
    ASSERT_EQ(data.GetGeometries().size(), 2u);
    const CPPhysicGeometry& box = data.GetGeometries()[0];
    EXPECT_EQ(box.kind, CPPhysicGeometry::kBox);
    EXPECT_EQ(box.kitGeometry, nullptr);
    EXPECT_EQ(box.position, D3DXVECTOR3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(box.rotation, turned);
    EXPECT_EQ(box.size1, 4.0f);
    EXPECT_EQ(box.size2, 5.0f);
    EXPECT_EQ(box.size3, 6.0f);
    const CPPhysicGeometry& cylinder = data.GetGeometries()[1];
    EXPECT_EQ(cylinder.kind, CPPhysicGeometry::kCylinder);
    EXPECT_EQ(cylinder.position, D3DXVECTOR3(-1.0f, 0.0f, 0.5f));
    // The call gave 0.8, 0.3 and 2. The diameter has a field of its own, 0.3 becomes size2 and 2
    // the mass, while the 5 in size1 and size3 comes from none of the arguments.
    EXPECT_EQ(cylinder.size1, 5.0f);
    EXPECT_EQ(cylinder.size2, 0.3f);
    EXPECT_EQ(cylinder.size3, 5.0f);
    EXPECT_EQ(cylinder.diameter, 0.8f);
    EXPECT_EQ(cylinder.mass, 2.0f);
}

TEST(PhysicData, WithoutABodyMovesRemovalAndBuildingDoNothing)
{
    CPPhysicsWorld world;
    CreateLevelWorld(world);
    CPGameObject owner("owner");
    CPPhysicData data(&owner);
    data.SetBox(1.0f, 1.0f, 1.0f, 1.0f);
    // A controller is asked for, but the owner was never given to the world, so there is no body
    // to attach it to. Removal must not park anything either, and so the parking depth stays at
    // its first value.
    data.SetControllerWanted(true);
    data.SetPosition(1.0f, 2.0f, 3.0f);
    data.SetRotation(0.0f, 0.0f, 0.0f, 1.0f);
    data.BuildBody();
    data.Remove();
    EXPECT_FALSE(data.HasBody());
    EXPECT_EQ(data.GetController(), nullptr);
    EXPECT_EQ(world.GetParkingDepth(), CPPhysicsWorld::kFirstParkingDepth);
    EXPECT_TRUE(world.GetParkedBodies().empty());
}

TEST(PhysicData, CopyTakesTheShapeAndGeometriesOnly)
{
    ScopedWeightDiv weightDiv(1);
    CPPhysicsWorld world;
    CreateLevelWorld(world);
    PhysicalObject source("source");
    source.WithBox(1.0f, 2.0f, 3.0f, 4.0f);
    source.data->AddCylinderGeometry(D3DXVECTOR3(0.0f, 1.0f, 0.0f), kNoRotation, 0.5f, 0.2f, 1.0f);
    source.data->SetParticle(true);
    source.data->SetControllerWanted(true);
    source.data->SetHolding(true);
    // The source is added to the world first so that it has a body. The copy has to start without
    // a body, kit geometry or flags, like data that was never added.
    world.AddObject(source.object.get(), true, CPPhysicsWorld::kCarMaterial);
    ASSERT_TRUE(source.data->HasBody());

    CPGameObject newOwner("copy");
    // The unique_ptr takes over the copy and deletes it. Declared after the new owner, it ends
    // before that owner does.
    std::unique_ptr<CPPhysicData> copy(source.data->CopyFor(&newOwner).Get());
    EXPECT_EQ(copy->GetOwner(), &newOwner);
    EXPECT_EQ(copy->GetShape().size1, 1.0f);
    EXPECT_EQ(copy->GetShape().size2, 3.0f);
    EXPECT_EQ(copy->GetShape().size3, 2.0f);
    EXPECT_EQ(copy->GetShape().mass, 4.0f);
    ASSERT_EQ(copy->GetGeometries().size(), 2u);
    EXPECT_EQ(copy->GetGeometries()[1].kind, CPPhysicGeometry::kCylinder);
    for (const CPPhysicGeometry& record : copy->GetGeometries())
        EXPECT_EQ(record.kitGeometry, nullptr);
    EXPECT_FALSE(copy->HasBody());
    EXPECT_FALSE(copy->IsParticle());
    EXPECT_FALSE(copy->IsControllerWanted());
    EXPECT_FALSE(copy->IsHolding());
    EXPECT_FALSE(copy->IsActive());
}

TEST_F(PhysicDataWithWorld, BuildBodyGivesTheBoxInertiaMassAndOwnersPose)
{
    crate.data->SetBox(2.0f, 1.0f, 3.0f, 12.0f);
    crate.data->AddBoxGeometry(D3DXVECTOR3(), kNoRotation, 1.0f, 2.0f, 3.0f, 12.0f);
    PhysicsKitRigidBody& body = AddCrate();
    crate.object->SetPosition(4.0f, 5.0f, 6.0f);
    crate.object->SetRotation(0.0f, 0.0f, 1.2f, 1.6f); // length 2
    // Moves the body away from its owner, so the pose checked below can only come from BuildBody
    // reading the owner.
    body.SetPosition({0.0f, 0.0f, 0.0f});
    crate.data->BuildBody();
    // Box of width (size 1) 1, height (size 3) 3 and depth (size 2) 2, mass 12:
    // Ixx = 12 (9 + 4) / 12, Iyy = 12 (1 + 4) / 12, Izz = 12 (1 + 9) / 12.
    ExpectNear(body.GetInertiaTensor(), D3DXVECTOR3(13.0f, 5.0f, 10.0f), 1e-4f);
    EXPECT_FLOAT_EQ(body.GetMass(), 12.0f);
    ExpectNear(body.GetPosition(), D3DXVECTOR3(4.0f, 5.0f, 6.0f), 1e-5f);
    const PhysicsKitQuaternion rotation = body.GetRotation();
    // The owner's quaternion has length 2 and is brought to length 1 on the way to the body: 1.2 /
    // 2 = 0.6 and 1.6 / 2 = 0.8.
    EXPECT_NEAR(rotation.z, 0.6f, 1e-5f);
    EXPECT_NEAR(rotation.w, 0.8f, 1e-5f);
}

TEST(PhysicData, BuildBodyMassesFollowTheWeightDivisor)
{
    struct Case
    {
        std::int32_t weightDiv;
        float mass;
        D3DXVECTOR3 inertia;
    };
    // The box of the previous test with mass 12 / divisor.
    const Case cases[] = {{0, 12.0f, {13.0f, 5.0f, 10.0f}},
                          {1, 12.0f, {13.0f, 5.0f, 10.0f}},
                          {4, 3.0f, {3.25f, 1.25f, 2.5f}}};
    for (const Case& c : cases)
    {
        // Must be set before SetBox, which divides the mass as it stores it. With 4 the mass is 12
        // / 4 = 3, and the first inertia value is 3 x (9 + 4) / 12 = 3.25.
        ScopedWeightDiv weightDiv(c.weightDiv);
        CPPhysicsWorld world;
        CreateLevelWorld(world);
        PhysicalObject crate("crate");
        crate.data->SetBox(2.0f, 1.0f, 3.0f, 12.0f);
        world.AddObject(crate.object.get(), true, CPPhysicsWorld::kWorldMaterial);
        crate.data->BuildBody();
        const PhysicsKitRigidBody& body = *crate.data->GetRigidBody();
        EXPECT_TRUE(std::isfinite(body.GetMass())) << c.weightDiv;
        EXPECT_FLOAT_EQ(body.GetMass(), c.mass) << c.weightDiv;
        ExpectNear(body.GetInertiaTensor(), c.inertia, 1e-4f);
    }
}

TEST_F(PhysicDataWithWorld, BuildBodyWithMassZeroLeavesTheInertia)
{
    crate.data->SetBox(2.0f, 1.0f, 3.0f, 0.0f);
    PhysicsKitRigidBody& body = AddCrate();
    // Values the box formula would not give, so they show whether BuildBody wrote to the tensor. A
    // mass of 0 would make the inertia 0 about every axis, so the old tensor has to stay.
    body.SetInertiaTensor({7.0f, 8.0f, 9.0f});
    crate.data->BuildBody();
    EXPECT_EQ(body.GetMass(), 0.0f);
    ExpectNear(body.GetInertiaTensor(), D3DXVECTOR3(7.0f, 8.0f, 9.0f), 0.0f);
}

TEST_F(PhysicDataWithWorld, BuildBodyLeavesAnAnimatedBodyAlone)
{
    crate.data->SetBox(1.0f, 1.0f, 1.0f, -1.0f);
    crate.data->SetControllerWanted(true);
    world.AddObject(crate.object.get(), true, CPPhysicsWorld::kWorldMaterial);
    ASSERT_NE(crate.data->GetAnimatedBody(), nullptr);
    // A place that differs from the owner's. If BuildBody treated this body like a rigid one, it
    // would move it back to the owner, and the controller asked for above would be made.
    crate.data->GetAnimatedBody()->SetPosition({9.0f, 9.0f, 9.0f});
    crate.data->BuildBody();
    ExpectNear(crate.data->GetAnimatedBody()->GetPosition(), D3DXVECTOR3(9.0f, 9.0f, 9.0f), 0.0f);
    EXPECT_EQ(crate.data->GetController(), nullptr);
}

TEST_F(PhysicDataWithWorld, TheHoldControllerIsRegisteredOnceWhenWanted)
{
    crate.data->SetBox(1.0f, 1.0f, 1.0f, 1.0f);
    AddCrate();
    crate.data->BuildBody();
    EXPECT_EQ(crate.data->GetController(), nullptr);
    crate.data->SetControllerWanted(true);
    crate.data->BuildBody();
    PhysicsKitController* controller = crate.data->GetController();
    ASSERT_NE(controller, nullptr);
    // BuildBody may run again on the same body. The second run has to keep the first controller,
    // as another one would put the held velocities back twice in each step.
    crate.data->BuildBody();
    EXPECT_EQ(crate.data->GetController(), controller);
}

TEST_F(PhysicDataWithWorld, HoldingPutsTheHeldVelocitiesBackEveryStep)
{
    struct Case
    {
        bool hold;
        float velocityX;
        float velocityZ;
    };
    // Held: every step starts again from (1, 0, 0), so gravity adds one step's
    // worth only; free: the body keeps falling.
    const float kStep = PhysicsKitSimulator::kStepTime;
    const Case cases[] = {{true, 1.0f, -9.8f * kStep}, {false, 0.0f, -9.8f}};
    for (const Case& c : cases)
    {
        CreateLevelWorld(world);
        crate.data->SetBox(1.0f, 1.0f, 1.0f, 1.0f);
        PhysicsKitRigidBody& body = AddCrate();
        crate.data->SetControllerWanted(true);
        // The first vector is the angular velocity and the second the linear one. Both cases store
        // them, but the free crate ends with x = 0, so stored values have no effect until holding
        // is on. Sixty steps make one second, hence its fall speed of 9.8.
        crate.data->SetHeldVelocities(D3DXVECTOR3(), D3DXVECTOR3(1.0f, 0.0f, 0.0f));
        crate.data->SetHolding(c.hold);
        crate.data->BuildBody();
        for (int step = 0; step < 60; ++step)
            world.GetSimulator()->Advance(kStep);
        EXPECT_NEAR(body.GetVelocity().x, c.velocityX, 1e-3f) << c.hold;
        EXPECT_NEAR(body.GetVelocity().z, c.velocityZ, 1e-3f) << c.hold;
    }
}

TEST_F(PhysicDataWithWorld, MovesGoToTheAnimatedBodyWhenThereIsOne)
{
    crate.data->SetBox(1.0f, 1.0f, 1.0f, -1.0f);
    world.AddObject(crate.object.get(), true, CPPhysicsWorld::kWorldMaterial);
    PhysicsKitAnimatedBody& animated = *crate.data->GetAnimatedBody();
    crate.data->SetPosition(4.0f, 5.0f, 6.0f);
    crate.data->SetRotation(0.0f, 0.0f, 0.6f, 0.8f);
    ExpectNear(animated.GetPosition(), D3DXVECTOR3(4.0f, 5.0f, 6.0f), 1e-6f);
    EXPECT_NEAR(animated.GetRotation().z, 0.6f, 1e-6f);
    EXPECT_EQ(crate.data->GetRigidBody(), nullptr);
}

TEST_F(PhysicDataWithWorld, MovesGoToTheRigidBodyOtherwise)
{
    crate.data->SetBox(1.0f, 1.0f, 1.0f, 1.0f);
    PhysicsKitRigidBody& body = AddCrate();
    crate.data->SetPosition(-4.0f, 5.0f, 0.5f);
    crate.data->SetRotation(0.0f, 0.6f, 0.0f, 0.8f);
    ExpectNear(body.GetPosition(), D3DXVECTOR3(-4.0f, 5.0f, 0.5f), 1e-6f);
    EXPECT_NEAR(body.GetRotation().y, 0.6f, 1e-6f);
    // The move goes to the kit body alone; the owner stays where AddCrate put it.
    EXPECT_EQ(crate.object->GetPosition(), D3DXVECTOR3(1.0f, 2.0f, 3.0f));
}

TEST_F(PhysicDataWithWorld, RemoveParksTheBodyThroughTheWorldThatMadeIt)
{
    crate.data->SetBox(1.0f, 1.0f, 1.0f, 1.0f);
    PhysicsKitRigidBody& body = AddCrate();
    crate.data->Remove();
    EXPECT_FALSE(crate.data->HasBody());
    ASSERT_EQ(world.GetParkedBodies().size(), 1u);
    EXPECT_EQ(world.GetParkedBodies()[0], &body);
    EXPECT_FALSE(body.IsActive());
    // Each parked body gets a depth of its own: after one, the next place lies 500 lower, so two
    // parked bodies do not end up inside each other.
    EXPECT_EQ(world.GetParkingDepth(), CPPhysicsWorld::kFirstParkingDepth - 500.0f);
}

TEST_F(PhysicDataWithWorld, DataThatEndsTakesItsBodyOutOfTheSimulation)
{
    auto data = std::make_unique<CPPhysicData>(crate.object.get());
    data->SetBox(1.0f, 1.0f, 1.0f, 1.0f);
    data->SetControllerWanted(true);
    data->SetHolding(true);
    crate.object->SetPhysicData(data.get());
    world.AddObject(crate.object.get(), true, CPPhysicsWorld::kWorldMaterial);
    data->BuildBody();
    PhysicsKitRigidBody& body = *data->GetRigidBody();
    // The crate's own data goes back on the object first, so the object is not left with a pointer
    // to the data that ends on the next line.
    crate.object->SetPhysicData(crate.data.get());
    data.reset();
    // The reference is still valid because the body is parked, not destroyed. Its user data has to
    // be null, or the kit would lead a later callback to data that no longer exists.
    EXPECT_FALSE(body.IsActive());
    EXPECT_EQ(body.GetUserData(), nullptr);
    EXPECT_EQ(world.GetBodyCount(), 0u);
    // Its controller would call into the ended data: the step must not run it.
    world.GetSimulator()->Advance(PhysicsKitSimulator::kStepTime);
}

TEST(PhysicData, AnObjectMadeWhereItsOwnerEndedIsNotItsOwner)
{
    alignas(std::max_align_t) unsigned char storage[kNewcomerStorageSize];
    for (const NewcomerCase& c : kNewcomers)
    {
        SCOPED_TRACE(c.newcomer);
        // Built in the local buffer so that the newcomer can later stand at the very same address.
        // The buffer is not heap memory, so both objects are ended by calling their destructors
        // and not by delete.
        auto* owner = new (storage) CPGameObject("owner");
        CPPhysicData data(owner);
        ASSERT_EQ(data.GetOwner(), owner);
        owner->~CPGameObject();
        CPObject* newcomer = c.make(storage);

        // The stored address is in use again, so comparing addresses would take the newcomer for
        // the owner. The data has to notice that the object it was given has ended.
        EXPECT_EQ(data.GetOwner(), nullptr);
        newcomer->~CPObject();
    }
}
