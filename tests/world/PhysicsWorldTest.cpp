/*
 * Checks the physics world call by call: starting a level, turning physics data into rigid or
 * animated bodies, parking removed bodies, registering objects, making cars and dropping
 * references to objects that have ended. Most tests use a fixture whose world already has a level;
 * AddObject makes a body from the object's data, and BuildBody then completes a rigid one. Without
 * a frame loop here, a test that needs a simulation step sets g_FrameTime itself, calls Update and
 * sets the time back to zero. Several tests place a new object in the storage of a destroyed one,
 * to show that an equal address does not stand for the same object.
 */
#include "Render/PRenderObject.h"
#include "core/Globals.h"
#include "platform/physics/PhysicsKitGeometry.h"

#include "tests/world/PhysicsTestObjects.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>

namespace
{
// The smallest render object that can be handed to AddMesh; the tests compare only its address and
// draw nothing with it.
class FakeMesh : public CPRenderObject
{
public:
    FakeMesh() : CPRenderObject(nullptr) {}

    unsigned int GetInstanceSize() const override { return sizeof(FakeMesh); }
    std::string GetTypeName() const override { return "FakeMesh"; }
};

class PhysicsWorldTest : public testing::Test
{
protected:
    PhysicsWorldTest() { CreateLevelWorld(world); }

    // Adds the object's body with the world material and builds it.
    PhysicsKitRigidBody& AddBuilt(PhysicalObject& physical)
    {
        // Meant for data whose mass is not negative: a negative mass makes an animated body,
        // GetRigidBody is then null and there is nothing to return a reference to.
        world.AddObject(physical.object.get(), true, CPPhysicsWorld::kWorldMaterial);
        physical.data->BuildBody();
        return *physical.data->GetRigidBody();
    }

    // Declared before the world so that the setting holds when the world is made and until after
    // it has ended.
    ScopedWeightDiv weightDiv{1};
    CPPhysicsWorld world;
};
} // namespace

TEST(PhysicsWorld, IsATaskWithKey400AndNoSimulatorBeforeCreate)
{
    CPPhysicsWorld world;
    EXPECT_EQ(world.GetKey(), 400);
    EXPECT_EQ(world.GetTag(), 0);
    EXPECT_EQ(world.GetTypeName(), "CPPhysicsWorld");
    EXPECT_EQ(world.GetSimulator(), nullptr);
    EXPECT_EQ(world.GetParkingDepth(), -1000.0f);
    // Before Create there is no simulator to step, so Update must pass without one and must not
    // make one.
    world.Update();
    EXPECT_EQ(world.GetSimulator(), nullptr);
}

TEST(PhysicsWorld, CreateSetsUpTheSimulatorForALevel)
{
    const float savedFriction = g_Friction;
    const float savedRestitution = g_Restitution;
    g_Friction = 0.7f;
    g_Restitution = 0.25f;
    CPPhysicsWorld world;
    CreateLevelWorld(world);
    // Both settings are put back before anything is checked. The simulator still reporting 0.7 and
    // 0.25 shows that Create stored the values rather than reading the globals later.
    g_Friction = savedFriction;
    g_Restitution = savedRestitution;

    PhysicsKitSimulator& simulator = *world.GetSimulator();
    const PhysicsKitSizeInfo& sizes = simulator.GetSizeInfo();
    // These are the sizes for a level asked for with 500, 500 and 500. The limits of 500 rigid
    // bodies and 5000 geometries also set the loop bounds of the two tests in which the kit runs
    // out of room.
    EXPECT_EQ(sizes.rigidBodiesCount, 500);
    EXPECT_EQ(sizes.animatedBodiesCount, 1000);
    EXPECT_EQ(sizes.rigidParticleCount, 500);
    EXPECT_EQ(sizes.controllersCount, 50);
    EXPECT_EQ(sizes.overlappedPairsCount, 1500);
    EXPECT_EQ(sizes.geometriesCount, 5000);
    EXPECT_EQ(sizes.constraintsCount, 150);
    EXPECT_EQ(sizes.constraintSetsCount, 150);
    EXPECT_EQ(sizes.constraintBufferSize, 10);
    EXPECT_EQ(sizes.sensorsCount, 1000);
    EXPECT_EQ(sizes.terrainNodesStartCount, 200);
    EXPECT_EQ(sizes.terrainNodesGrowByCount, -1);
    EXPECT_EQ(simulator.GetGravity().z, -9.8f);
    for (std::int32_t material : {0, 1})
    {
        float friction = 0.0f;
        float restitution = 0.0f;
        ASSERT_TRUE(simulator.GetMaterial(material, friction, restitution));
        EXPECT_EQ(friction, 0.7f);
        EXPECT_EQ(restitution, 0.25f);
    }
    float friction = 0.0f;
    float restitution = 0.0f;
    // Create sets up materials 0 and 1 only, so index 2 answers with the table's default friction.
    simulator.GetMaterial(2, friction, restitution);
    EXPECT_EQ(friction, PhysicsKitMaterialTable::kDefaultFriction);
    const PhysicsKitCollisionTable& table = simulator.GetCollisionTable();
    // The response decides whether a contact is reported: both pairs with material 0 ask for the
    // callback, while material 1 against itself gets the impulse alone.
    EXPECT_EQ(table.Get(0, -1), PhysicsKitResponse::ImpulseAndCallback);
    EXPECT_EQ(table.Get(0, 0), PhysicsKitResponse::ImpulseAndCallback);
    EXPECT_EQ(table.Get(1, 1), PhysicsKitResponse::Impulse);
}

TEST_F(PhysicsWorldTest, NegativeMassMakesAnAnimatedBodyAtTheGivenPose)
{
    PhysicalObject gate("gate");
    // The last argument is the mass, and its sign picks the kind of body: below zero gives an
    // animated one.
    gate.data->SetBox(1.0f, 1.0f, 1.0f, -1.0f);
    gate.data->AddBoxGeometry(D3DXVECTOR3(), kNoRotation, 1.0f, 1.0f, 1.0f, -1.0f);
    // The rotation is not of unit length: (0, 0, 3, 4) has length 5, so the body is expected to
    // hold (0, 0, 0.6, 0.8). An animated body takes this pose at once, without BuildBody.
    world.AddBodyFromData(*gate.data, D3DXVECTOR3(1.0f, 2.0f, 3.0f),
                          D3DXQUATERNION(0.0f, 0.0f, 3.0f, 4.0f), true,
                          CPPhysicsWorld::kWorldMaterial);
    ASSERT_NE(gate.data->GetAnimatedBody(), nullptr);
    EXPECT_EQ(gate.data->GetRigidBody(), nullptr);
    const PhysicsKitAnimatedBody& body = *gate.data->GetAnimatedBody();
    ExpectNear(body.GetPosition(), D3DXVECTOR3(1.0f, 2.0f, 3.0f), 0.0f);
    EXPECT_NEAR(body.GetRotation().z, 0.6f, 1e-6f);
    EXPECT_NEAR(body.GetRotation().w, 0.8f, 1e-6f);
    EXPECT_EQ(body.GetGeometryCount(), 1);
    EXPECT_EQ(world.GetBodyCount(), 1u);
    // Only a rigid body's data takes the active flag.
    EXPECT_FALSE(gate.data->IsActive());
}

TEST_F(PhysicsWorldTest, MassZeroMakesARigidBodyLeftForBuildBody)
{
    PhysicalObject crate("crate");
    // Zero is not negative, so the body is rigid; this is the boundary between the two kinds.
    crate.data->SetBox(1.0f, 1.0f, 1.0f, 0.0f);
    world.AddBodyFromData(*crate.data, D3DXVECTOR3(1.0f, 2.0f, 3.0f), kNoRotation, true,
                          CPPhysicsWorld::kWorldMaterial);
    ASSERT_NE(crate.data->GetRigidBody(), nullptr);
    EXPECT_EQ(crate.data->GetAnimatedBody(), nullptr);
    EXPECT_FALSE(crate.data->GetRigidBody()->IsParticle());
    // The position (1, 2, 3) handed over above is not applied to a rigid body, which stays at the
    // origin until BuildBody.
    ExpectNear(crate.data->GetRigidBody()->GetPosition(), D3DXVECTOR3(), 0.0f);
    EXPECT_TRUE(crate.data->IsActive());
    crate.data->BuildBody();
    EXPECT_EQ(crate.data->GetRigidBody()->GetMass(), 0.0f);
}

TEST_F(PhysicsWorldTest, TheParticleFlagMakesARigidParticle)
{
    PhysicalObject pebble("pebble");
    pebble.data->SetBox(1.0f, 1.0f, 1.0f, 1.0f);
    // The flag is read when the body is made, so it has to be set before the data is added.
    pebble.data->SetParticle(true);
    world.AddBodyFromData(*pebble.data, D3DXVECTOR3(), kNoRotation, false,
                          CPPhysicsWorld::kWorldMaterial);
    ASSERT_NE(pebble.data->GetRigidBody(), nullptr);
    EXPECT_TRUE(pebble.data->GetRigidBody()->IsParticle());
    EXPECT_FALSE(pebble.data->IsActive());
}

TEST_F(PhysicsWorldTest, GeometryRecordsBecomeKitGeometries)
{
    PhysicalObject car("car");
    car.data->SetBox(1.0f, 1.0f, 1.0f, 1.0f);
    // Turned 90 degrees about z.
    const float half = std::sqrt(0.5f);
    // A turn by 90 degrees has sine and cosine of 45 degrees in z and w, both about 0.7071. The
    // three sizes differ so that a mixed-up axis shows.
    car.data->AddBoxGeometry(D3DXVECTOR3(1.0f, 2.0f, 3.0f), D3DXQUATERNION(0.0f, 0.0f, half, half),
                             2.0f, 3.0f, 4.0f, 1.0f);
    car.data->AddCylinderGeometry(D3DXVECTOR3(0.0f, -1.0f, 0.0f), kNoRotation, 0.6f, 0.3f, 1.0f);
    car.data->AddBoxGeometry(D3DXVECTOR3(5.0f, 5.0f, 5.0f), kNoRotation, 1.0f, 1.0f, 1.0f, 1.0f);
    // Overwrites the kind with one the world makes no shape for, to see what becomes of such a
    // record.
    car.data->GetGeometries()[2].kind = 2;
    world.AddObject(car.object.get(), true, CPPhysicsWorld::kCarMaterial);

    const std::vector<CPPhysicGeometry>& records = car.data->GetGeometries();
    for (const CPPhysicGeometry& record : records)
        ASSERT_NE(record.kitGeometry, nullptr);
    const PhysicsKitGeometry& box = *records[0].kitGeometry;
    EXPECT_EQ(box.GetKind(), PhysicsKitGeometryKind::Box);
    // The record's second and third sizes change places on the way to the kit: 2, 3, 4 becomes 2,
    // 4, 3.
    ExpectNear(box.GetSize(), D3DXVECTOR3(2.0f, 4.0f, 3.0f), 0.0f);
    EXPECT_EQ(box.GetMaterialIndex(), 1);
    ExpectNear(box.GetTransform().position, D3DXVECTOR3(1.0f, 2.0f, 3.0f), 0.0f);
    // The box's x axis (first column) now points along y.
    EXPECT_NEAR(box.GetTransform().rotation.m[0][0], 0.0f, 1e-6f);
    // With z and w both h, where h squared is 0.5, this entry is 2 * h * h = 1 and the one above
    // is 1 - 2 * h * h = 0. The transposed matrix would have the signs of this entry and the next
    // reversed.
    EXPECT_NEAR(box.GetTransform().rotation.m[1][0], 1.0f, 1e-6f);
    EXPECT_NEAR(box.GetTransform().rotation.m[0][1], -1.0f, 1e-6f);

    const PhysicsKitGeometry& cylinder = *records[1].kitGeometry;
    EXPECT_EQ(cylinder.GetKind(), PhysicsKitGeometryKind::Cylinder);
    // The cylinder's radial size 0.6 fills x and z, and 0.3 lies along y.
    ExpectNear(cylinder.GetSize(), D3DXVECTOR3(0.6f, 0.3f, 0.6f), 0.0f);
    EXPECT_EQ(cylinder.GetMaterialIndex(), 1);
    ExpectNear(cylinder.GetTransform().position, D3DXVECTOR3(0.0f, -1.0f, 0.0f), 0.0f);

    const PhysicsKitGeometry& shapeless = *records[2].kitGeometry;
    // An unknown kind still gets a kit geometry, but an empty one: neither the car material nor
    // the record's position of (5, 5, 5) reaches it.
    EXPECT_EQ(shapeless.GetKind(), PhysicsKitGeometryKind::None);
    EXPECT_EQ(shapeless.GetMaterialIndex(), 0);
    ExpectNear(shapeless.GetTransform().position, D3DXVECTOR3(), 0.0f);
    EXPECT_EQ(shapeless.GetTransform().rotation.m[0][0], 1.0f);
}

TEST_F(PhysicsWorldTest, AddObjectGivesTheBodyItsObject)
{
    PhysicalObject crate("crate");
    crate.data->SetBox(1.0f, 1.0f, 1.0f, 1.0f);
    PhysicalObject gate("gate");
    gate.data->SetBox(1.0f, 1.0f, 1.0f, -1.0f);
    // Set before AddObject, which passes the object's pose on; the animated body stands there
    // without a call to BuildBody.
    gate.object->SetPosition(7.0f, 8.0f, 9.0f);
    world.AddObject(crate.object.get(), true, CPPhysicsWorld::kCarMaterial);
    world.AddObject(gate.object.get(), false, CPPhysicsWorld::kWorldMaterial);
    EXPECT_EQ(crate.data->GetRigidBody()->GetUserData(), crate.object.get());
    EXPECT_EQ(gate.data->GetAnimatedBody()->GetUserData(), gate.object.get());
    ExpectNear(gate.data->GetAnimatedBody()->GetPosition(), D3DXVECTOR3(7.0f, 8.0f, 9.0f), 0.0f);
    EXPECT_TRUE(crate.data->IsActive());
    EXPECT_FALSE(gate.data->IsActive());
}

TEST_F(PhysicsWorldTest, AddObjectWithoutPhysicsDataDoesNothing)
{
    CPGameObject rock("rock");
    world.AddObject(&rock, true, CPPhysicsWorld::kWorldMaterial);
    // Neither a null object nor one without physics data is an error; both calls leave the body
    // count at zero.
    world.AddObject(nullptr, true, CPPhysicsWorld::kWorldMaterial);
    EXPECT_EQ(rock.GetPhysicData(), nullptr);
    EXPECT_EQ(world.GetBodyCount(), 0u);
}

TEST_F(PhysicsWorldTest, AddingAgainReplacesTheEarlierBody)
{
    PhysicalObject crate("crate");
    crate.data->SetBox(1.0f, 1.0f, 1.0f, 1.0f);
    PhysicsKitRigidBody& first = AddBuilt(crate);
    // Adding the crate again parks its first body instead of destroying it, so the reference to
    // the first stays usable below. Parked bodies do not count in GetBodyCount, which therefore
    // stays at one.
    PhysicsKitRigidBody& second = AddBuilt(crate);
    EXPECT_NE(&first, &second);
    EXPECT_FALSE(first.IsActive());
    ASSERT_EQ(world.GetParkedBodies().size(), 1u);
    EXPECT_EQ(world.GetParkedBodies()[0], &first);
    EXPECT_EQ(world.GetBodyCount(), 1u);
}

TEST_F(PhysicsWorldTest, RemovedBodiesAreParkedEach500Lower)
{
    const float d = world.GetParkingDepth();
    // PhysicalObject cannot be copied; the elements are constructed in place from these
    // temporaries.
    PhysicalObject crates[3] = {PhysicalObject("a"), PhysicalObject("b"), PhysicalObject("c")};
    std::vector<PhysicsKitBody*> bodies;
    for (PhysicalObject& crate : crates)
    {
        // The third crate gets a negative mass, so that an animated body is parked as well as two
        // rigid ones.
        crate.data->SetBox(1.0f, 1.0f, 1.0f, crate.object->GetName() == "c" ? -1.0f : 1.0f);
        world.AddObject(crate.object.get(), true, CPPhysicsWorld::kWorldMaterial);
        // The pointers are gathered now because RemoveBody clears the one in the data.
        bodies.push_back(crate.data->GetBody());
    }
    for (PhysicalObject& crate : crates)
        world.RemoveBody(*crate.data);
    // A body is parked at the current depth, and the depth is lowered afterwards. Starting at
    // -1000, the three land at -1000, -1500 and -2000, and the next would go to -2500.
    const float depths[3] = {d, d - 500.0f, d - 1000.0f};
    for (int i = 0; i < 3; ++i)
    {
        ExpectNear(bodies[i]->GetPosition(), D3DXVECTOR3(0.0f, 0.0f, depths[i]), 0.0f);
        EXPECT_FALSE(bodies[i]->IsActive());
        EXPECT_FALSE(crates[i].data->HasBody());
    }
    EXPECT_EQ(world.GetParkedBodies(), bodies);
    EXPECT_EQ(world.GetParkingDepth(), d - 1500.0f);
    EXPECT_EQ(world.GetBodyCount(), 0u);
}

TEST_F(PhysicsWorldTest, TheParkingDepthWrapsBackAfterPassingTheLowest)
{
    CPPhysicData empty;
    // Removing from data without a body still uses up a depth, which makes it a cheap way down:
    // 198 steps of 500 lead from -1000 to -100000.
    while (world.GetParkingDepth() > CPPhysicsWorld::kLowestParkingDepth)
        world.RemoveBody(empty);
    EXPECT_EQ(world.GetParkingDepth(), -100000.0f);
    PhysicalObject first("first");
    first.data->SetBox(1.0f, 1.0f, 1.0f, 1.0f);
    PhysicsKitRigidBody& firstBody = AddBuilt(first);
    PhysicalObject second("second");
    second.data->SetBox(1.0f, 1.0f, 1.0f, 1.0f);
    PhysicsKitRigidBody& secondBody = AddBuilt(second);
    // The first body still gets the lowest depth; only after it is parked does the depth return to
    // -1000, where the second body goes.
    world.RemoveBody(*first.data);
    EXPECT_EQ(world.GetParkingDepth(), -1000.0f);
    world.RemoveBody(*second.data);
    EXPECT_EQ(firstBody.GetPosition().z, -100000.0f);
    EXPECT_EQ(secondBody.GetPosition().z, -1000.0f);
}

TEST_F(PhysicsWorldTest, RemovingFromDataWithoutABodyOnlyLowersTheDepth)
{
    PhysicalObject crate("crate");
    crate.data->SetBox(1.0f, 1.0f, 1.0f, 1.0f);
    // A live body in the same world, there to show that removing from other data leaves it active
    // and counted.
    AddBuilt(crate);
    CPPhysicData empty;
    world.RemoveBody(empty);
    EXPECT_EQ(world.GetParkingDepth(), -1500.0f);
    EXPECT_TRUE(world.GetParkedBodies().empty());
    EXPECT_EQ(world.GetBodyCount(), 1u);
    EXPECT_TRUE(crate.data->GetRigidBody()->IsActive());
}

TEST_F(PhysicsWorldTest, RegisteringEntersAnObjectOnceAndActivatesItsData)
{
    PhysicalObject crate("crate");
    CPGameObject rock("rock");
    world.RegisterObject(crate.object.get());
    world.RegisterObject(crate.object.get());
    // An object without physics data is not entered, just as null is not, and the crate's second
    // registration adds no second entry.
    world.RegisterObject(&rock);
    world.RegisterObject(nullptr);
    EXPECT_EQ(world.GetRegisteredObjects(), std::vector<CPGameObject*>{crate.object.get()});
    EXPECT_TRUE(crate.data->IsActive());
}

TEST_F(PhysicsWorldTest, UnregisteringTakesTheObjectAndItsBodyOut)
{
    PhysicalObject crate("crate");
    crate.data->SetBox(1.0f, 1.0f, 1.0f, 1.0f);
    world.RegisterObject(crate.object.get());
    PhysicsKitRigidBody& body = AddBuilt(crate);
    // One call undoes both parts: the object leaves the set, and its data and body are switched
    // off.
    world.UnregisterObject(crate.object.get());
    EXPECT_FALSE(world.IsRegistered(crate.object.get()));
    EXPECT_FALSE(crate.data->IsActive());
    EXPECT_FALSE(body.IsActive());
}

TEST_F(PhysicsWorldTest, UnregisteringAnObjectNeverRegisteredStillDeactivatesIt)
{
    PhysicalObject crate("crate");
    crate.data->SetBox(1.0f, 1.0f, 1.0f, 1.0f);
    PhysicsKitRigidBody& body = AddBuilt(crate);
    PhysicalObject gate("gate");
    gate.data->SetBox(1.0f, 1.0f, 1.0f, -1.0f);
    world.AddObject(gate.object.get(), true, CPPhysicsWorld::kWorldMaterial);
    ASSERT_TRUE(crate.data->IsActive());
    world.UnregisterObject(crate.object.get());
    // The gate's data never took the active flag, so the state of its animated body is what shows
    // that the call had an effect.
    world.UnregisterObject(gate.object.get());
    EXPECT_FALSE(crate.data->IsActive());
    EXPECT_FALSE(body.IsActive());
    EXPECT_FALSE(gate.data->IsActive());
    EXPECT_FALSE(gate.data->GetAnimatedBody()->IsActive());
    EXPECT_TRUE(world.GetRegisteredObjects().empty());
}

TEST_F(PhysicsWorldTest, CreateCarBuildsAModelInTheCarSlot)
{
    PhysicalObject jeep("jeep");
    jeep.WithBox(2.0f, 4.0f, 1.0f, 8.0f);
    jeep.object->SetPosition(3.0f, 4.0f, 5.0f);
    world.AddObject(jeep.object.get(), true, CPPhysicsWorld::kCarMaterial);
    // No BuildBody is called here. CreateCar leaves the body with its mass of 8 and at the
    // object's position, and it needs the body that AddObject made.
    world.CreateCar(jeep.object.get(), true);
    // Declared after jeep, so this reference lets go before jeep's destructor takes the car out of
    // its slot and deletes it.
    const CPRefPtrT<CPCar> car = jeep.object->GetCar();
    ASSERT_TRUE(car.IsSet());
    EXPECT_EQ(car->GetOwner(), jeep.object.get());
    EXPECT_TRUE(car->HasSounds());
    EXPECT_EQ(car->GetTypeName(), "CPCar");
    EXPECT_EQ(jeep.data->GetRigidBody()->GetMass(), 8.0f);
    ExpectNear(jeep.data->GetRigidBody()->GetPosition(), D3DXVECTOR3(3.0f, 4.0f, 5.0f), 0.0f);
}

TEST_F(PhysicsWorldTest, DriveCarHandsTheInputsToTheCar)
{
    PhysicalObject jeep("jeep");
    jeep.WithBox(2.0f, 4.0f, 1.0f, 8.0f);
    world.AddObject(jeep.object.get(), true, CPPhysicsWorld::kCarMaterial);
    world.CreateCar(jeep.object.get(), false);
    // The first number is the throttle and the second the steering; they differ in sign and size
    // so that a swap would show.
    world.DriveCar(jeep.object.get(), -0.5f, 0.25f);
    EXPECT_FALSE(jeep.object->GetCar()->HasSounds());
    EXPECT_EQ(jeep.object->GetCar()->GetThrottle(), -0.5f);
    EXPECT_EQ(jeep.object->GetCar()->GetSteering(), 0.25f);
    CPGameObject walker("walker");
    // Driving an object without a car must not make one, and null is ignored.
    world.DriveCar(&walker, 1.0f, 1.0f);
    world.DriveCar(nullptr, 1.0f, 1.0f);
    EXPECT_FALSE(walker.GetCar().IsSet());
}

TEST_F(PhysicsWorldTest, CreateEndsThePreviousLevelsSimulation)
{
    PhysicalObject crate("crate");
    crate.data->SetBox(1.0f, 1.0f, 1.0f, 1.0f);
    // Asks for a controller before the body is added. The wish belongs to the data and outlasts
    // Create, so adding the crate to the new level gives it a controller again without another
    // call.
    crate.data->SetControllerWanted(true);
    world.RegisterObject(crate.object.get());
    AddBuilt(crate);
    PhysicalObject gate("gate");
    gate.data->SetBox(1.0f, 1.0f, 1.0f, -1.0f);
    world.AddObject(gate.object.get(), true, CPPhysicsWorld::kWorldMaterial);
    PhysicalObject parked("parked");
    parked.data->SetBox(1.0f, 1.0f, 1.0f, 1.0f);
    AddBuilt(parked);
    // Puts the third body among the parked ones, so that Create meets a registered body, an
    // animated body and a parked body.
    world.RemoveBody(*parked.data);

    CreateLevelWorld(world);
    EXPECT_NE(world.GetSimulator(), nullptr);
    for (const PhysicalObject* physical : {&crate, &gate, &parked})
    {
        EXPECT_FALSE(physical->data->HasBody());
        EXPECT_EQ(physical->data->GetController(), nullptr);
        for (const CPPhysicGeometry& record : physical->data->GetGeometries())
            EXPECT_EQ(record.kitGeometry, nullptr);
    }
    EXPECT_FALSE(crate.data->IsActive());
    EXPECT_TRUE(world.GetRegisteredObjects().empty());
    EXPECT_TRUE(world.GetParkedBodies().empty());
    EXPECT_EQ(world.GetBodyCount(), 0u);
    // Parking starts over as well: the removal above had lowered the depth by 500.
    EXPECT_EQ(world.GetParkingDepth(), CPPhysicsWorld::kFirstParkingDepth);

    // The new level starts from scratch with the same objects.
    world.RegisterObject(crate.object.get());
    PhysicsKitRigidBody& body = AddBuilt(crate);
    EXPECT_NE(crate.data->GetController(), nullptr);
    world.Update();
    EXPECT_TRUE(body.IsActive());
}

TEST_F(PhysicsWorldTest, CreateKeepsOnlyTheTerrainAndMeshesSuppliedForTheNewLevel)
{
    FakeMesh oldMesh;
    FakeMesh newMesh;
    TestMesh ground;
    ground.Square(0.0f, 0.0f, 8.0f, 8.0f, 2.0f);
    world.AddMesh(&oldMesh);
    BuildTerrain(world, ground);
    // What was supplied before Create belongs to the level it starts, so the first mesh and the
    // ground at height 2 survive this call.
    CreateLevelWorld(world);
    EXPECT_EQ(world.GetGroundHeight(D3DXVECTOR3(1.0f, 1.0f, 0.0f)), 2.0f);
    ASSERT_EQ(world.GetMeshes().size(), 1u);

    // A level without terrain of its own does not inherit the previous one.
    world.AddMesh(&newMesh);
    CreateLevelWorld(world);
    EXPECT_TRUE(world.GetTerrain().IsEmpty());
    // With no terrain the ground height is 0, at the same point that gave 2 in the level before.
    EXPECT_EQ(world.GetGroundHeight(D3DXVECTOR3(1.0f, 1.0f, 0.0f)), 0.0f);
    ASSERT_EQ(world.GetMeshes().size(), 1u);
    EXPECT_EQ(world.GetMeshes()[0].Get(), &newMesh);

    // The opposite case: terrain is supplied but no mesh, so the mesh of the level before is
    // dropped while the ground stays.
    BuildTerrain(world, ground);
    CreateLevelWorld(world);
    EXPECT_FALSE(world.GetTerrain().IsEmpty());
    EXPECT_TRUE(world.GetMeshes().empty());
}

TEST(PhysicsWorld, AWorldThatEndsLeavesNoBodyInItsData)
{
    PhysicalObject crate("crate");
    crate.data->SetBox(1.0f, 1.0f, 1.0f, 1.0f);
    {
        // The inner scope ends the world before the crate, which is the order under test: the data
        // must not keep a pointer into a simulation that is gone.
        CPPhysicsWorld world;
        CreateLevelWorld(world);
        world.AddObject(crate.object.get(), true, CPPhysicsWorld::kWorldMaterial);
        ASSERT_TRUE(crate.data->HasBody());
    }
    EXPECT_FALSE(crate.data->HasBody());
    // Both calls have to cope with data that has neither a body nor a world any more.
    crate.data->SetPosition(1.0f, 2.0f, 3.0f);
    crate.data->Remove();
}

TEST_F(PhysicsWorldTest, BodiesTheKitCannotCreateAreSkipped)
{
    std::vector<std::unique_ptr<PhysicalObject>> crates;
    // Runs 501 times, one more than the 500 rigid bodies the level has room for, so only the last
    // crate is left without a body.
    for (int i = 0; i <= 500; ++i)
    {
        crates.push_back(std::make_unique<PhysicalObject>("crate"));
        PhysicalObject& crate = *crates.back();
        crate.WithBox(1.0f, 1.0f, 1.0f, 1.0f);
        // Centres two units apart keep the boxes of size one from touching.
        crate.object->SetPosition(0.0f, 0.0f, 2.0f * static_cast<float>(i));
        world.RegisterObject(crate.object.get());
        world.AddObject(crate.object.get(), true, CPPhysicsWorld::kWorldMaterial);
        world.CreateCar(crate.object.get(), false);
    }
    PhysicalObject& last = *crates.back();
    EXPECT_FALSE(last.data->HasBody());
    EXPECT_EQ(last.data->GetGeometries()[0].kitGeometry, nullptr);
    // The kit's message names the limit that was reached.
    EXPECT_NE(world.GetSimulator()->GetLastMessage().find("rigidBodiesCount"), std::string::npos);
    EXPECT_EQ(world.GetBodyCount(), 500u);
    // From here on the crate without a body goes through the other calls, which must neither fail
    // nor move it.
    world.DriveCar(last.object.get(), 1.0f, 0.0f);
    world.UnregisterObject(last.object.get());
    // Registered again so that Update finds it in the set and has to pass over the missing body.
    world.RegisterObject(last.object.get());
    last.data->Remove();
    last.object->SetPosition(1.0f, 1.0f, 1.0f);
    g_FrameTime = PhysicsKitSimulator::kStepTime;
    world.Update();
    g_FrameTime = 0.0f;
    EXPECT_EQ(last.object->GetPosition(), D3DXVECTOR3(1.0f, 1.0f, 1.0f));
}

TEST_F(PhysicsWorldTest, GeometriesTheKitCannotCreateAreSkipped)
{
    PhysicalObject heap("heap");
    heap.data->SetBox(1.0f, 1.0f, 1.0f, 1.0f);
    // Makes 5001 records for 5000 places. The body is still created and keeps the first 5000; the
    // record at index 5000 stays without a kit geometry.
    for (int i = 0; i <= 5000; ++i)
        heap.data->AddBoxGeometry(D3DXVECTOR3(0.0f, 0.0f, static_cast<float>(i)), kNoRotation, 1.0f,
                                  1.0f, 1.0f, 1.0f);
    world.AddObject(heap.object.get(), true, CPPhysicsWorld::kWorldMaterial);
    ASSERT_TRUE(heap.data->HasBody());
    EXPECT_NE(heap.data->GetGeometries()[4999].kitGeometry, nullptr);
    EXPECT_EQ(heap.data->GetGeometries()[5000].kitGeometry, nullptr);
    EXPECT_EQ(heap.data->GetRigidBody()->GetGeometryCount(), 5000);
}

TEST_F(PhysicsWorldTest, AnObjectMadeWhereARegisteredOneEndedIsNotRegistered)
{
    // Large enough and aligned for either kind of newcomer, so that the new object begins exactly
    // where the registered one was.
    alignas(std::max_align_t) unsigned char storage[kNewcomerStorageSize];
    for (const NewcomerCase& c : kNewcomers)
    {
        SCOPED_TRACE(c.newcomer);
        CPPhysicData data;
        auto* departed = new (storage) CPGameObject("departed");
        departed->SetPhysicData(&data);
        world.RegisterObject(departed);
        // The object ends without being unregistered; its address alone must not keep the entry
        // alive for whatever is made there next.
        departed->~CPGameObject();
        CPObject* newcomer = c.make(storage);

        // The old pointer serves only as an address here, the same one the newcomer now has.
        EXPECT_FALSE(world.IsRegistered(departed));
        EXPECT_TRUE(world.GetRegisteredObjects().empty());
        newcomer->~CPObject();
    }
}

TEST_F(PhysicsWorldTest, AGameObjectMadeWhereARegisteredOneEndedDoesNotFollowItsBody)
{
    alignas(CPGameObject) unsigned char storage[sizeof(CPGameObject)];
    CPPhysicData departedData;
    auto* departed = new (storage) CPGameObject("departed");
    departed->SetPhysicData(&departedData);
    world.RegisterObject(departed);
    departed->~CPGameObject();

    auto* newcomer = new (storage) CPGameObject("newcomer");
    CPPhysicData data(newcomer);
    data.SetBox(1.0f, 1.0f, 1.0f, 1.0f);
    newcomer->SetPhysicData(&data);
    // Added but not registered: the newcomer has a body that the simulation moves, yet its object
    // must not follow, although an object at this address was registered before.
    world.AddObject(newcomer, true, CPPhysicsWorld::kWorldMaterial);
    data.BuildBody();
    // One step of the kit's own length makes the body fall a little below its start at 0.
    g_FrameTime = PhysicsKitSimulator::kStepTime;
    world.Update();
    g_FrameTime = 0.0f;
    EXPECT_LT(data.GetRigidBody()->GetPosition().z, 0.0f);
    EXPECT_EQ(newcomer->GetPosition().z, 0.0f);

    CreateLevelWorld(world);
    // Create deactivates the data of registered objects. The newcomer's data stays active, so
    // Create did not take it for the departed entry either.
    EXPECT_TRUE(data.IsActive());
    newcomer->~CPGameObject();
}

TEST(PhysicsWorldCar, AnObjectMadeWhereItsOwnerEndedIsNotItsOwner)
{
    // A list of its own, because here the second newcomer is a car, not physics data as in
    // kNewcomers.
    struct Case
    {
        const char* newcomer;
        CPObject* (*make)(void* storage);
    };
    const Case cases[] = {
        {"game object",
         [](void* storage) -> CPObject* { return new (storage) CPGameObject("newcomer"); }},
        {"car", [](void* storage) -> CPObject* { return new (storage) CPCar(nullptr); }},
    };
    alignas(std::max_align_t) unsigned char storage[std::max(sizeof(CPGameObject), sizeof(CPCar))];
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.newcomer);
        auto* owner = new (storage) CPGameObject("owner");
        // The car outlives its owner within the round, so GetOwner has to notice the end by more
        // than the address.
        CPCar car(owner);
        ASSERT_EQ(car.GetOwner(), owner);
        owner->~CPGameObject();
        CPObject* newcomer = c.make(storage);

        EXPECT_EQ(car.GetOwner(), nullptr);
        newcomer->~CPObject();
    }
}

TEST_F(PhysicsWorldTest, ABodyWhoseObjectEndedNamesNoObjectMadeAtItsAddress)
{
    struct Case
    {
        const char* newcomer;
        // The maker also receives the body's data, so a newcomer can hold the very data the
        // departed object held; even that must not make it the body's object.
        CPObject* (*make)(void* storage, CPPhysicData& data);
    };
    const Case cases[] = {
        {"game object holding the body's data",
         [](void* storage, CPPhysicData& data) -> CPObject*
         {
             auto* object = new (storage) CPGameObject("newcomer");
             object->SetPhysicData(&data);
             return object;
         }},
        {"physics data",
         [](void* storage, CPPhysicData&) -> CPObject* { return new (storage) CPPhysicData; }},
    };
    TestMesh ground;
    ground.Square(-50.0f, -50.0f, 50.0f, 50.0f, 0.0f);
    BuildTerrain(world, ground);
    CreateLevelWorld(world);
    alignas(std::max_align_t) unsigned char
        storage[std::max(sizeof(CPGameObject), sizeof(CPPhysicData))];
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.newcomer);
        CPPhysicData data;
        data.SetBox(1.0f, 1.0f, 1.0f, 1.0f);
        auto* departed = new (storage) CPGameObject("departed");
        departed->SetPhysicData(&data);
        world.AddObject(departed, true, CPPhysicsWorld::kWorldMaterial);
        PhysicsKitRigidBody& body = *data.GetRigidBody();
        PhysicsKitTerrainCandidates answer;
        // The queried region reaches across the ground at height 0. Finding candidates while the
        // object lives shows that the empty answer later comes from the object's end and not from
        // the region.
        world.QueryTerrainTriangles({0.0f, 0.0f, -1.0f}, {1.0f, 1.0f, 1.0f}, body, answer);
        ASSERT_GT(answer.candidateCount, 0);
        departed->~CPGameObject();
        CPObject* newcomer = c.make(storage, data);

        // Cleared so that candidates from the first query cannot be mistaken for an answer to the
        // second.
        answer = PhysicsKitTerrainCandidates();
        world.QueryTerrainTriangles({0.0f, 0.0f, -1.0f}, {1.0f, 1.0f, 1.0f}, body, answer);
        // A body whose object has ended gets no terrain at all, whichever newcomer stands at the
        // old address.
        EXPECT_EQ(answer.candidates, nullptr);
        EXPECT_EQ(answer.candidateCount, 0);
        newcomer->~CPObject();
    }
}
