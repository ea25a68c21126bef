/*
 * Checks which contacts the simulator reports, how it orders the two sides, and what the collision
 * table and the materials do to the response. Most tests set a table entry, install a recorder as
 * the collision callback, drop a unit box on terrain or on an animated body, advance some steps
 * and inspect the collected records. Table entries and materials are set before the first step, so
 * they apply to the whole run.
 */
#include "platform/physics/PhysicsKitAnimatedBody.h"
#include "platform/physics/PhysicsKitRigidBody.h"

#include "tests/platform/physics/PhysicsKitTestSupport.h"
#include "tests/platform/physics/PhysicsKitTestTerrain.h"

#include <vector>

namespace
{
// The order of the two values matters, because the ordering test expects the body with the higher
// material to be reported as A.
constexpr int32_t kWorldMaterial = 0;
constexpr int32_t kCarMaterial = 1;

// The installed callback captures this object's address, so the recorder must stay in place for as
// long as the simulator is stepped.
struct CollisionRecorder
{
    void Install(PhysicsKitSimulator& simulator)
    {
        simulator.SetCollisionCallback([this](const PhysicsKitCollisionInfo& collision)
                                       { collisions.push_back(collision); });
    }

    std::vector<PhysicsKitCollisionInfo> collisions;
};

// The position is the centre of a unit box, so a box lying on ground at height 0 has its centre at
// 0.5.
PhysicsKitRigidBody& DropBox(PhysicsKitSimulator& simulator, const PhysicsKitVector3& at,
                             int32_t material)
{
    PhysicsKitRigidBody& body = *simulator.CreateRigidBody();
    AddBox(body, {1.0f, 1.0f, 1.0f}, material);
    body.SetPosition(at);
    return body;
}
} // namespace

// The box starts with its underside 0.05 above the ground and moves down at 5, so it touches
// within the five steps. The terrain has no body, which is why side B is null while its material
// is still reported.
TEST(PhysicsKitCollision, CarAgainstTerrainComesWithTheCarFirst)
{
    auto simulator = MakeSimulator(kEarthGravity);
    // The 0 is not the material of the car, which is 1. The table is looked up by a separate id.
    simulator->GetCollisionTable().Set(0, PhysicsKitCollisionTable::kTerrainId,
                                       PhysicsKitResponse::ImpulseAndCallback);
    PhysicsKitTestTerrain terrain(20.0f, 4, 0.0f, kWorldMaterial);
    terrain.Install(*simulator);
    CollisionRecorder recorder;
    recorder.Install(*simulator);
    PhysicsKitRigidBody& car = DropBox(*simulator, {2.0f, 3.0f, 0.55f}, kCarMaterial);
    // Only the address matters: it shows that the user data can be reached from the reported body.
    int owner = 7;
    car.SetUserData(&owner);
    car.SetVelocity({0.0f, 0.0f, -5.0f});
    AdvanceSteps(*simulator, 5);
    ASSERT_FALSE(recorder.collisions.empty());
    const PhysicsKitCollisionInfo& first = recorder.collisions.front();
    EXPECT_EQ(first.bodyA, &car);
    EXPECT_EQ(first.bodyA->GetUserData(), &owner);
    EXPECT_EQ(first.bodyB, nullptr);
    EXPECT_EQ(first.materialIdA, kCarMaterial);
    EXPECT_EQ(first.materialIdB, kWorldMaterial);
    ExpectNear(first.collisionNormal, {0.0f, 0.0f, 1.0f}, 1e-4f);
    EXPECT_NEAR(first.worldContactPointB.z, 0.0f, 1e-4f);
    EXPECT_NEAR(first.worldContactPointA.z, 0.0f, 0.1f);
    // The contact may lie anywhere under the box, so the tolerance is its half width of 0.5 and a
    // little more.
    EXPECT_NEAR(first.worldContactPointA.x, 2.0f, 0.51f);
    EXPECT_NEAR(first.worldContactPointA.y, 3.0f, 0.51f);
    // Gravity has added to the starting speed before the contact is reported, so the value is
    // strictly below -5.
    EXPECT_LT(first.relativeVelocity.z, -5.0f);
    EXPECT_NEAR(first.relativeVelocity.x, 0.0f, 1e-4f);
}

// Impulse and callback are independent: a contact can hold the box silently, or be reported while
// the box falls through.
TEST(PhysicsKitCollision, TableDecidesImpulseAndCallbackAgainstTerrain)
{
    struct Case
    {
        PhysicsKitResponse response;
        bool callback;
        bool held;
    };
    const Case cases[] = {
        {PhysicsKitResponse::Ignore, false, false},
        {PhysicsKitResponse::Impulse, false, true},
        {PhysicsKitResponse::Callback, true, false},
        {PhysicsKitResponse::ImpulseAndCallback, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.response));
        auto simulator = MakeSimulator(kEarthGravity);
        simulator->GetCollisionTable().Set(0, -1, c.response);
        PhysicsKitTestTerrain terrain(20.0f, 4, 0.0f);
        terrain.Install(*simulator);
        CollisionRecorder recorder;
        recorder.Install(*simulator);
        PhysicsKitRigidBody& body = DropBox(*simulator, {0.0f, 0.0f, 1.0f}, kCarMaterial);
        AdvanceSteps(*simulator, 90);
        EXPECT_EQ(!recorder.collisions.empty(), c.callback);
        // A supported box rests at 0.5, while one without an impulse has sunk far below 0.4 after
        // 90 steps.
        EXPECT_EQ(body.GetPosition().z > 0.4f, c.held);
    }
}

// With different materials the higher one is A, whatever the creation order, as the first four
// rows show by flipping that order. With equal materials the body created earlier is A.
TEST(PhysicsKitCollision, BodyPairsOrderByMaterialThenByCreation)
{
    struct Case
    {
        int32_t lowerMaterial;
        int32_t upperMaterial;
        bool upperCreatedFirst;
        bool upperIsA;
    };
    const Case cases[] = {
        {kWorldMaterial, kCarMaterial, false, true},  {kWorldMaterial, kCarMaterial, true, true},
        {kCarMaterial, kWorldMaterial, false, false}, {kCarMaterial, kWorldMaterial, true, false},
        {kCarMaterial, kCarMaterial, true, true},     {kCarMaterial, kCarMaterial, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.lowerMaterial << c.upperMaterial << c.upperCreatedFirst);
        auto simulator = MakeSimulator(kEarthGravity);
        simulator->GetCollisionTable().Set(0, 0, PhysicsKitResponse::ImpulseAndCallback);
        CollisionRecorder recorder;
        recorder.Install(*simulator);
        PhysicsKitRigidBody* upper = nullptr;
        PhysicsKitAnimatedBody* lower = nullptr;
        if (c.upperCreatedFirst)
        {
            // Created before the lower body in this branch and after it in the other, which is the
            // only difference between the paired rows.
            upper = &DropBox(*simulator, {0.0f, 0.0f, 1.6f}, c.upperMaterial);
        }
        lower = simulator->CreateAnimatedBody();
        AddBox(*lower, {4.0f, 4.0f, 1.0f}, c.lowerMaterial);
        if (!c.upperCreatedFirst)
        {
            upper = &DropBox(*simulator, {0.0f, 0.0f, 1.6f}, c.upperMaterial);
        }
        AdvanceSteps(*simulator, 30);
        ASSERT_FALSE(recorder.collisions.empty());
        const PhysicsKitCollisionInfo& collision = recorder.collisions.back();
        // The casts give both branches a common base pointer type, since the two body classes do
        // not convert to each other.
        const PhysicsKitBody* a = c.upperIsA ? static_cast<PhysicsKitBody*>(upper) : lower;
        const PhysicsKitBody* b = c.upperIsA ? static_cast<PhysicsKitBody*>(lower) : upper;
        EXPECT_EQ(collision.bodyA, a);
        EXPECT_EQ(collision.bodyB, b);
        EXPECT_EQ(collision.materialIdA, c.upperIsA ? c.upperMaterial : c.lowerMaterial);
        EXPECT_EQ(collision.materialIdB, c.upperIsA ? c.lowerMaterial : c.upperMaterial);
        // The normal points from B towards A: up when the falling box is A.
        EXPECT_NEAR(collision.collisionNormal.z, c.upperIsA ? 1.0f : -1.0f, 1e-3f);
        // The lower box is centred on the origin and 1 high, so the surfaces meet at 0.5 whichever
        // side is A.
        EXPECT_NEAR(collision.worldContactPointA.z, 0.5f, 0.05f);
    }
}

// The two boxes are stacked in one body and only the lower one reaches the ground, so each record
// must carry material 4. The lower box is added second, so always reporting the first geometry
// would give 3 and fail.
TEST(PhysicsKitCollision, ContactsReportTheMaterialOfTheGeometryTouched)
{
    auto simulator = MakeSimulator(kEarthGravity);
    simulator->GetCollisionTable().Set(0, -1, PhysicsKitResponse::ImpulseAndCallback);
    PhysicsKitTestTerrain terrain(20.0f, 4, 0.0f, 5);
    terrain.Install(*simulator);
    CollisionRecorder recorder;
    recorder.Install(*simulator);
    PhysicsKitRigidBody& body = *simulator->CreateRigidBody();
    PhysicsKitGeometry& top = *body.AddGeometry();
    top.SetBoxSize(1.0f, 1.0f, 1.0f);
    top.SetTransform({{}, {0.0f, 0.0f, 1.0f}});
    top.SetMaterialIndex(3);
    PhysicsKitGeometry& bottom = *body.AddGeometry();
    bottom.SetBoxSize(1.0f, 1.0f, 1.0f);
    bottom.SetMaterialIndex(4);
    // The shapes were sized and moved directly on the geometries, so the body has to refresh its
    // bounds before it is simulated.
    body.UpdateBoundingInfo();
    body.SetPosition({0.0f, 0.0f, 1.0f});
    AdvanceSteps(*simulator, 60);
    ASSERT_FALSE(recorder.collisions.empty());
    for (const PhysicsKitCollisionInfo& collision : recorder.collisions)
    {
        EXPECT_EQ(collision.materialIdA, 4);
        EXPECT_EQ(collision.materialIdB, 5);
    }
}

// Without friction the speed must stay at 5. With 0.5 the box loses about 4.9 per second under
// earth gravity, so it stops after roughly one second, well within the 90 steps. The lower limit
// of 0 also rules out sliding backwards.
TEST(PhysicsKitCollision, MaterialFrictionSlowsASlidingBox)
{
    struct Case
    {
        float friction;
        float slowest;
        float fastest;
    };
    const Case cases[] = {{0.0f, 4.99f, 5.01f}, {0.5f, 0.0f, 0.01f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.friction);
        auto simulator = MakeSimulator(kEarthGravity);
        // Both materials get the same value, so an average, minimum or maximum of the two comes
        // out the same.
        simulator->SetMaterial(0, c.friction, 0.0f);
        simulator->SetMaterial(1, c.friction, 0.0f);
        PhysicsKitTestTerrain terrain(50.0f, 10, 0.0f);
        terrain.Install(*simulator);
        PhysicsKitRigidBody& box = DropBox(*simulator, {-20.0f, 0.0f, 0.5f}, kCarMaterial);
        // Lets the box settle on the ground before it is set sliding.
        AdvanceSteps(*simulator, 10);
        box.SetVelocity({5.0f, 0.0f, 0.0f});
        AdvanceSteps(*simulator, 90);
        EXPECT_GE(box.GetVelocity().x, c.slowest);
        EXPECT_LE(box.GetVelocity().x, c.fastest);
    }
}

// The table asks for a callback although none is installed. Stepping must cope with that and still
// apply the impulse, leaving the box at rest at 0.5.
TEST(PhysicsKitCollision, StepsWithoutACollisionCallback)
{
    auto simulator = MakeSimulator(kEarthGravity);
    simulator->GetCollisionTable().Set(0, -1, PhysicsKitResponse::ImpulseAndCallback);
    PhysicsKitTestTerrain terrain(20.0f, 4, 0.0f);
    terrain.Install(*simulator);
    PhysicsKitRigidBody& box = DropBox(*simulator, {0.0f, 0.0f, 1.0f}, kCarMaterial);
    AdvanceSteps(*simulator, 60);
    EXPECT_NEAR(box.GetPosition().z, 0.5f, 0.02f);
}
