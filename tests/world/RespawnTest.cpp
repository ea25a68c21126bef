/*
 * Puts a three-box crate into a physics world and takes it out again thousands of times, checking
 * that each build gives a complete body. ShapeCrate describes the crate, AddObject and BuildBody
 * turn it into a body, and HasEveryPart inspects the result. The first test removes the body
 * explicitly from a crate that lives on; the second lets the crate itself end.
 */
#include "core/Globals.h"

#include "tests/world/PhysicsTestObjects.h"

#include <algorithm>

namespace
{
constexpr int kRespawns = 2000;

struct RespawnCase
{
    const char* kind;
    float mass;
    bool particle;
};

const RespawnCase kCases[] = {
    {"rigid body", 1.0f, false},
    {"rigid particle", 1.0f, true},
    {"animated body", -1.0f, false},
};

// A crate of three boxes that wants the hold controller on its rigid body.
void ShapeCrate(CPPhysicData& data, const RespawnCase& c)
{
    data.SetBox(1.0f, 1.0f, 1.0f, c.mass);
    for (const float x : {-1.0f, 0.0f, 1.0f})
        data.AddBoxGeometry(D3DXVECTOR3(x, 0.0f, 0.0f), kNoRotation, 1.0f, 1.0f, 1.0f, c.mass);
    data.SetParticle(c.particle);
    data.SetControllerWanted(true);
}

bool HasEveryPart(const CPPhysicData& data)
{
    const std::vector<CPPhysicGeometry>& records = data.GetGeometries();
    const bool geometries =
        std::all_of(records.begin(), records.end(),
                    [](const CPPhysicGeometry& record) { return record.kitGeometry != nullptr; });
    // Without a rigid body there is nothing to hold, so a missing controller counts as complete.
    const bool controller = data.GetRigidBody() == nullptr || data.GetController() != nullptr;
    return data.HasBody() && geometries && controller;
}
} // namespace

TEST(Respawn, EveryOneOfManyRemovalsAndReAddsGetsABodyWithItsParts)
{
    ScopedWeightDiv weightDiv{1};
    for (const RespawnCase& c : kCases)
    {
        SCOPED_TRACE(c.kind);
        CPPhysicsWorld world;
        CreateLevelWorld(world);
        PhysicalObject crate("crate");
        ShapeCrate(*crate.data, c);
        for (int respawn = 0; respawn < kRespawns; ++respawn)
        {
            world.AddObject(crate.object.get(), true, CPPhysicsWorld::kWorldMaterial);
            crate.data->BuildBody();
            ASSERT_TRUE(HasEveryPart(*crate.data)) << "respawn " << respawn;
            world.RemoveBody(*crate.data);
        }

        // The crate moves while it has no body, so the next body must take its place from the
        // object, not from the previous body.
        crate.object->SetPosition(5.0f, 6.0f, 7.0f);
        world.AddObject(crate.object.get(), true, CPPhysicsWorld::kWorldMaterial);
        crate.data->BuildBody();
        const PhysicsKitBody* body = crate.data->GetBody();
        ASSERT_NE(body, nullptr);
        EXPECT_TRUE(body->IsActive());
        ExpectNear(body->GetPosition(), D3DXVECTOR3(5.0f, 6.0f, 7.0f), 0.0f);
        const std::vector<PhysicsKitBody*>& parked = world.GetParkedBodies();
        EXPECT_EQ(std::find(parked.begin(), parked.end(), body), parked.end());
        // With 2000 removals done, one parked body left over from each would break this bound.
        EXPECT_LT(parked.size(), 1000u);
    }
}

TEST(Respawn, ABodyWhoseDataEndsGoesBackToThePool)
{
    ScopedWeightDiv weightDiv{1};
    CPPhysicsWorld world;
    CreateLevelWorld(world);
    for (int respawn = 0; respawn < kRespawns; ++respawn)
    {
        // Declared inside the loop, the crate ends on each pass while the world lives on; no
        // explicit removal is made.
        PhysicalObject crate("crate");
        ShapeCrate(*crate.data, kCases[0]);
        world.AddObject(crate.object.get(), true, CPPhysicsWorld::kWorldMaterial);
        crate.data->BuildBody();
        ASSERT_TRUE(HasEveryPart(*crate.data)) << "respawn " << respawn;
    }
    EXPECT_EQ(world.GetBodyCount(), 0u);
}
