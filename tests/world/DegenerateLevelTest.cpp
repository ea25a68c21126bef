/*
 * Runs three seconds of a level whose terrain contains triangles without a face and whose second
 * object has sizes, mass and a place that are not finite. ContactCountingWorld counts contacts
 * instead of answering them, and the crate's resting height tells whether a degenerate triangle
 * carried it.
 */
#include "core/FrameLoop.h"

#include "tests/support/ScopedRuntime.h"
#include "tests/world/PhysicsTestObjects.h"

#include <cmath>
#include <limits>

namespace
{
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

bool IsFinite(const PhysicsKitVector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Counts the contacts the kit reports and those with a value that is not finite.
class ContactCountingWorld : public CPPhysicsWorld
{
public:
    // The base handler is not called, so contacts cause no dents, sparks or sound here.
    void OnCollision(const PhysicsKitCollisionInfo& contact) override
    {
        ++contacts;
        const bool finite = IsFinite(contact.worldContactPointA) &&
                            IsFinite(contact.worldContactPointB) &&
                            IsFinite(contact.relativeVelocity) && IsFinite(contact.collisionNormal);
        brokenContacts += finite ? 0 : 1;
    }

    int contacts = 0;
    int brokenContacts = 0;
};

// A 40 x 40 square at height 1 with triangles that have no face lying 0.2 above it around (2, 3).
TestMesh GroundWithDegenerateTriangles()
{
    const float z = 1.2f;
    TestMesh mesh;
    mesh.Square(-20.0f, -20.0f, 20.0f, 20.0f, 1.0f);
    // In turn: three corners on one line, all three at one point, and two at the same point.
    mesh.Triangle({1.0f, 3.0f, z}, {2.0f, 3.0f, z}, {3.0f, 3.0f, z});
    mesh.Triangle({2.0f, 3.0f, z}, {2.0f, 3.0f, z}, {2.0f, 3.0f, z});
    mesh.Triangle({2.0f, 3.0f, z}, {2.5f, 3.5f, z}, {2.5f, 3.5f, z});
    // This one repeats an index instead of a position, so it has no face whatever its third corner
    // is.
    mesh.indices.insert(mesh.indices.end(), {6, 6, 13});
    mesh.Triangle({kNaN, 3.0f, z}, {2.5f, 3.5f, z}, {2.0f, 4.0f, z});
    mesh.Triangle({2.0f, 3.0f, kInfinity}, {-kInfinity, 3.5f, z}, {2.0f, 4.0f, z});
    return mesh;
}
} // namespace

TEST(DegenerateLevel, StepsSafelyAndTrianglesWithoutAFaceHoldNothingUp)
{
    ScopedWeightDiv weightDiv{0};
    ScopedRuntime runtime;
    ContactCountingWorld world;
    BuildTerrain(world, GroundWithDegenerateTriangles());
    CreateLevelWorld(world);
    PhysicalObject crate("crate");
    crate.WithBox(1.0f, 1.0f, 1.0f, 5.0f);
    crate.object->SetPosition(2.0f, 3.0f, 4.0f);
    // Physics data whose sizes, mass and place the kit refuses.
    PhysicalObject wreck("wreck");
    wreck.WithBox(kNaN, 1.0f, kInfinity, kNaN);
    wreck.object->SetPosition(kNaN, 0.0f, kInfinity);
    for (PhysicalObject* physical : {&crate, &wreck})
    {
        world.RegisterObject(physical->object.get());
        world.AddObject(physical->object.get(), true, CPPhysicsWorld::kWorldMaterial);
        physical->data->BuildBody();
    }
    runtime.TaskList().AddTask(&world);

    // The fall from 4 to 1.5 takes about 0.7 s, which leaves over two seconds for the crate to
    // come to rest.
    for (int frame = 0; frame < 180; ++frame)
        RunFrame(kFrame);
    // Ground at 1 plus half the crate gives 1.5. Lying on the triangles at 1.2 it would be at 1.7,
    // far outside the tolerance.
    ExpectNear(crate.object->GetPosition(), D3DXVECTOR3(2.0f, 3.0f, 1.5f), 0.03f);
    EXPECT_GT(world.contacts, 0);
    EXPECT_EQ(world.brokenContacts, 0);
    ASSERT_TRUE(wreck.data->HasBody());
    EXPECT_TRUE(IsFinite(wreck.data->GetRigidBody()->GetPosition()));
}
