/*
 * Checks the life of pooled bodies: taking one, filling it, releasing it and getting it back.
 * Furnish uses up the parts that SizesOfOne allows and changes the body's state, and ExpectNew
 * confirms that a body handed out again shows none of it. Small pools make exhaustion visible,
 * because a create call then returns null. The remaining tests cover what a released body still
 * reports, the order in which bodies return, and releases that must be refused.
 */
#include "platform/physics/PhysicsKitAnimatedBody.h"
#include "platform/physics/PhysicsKitControllerCallback.h"
#include "platform/physics/PhysicsKitRigidBody.h"

#include "tests/platform/physics/PhysicsKitTestSupport.h"

#include <functional>

namespace
{
class NoOpController final : public PhysicsKitControllerCallback
{
public:
    void ControllerCallback(PhysicsKitController&, float) override {}
};

NoOpController g_Controller;

// A pool of one body of each kind, with room for two geometries, one sensor and one controller.
PhysicsKitSizeInfo SizesOfOne()
{
    PhysicsKitSizeInfo sizes;
    sizes.rigidBodiesCount = 1;
    sizes.rigidParticleCount = 1;
    sizes.animatedBodiesCount = 1;
    // Exactly what one Furnish call takes, so a part that is not given back makes the next Furnish
    // fail.
    sizes.geometriesCount = 2;
    sizes.sensorsCount = 1;
    sizes.controllersCount = 1;
    return sizes;
}

struct KindCase
{
    const char* kind;
    std::function<PhysicsKitBody*(PhysicsKitSimulator&)> create;
};

const KindCase kKinds[] = {
    {"rigid body", [](PhysicsKitSimulator& s) -> PhysicsKitBody* { return s.CreateRigidBody(); }},
    {"rigid particle",
     [](PhysicsKitSimulator& s) -> PhysicsKitBody* { return s.CreateRigidParticle(); }},
    {"animated body",
     [](PhysicsKitSimulator& s) -> PhysicsKitBody* { return s.CreateAnimatedBody(); }},
};

// Only its address matters, as a user data pointer that is not null.
int g_Owner = 0;

// Gives the body two geometries (a rigid body also a sensor and a controller), an owner and a
// motion; true when every part was taken.
bool Furnish(PhysicsKitBody& body)
{
    bool taken = true;
    for (const float width : {1.0f, 2.0f})
    {
        PhysicsKitGeometry* geometry = body.AddGeometry();
        // The result is combined with the earlier ones, so one missing part is remembered even if
        // a later one is found.
        taken = geometry != nullptr && taken;
        if (geometry != nullptr)
        {
            geometry->SetBoxSize(width, 1.0f, 1.0f);
        }
    }
    body.UpdateBoundingInfo();
    body.SetUserData(&g_Owner);
    body.SetPosition({1.0f, 2.0f, 3.0f});
    body.SetRotation({0.0f, 0.0f, 1.0f, 1.0f});
    if (PhysicsKitRigidBody* rigid = body.AsRigidBody())
    {
        rigid->SetMass(5.0f);
        rigid->SetInertiaTensor({2.0f, 3.0f, 4.0f});
        rigid->SetVelocity({1.0f, 0.0f, 0.0f});
        rigid->SetForce({0.0f, 10.0f, 0.0f});
        rigid->SetTorque({0.0f, 0.0f, 10.0f});
        rigid->SetIntegerSwitch(7);
        // The call stands left of the &&, so it is made even when an earlier part was missing.
        taken = rigid->AddSensor() != nullptr && taken;
        taken = rigid->AddController(&g_Controller, 1) != nullptr && taken;
    }
    return taken;
}

void ExpectNew(PhysicsKitBody& body)
{
    EXPECT_TRUE(body.IsActive());
    EXPECT_EQ(body.GetGeometryCount(), 0);
    EXPECT_EQ(body.GetUserData(), nullptr);
    // A tolerance of zero: a new body has exactly the default values, not nearly.
    ExpectNear(body.GetPosition(), {0.0f, 0.0f, 0.0f}, 0.0f);
    EXPECT_EQ(body.GetRotation().w, 1.0f);
    if (PhysicsKitRigidBody* rigid = body.AsRigidBody())
    {
        EXPECT_EQ(rigid->GetMass(), 1.0f);
        ExpectNear(rigid->GetInertiaTensor(), {1.0f, 1.0f, 1.0f}, 0.0f);
        ExpectNear(rigid->GetVelocity(), {0.0f, 0.0f, 0.0f}, 0.0f);
        EXPECT_EQ(rigid->GetIntegerSwitch(), 0);
    }
}
} // namespace

TEST(PhysicsKitRelease, AReleasedBodyComesBackAsNewWithRoomForItsParts)
{
    for (const KindCase& c : kKinds)
    {
        SCOPED_TRACE(c.kind);
        auto simulator = PhysicsKitSimulator::CreateSimulator(SizesOfOne(), kNoGravity);
        PhysicsKitBody* body = c.create(*simulator);
        ASSERT_NE(body, nullptr);
        ASSERT_TRUE(Furnish(*body));
        AdvanceSteps(*simulator, 3);
        // The pool's only body is in use, so a second request has to fail.
        EXPECT_EQ(c.create(*simulator), nullptr);

        ASSERT_TRUE(simulator->ReleaseBody(*body));
        // The pointer is still used after the release: the body's storage stays with the simulator
        // and can be asked for its state.
        EXPECT_FALSE(body->IsActive());
        PhysicsKitBody* again = c.create(*simulator);
        // With a single body in the pool, the same address has to come back, which is what makes
        // the checks for leftover state meaningful.
        ASSERT_EQ(again, body);
        ExpectNew(*again);
        // Succeeds only if the release also returned both geometries and, for a rigid body, the
        // sensor and the controller.
        EXPECT_TRUE(Furnish(*again));
    }
}

TEST(PhysicsKitRelease, AReleasedBodyStaysWhereItIsOutOfTheSimulationAndNamesNoOwner)
{
    auto simulator = MakeSimulator(kEarthGravity);
    PhysicsKitRigidBody& body = *simulator->CreateRigidBody();
    AddBox(body, {1.0f, 1.0f, 1.0f});
    body.SetPosition({0.0f, 0.0f, -500.0f});
    body.SetUserData(&g_Owner);
    ASSERT_TRUE(simulator->ReleaseBody(body));
    // A body still simulated would fall about 0.15 in ten steps, which the exact comparison below
    // would notice.
    AdvanceSteps(*simulator, 10);
    ExpectNear(body.GetPosition(), {0.0f, 0.0f, -500.0f}, 0.0f);
    EXPECT_FALSE(body.IsActive());
    EXPECT_EQ(body.GetUserData(), nullptr);
}

TEST(PhysicsKitRelease, ReleasedBodiesComeBackOnlyOnceThePoolHasMadeAllItsBodies)
{
    PhysicsKitSizeInfo sizes;
    sizes.rigidBodiesCount = 2;
    auto simulator = PhysicsKitSimulator::CreateSimulator(sizes, kEarthGravity);
    PhysicsKitRigidBody* first = simulator->CreateRigidBody();
    PhysicsKitRigidBody* second = simulator->CreateRigidBody();
    ASSERT_TRUE(simulator->ReleaseBody(*first));
    ASSERT_TRUE(simulator->ReleaseBody(*second));
    // Bodies return in the order of their release: the one released first is handed out first.
    EXPECT_EQ(simulator->CreateRigidBody(), first);
    EXPECT_EQ(simulator->CreateRigidBody(), second);
    EXPECT_EQ(simulator->CreateRigidBody(), nullptr);

    auto roomy = MakeSimulator(kEarthGravity);
    PhysicsKitRigidBody* released = roomy->CreateRigidBody();
    ASSERT_TRUE(roomy->ReleaseBody(*released));
    // While the pool has bodies it has not yet handed out, it prefers those to the released one.
    EXPECT_NE(roomy->CreateRigidBody(), released);
    // The third body created here gets serial 2, so serials count from 0 and the release did not
    // set the count back.
    EXPECT_EQ(roomy->CreateRigidBody()->GetSerial(), 2);
}

TEST(PhysicsKitRelease, ABodyReleasedAlreadyOrOfAnotherSimulatorIsRefused)
{
    PhysicsKitSizeInfo sizes;
    sizes.rigidBodiesCount = 1;
    auto simulator = PhysicsKitSimulator::CreateSimulator(sizes, kEarthGravity);
    auto other = PhysicsKitSimulator::CreateSimulator(sizes, kEarthGravity);
    PhysicsKitRigidBody& body = *simulator->CreateRigidBody();
    EXPECT_FALSE(other->ReleaseBody(body));
    EXPECT_EQ(other->GetLastMessage(),
              "ReleaseBody: refused a body that is not in use in this simulator.");
    // One creation works and the next does not, so the refused body was not added to this pool.
    EXPECT_NE(other->CreateRigidBody(), nullptr);
    EXPECT_EQ(other->CreateRigidBody(), nullptr);

    ASSERT_TRUE(simulator->ReleaseBody(body));
    // Accepting a second release could put the body into the pool twice and hand it to two owners;
    // the last two lines show that it comes back just once.
    EXPECT_FALSE(simulator->ReleaseBody(body));
    EXPECT_EQ(simulator->CreateRigidBody(), &body);
    EXPECT_EQ(simulator->CreateRigidBody(), nullptr);
}
