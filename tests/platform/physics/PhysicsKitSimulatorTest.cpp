/*
 * Checks the simulator's own bookkeeping: fixed pools and their messages, stored settings, the
 * material and collision tables, the split of frame time into steps, and body serials. The pool
 * test is driven by a table that pairs a count in the size info with a way to draw from that pool
 * and the message expected when it is empty. The time tests feed frame times to Advance and count
 * the steps it returns, including time carried over between calls.
 */
#include "platform/physics/PhysicsKitAnimatedBody.h"
#include "platform/physics/PhysicsKitControllerCallback.h"
#include "platform/physics/PhysicsKitRigidBody.h"
#include "platform/physics/PhysicsKitSensor.h"

#include "tests/platform/physics/PhysicsKitTestSupport.h"

#include <functional>
#include <limits>
#include <string>

namespace
{
// AddController refuses a null callback, so the controller pool can only be drained with a real
// object; this one does nothing when called.
class NoOpController final : public PhysicsKitControllerCallback
{
public:
    void ControllerCallback(PhysicsKitController&, float) override {}
};

struct PoolCase
{
    const char* name;
    // A pointer to member lets one loop set a different count for each case.
    int32_t PhysicsKitSizeInfo::*limit;
    // Draws one item from the pool and returns whether it got one. It is given both simulator and
    // owner, as some pools are drawn through the simulator and others through a body.
    std::function<bool(PhysicsKitSimulator&, PhysicsKitRigidBody&)> create;
    const char* message;
};

// Shared by all controller cases; its static lifetime keeps the callback valid for every simulator
// in the tests.
NoOpController g_Controller;

// The messages are compared letter for letter. The particle text also speaks of RigidBodies, so
// only the quoted count name tells those two pools apart.
const PoolCase kPoolCases[] = {
    {"rigid bodies", &PhysicsKitSizeInfo::rigidBodiesCount,
     [](PhysicsKitSimulator& s, PhysicsKitRigidBody&) { return s.CreateRigidBody() != nullptr; },
     "Run out of RigidBodies. Increase 'rigidBodiesCount'."},
    {"rigid particles", &PhysicsKitSizeInfo::rigidParticleCount,
     [](PhysicsKitSimulator& s, PhysicsKitRigidBody&)
     { return s.CreateRigidParticle() != nullptr; },
     "Run out of RigidBodies. Increase 'rigidParticleCount'."},
    {"animated bodies", &PhysicsKitSizeInfo::animatedBodiesCount,
     [](PhysicsKitSimulator& s, PhysicsKitRigidBody&) { return s.CreateAnimatedBody() != nullptr; },
     "Run out of AnimatedBodies. Increase 'animatedBodiesCount'."},
    {"geometries", &PhysicsKitSizeInfo::geometriesCount,
     [](PhysicsKitSimulator&, PhysicsKitRigidBody& b) { return b.AddGeometry() != nullptr; },
     "Run out of Geometries. Increase 'geometriesCount'."},
    {"sensors", &PhysicsKitSizeInfo::sensorsCount,
     [](PhysicsKitSimulator&, PhysicsKitRigidBody& b) { return b.AddSensor() != nullptr; },
     "Run out of Sensors. Increase 'sensorsCount'."},
    {"controllers", &PhysicsKitSizeInfo::controllersCount,
     [](PhysicsKitSimulator&, PhysicsKitRigidBody& b)
     { return b.AddController(&g_Controller, 1) != nullptr; },
     "Run out of Controllers. Increase 'controllersCount'."},
};
} // namespace

TEST(PhysicsKitSimulator, EachPoolGivesOutItsCountThenNullWithTheKitsMessage)
{
    for (const PoolCase& c : kPoolCases)
    {
        // A limit of 0 makes the very first draw fail; 1 and 3 check that the last allowed draw
        // still works.
        for (int32_t limit : {0, 1, 3})
        {
            SCOPED_TRACE(std::string(c.name) + " limit " + std::to_string(limit));
            PhysicsKitSizeInfo sizes;
            sizes.rigidBodiesCount = 1;
            // This must follow the line above, which it overwrites in the rigid body case. The
            // owner uses up one body there, so limit 3 needs a count of 4: one for the owner,
            // three for the loop, and the next draw fails.
            sizes.*c.limit = limit + (c.limit == &PhysicsKitSizeInfo::rigidBodiesCount ? 1 : 0);
            auto simulator = PhysicsKitSimulator::CreateSimulator(sizes, kEarthGravity);
            PhysicsKitRigidBody& owner = *simulator->CreateRigidBody();
            for (int32_t i = 0; i < limit; ++i)
            {
                EXPECT_TRUE(c.create(*simulator, owner));
            }
            // Successful draws must leave no message behind.
            EXPECT_EQ(simulator->GetLastMessage(), "");
            EXPECT_FALSE(c.create(*simulator, owner));
            EXPECT_EQ(simulator->GetLastMessage(), c.message);
            // A second failed draw shows that a pool stays empty and keeps reporting the same
            // message.
            EXPECT_FALSE(c.create(*simulator, owner));
            EXPECT_EQ(simulator->GetLastMessage(), c.message);
        }
    }
}

TEST(PhysicsKitSimulator, PoolsAreIndependent)
{
    PhysicsKitSizeInfo sizes;
    sizes.rigidBodiesCount = 1;
    sizes.rigidParticleCount = 1;
    sizes.animatedBodiesCount = 1;
    auto simulator = PhysicsKitSimulator::CreateSimulator(sizes, kEarthGravity);
    ASSERT_NE(simulator->CreateRigidBody(), nullptr);
    // Particles are rigid bodies by type but have their own count, so running out here must not
    // affect them.
    EXPECT_EQ(simulator->CreateRigidBody(), nullptr);
    EXPECT_NE(simulator->CreateRigidParticle(), nullptr);
    EXPECT_NE(simulator->CreateAnimatedBody(), nullptr);
    // The later successful creations do not clear the message.
    EXPECT_EQ(simulator->GetLastMessage(), "Run out of RigidBodies. Increase 'rigidBodiesCount'.");
}

TEST(PhysicsKitSimulator, NullControllerCallbackGivesNoControllerAndNoMessage)
{
    auto simulator = MakeSimulator(kEarthGravity);
    // A null callback is refused quietly, so a null result without a message differs from an empty
    // pool.
    EXPECT_EQ(simulator->CreateRigidBody()->AddController(nullptr, 1), nullptr);
    EXPECT_EQ(simulator->GetLastMessage(), "");
}

TEST(PhysicsKitSimulator, KeepsItsSizeInfoAndGravity)
{
    PhysicsKitSizeInfo sizes;
    sizes.overlappedPairsCount = 1500;
    // A negative count must come back unchanged rather than being clamped.
    sizes.terrainNodesGrowByCount = -1;
    auto simulator = PhysicsKitSimulator::CreateSimulator(sizes, {1.0f, 2.0f, -9.8f});
    EXPECT_EQ(simulator->GetSizeInfo().overlappedPairsCount, 1500);
    EXPECT_EQ(simulator->GetSizeInfo().terrainNodesGrowByCount, -1);
    ExpectNear(simulator->GetGravity(), {1.0f, 2.0f, -9.8f}, 0.0f);
}

TEST(PhysicsKitSimulator, MaterialsKeepFrictionAndRestitutionWithinTheTable)
{
    auto simulator = MakeSimulator(kEarthGravity);
    EXPECT_TRUE(simulator->SetMaterial(1, 0.2f, 0.1f));
    EXPECT_TRUE(simulator->SetMaterial(255, 0.7f, 0.3f));
    float friction = 0.0f;
    float restitution = 0.0f;
    EXPECT_TRUE(simulator->GetMaterial(1, friction, restitution));
    EXPECT_FLOAT_EQ(friction, 0.2f);
    EXPECT_FLOAT_EQ(restitution, 0.1f);
    EXPECT_TRUE(simulator->GetMaterial(255, friction, restitution));
    EXPECT_FLOAT_EQ(friction, 0.7f);
    // These are the indexes just outside the table on either side. Both calls must report failure
    // rather than touch a neighbouring entry.
    for (int32_t outside : {-1, 256})
    {
        EXPECT_FALSE(simulator->SetMaterial(outside, 0.9f, 0.9f));
        EXPECT_FALSE(simulator->GetMaterial(outside, friction, restitution));
    }
}

TEST(PhysicsKitSimulator, CollisionTableStartsAsImpulseAndIsSymmetric)
{
    auto simulator = MakeSimulator(kEarthGravity);
    PhysicsKitCollisionTable& table = simulator->GetCollisionTable();
    EXPECT_EQ(table.Get(0, 0), PhysicsKitResponse::Impulse);
    EXPECT_EQ(table.Get(0, PhysicsKitCollisionTable::kTerrainId), PhysicsKitResponse::Impulse);
    // Each pair is set in one order and read in the other, which fails if only one of the two
    // orders is stored.
    table.Set(0, -1, PhysicsKitResponse::ImpulseAndCallback);
    table.Set(3, 5, PhysicsKitResponse::Ignore);
    EXPECT_EQ(table.Get(-1, 0), PhysicsKitResponse::ImpulseAndCallback);
    EXPECT_EQ(table.Get(5, 3), PhysicsKitResponse::Ignore);
    EXPECT_EQ(table.Get(0, 0), PhysicsKitResponse::Impulse);
    // Ids -2 and 64 are out of range: setting them has no effect, and reading them gives the
    // default Impulse.
    table.Set(-2, 0, PhysicsKitResponse::Ignore);
    table.Set(0, 64, PhysicsKitResponse::Ignore);
    EXPECT_EQ(table.Get(-2, 0), PhysicsKitResponse::Impulse);
    EXPECT_EQ(table.Get(0, 64), PhysicsKitResponse::Impulse);
    // Shows that the write to 64 did not land on the id before it.
    EXPECT_EQ(table.Get(0, 63), PhysicsKitResponse::Impulse);
}

TEST(PhysicsKitSimulator, AdvanceRunsTheStepsTheFrameTimeCompletes)
{
    struct Case
    {
        float frameTime;
        int32_t steps;
    };
    const float step = PhysicsKitSimulator::kStepTime;
    // The cases share one simulator, so their order matters. Half a step gives 0 and the next half
    // completes 1; 2.5 steps give 2 and leave a half for the case after it. A negative time adds
    // nothing. After the one-second frame runs 8 steps, neither a zero frame nor 0.9 of a step
    // runs another, so no backlog is carried on.
    const Case cases[] = {{step, 1},        {step * 0.5f, 0}, {step * 0.5f, 1}, {step * 2.5f, 2},
                          {step * 0.5f, 1}, {0.0f, 0},        {-1.0f, 0},       {step * 3.0f, 3},
                          {1.0f, 8},        {0.0f, 0},        {step * 0.9f, 0}};
    auto simulator = MakeSimulator(kEarthGravity);
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(index++);
        EXPECT_EQ(simulator->Advance(c.frameTime), c.steps);
    }
}

TEST(PhysicsKitSimulator, AFrameTimeThatIsNotFiniteOrIsNegativeChangesNothing)
{
    const float step = PhysicsKitSimulator::kStepTime;
    const float infinity = std::numeric_limits<float>::infinity();
    for (const float invalid :
         {std::numeric_limits<float>::quiet_NaN(), infinity, -infinity, -step, -0.001f})
    {
        SCOPED_TRACE(invalid);
        EXPECT_FALSE(PhysicsKitSimulator::IsValidFrameTime(invalid));
        auto simulator = MakeSimulator(kEarthGravity);
        // Half a step is waiting when the invalid time arrives. The next half must complete
        // exactly one step, so the invalid call may neither add to the waiting time nor clear it.
        EXPECT_EQ(simulator->Advance(step * 0.5f), 0);
        EXPECT_EQ(simulator->Advance(invalid), 0);
        EXPECT_EQ(simulator->Advance(step * 0.5f), 1);
        EXPECT_EQ(simulator->Advance(step), 1);
    }
    // Zero is valid, though it completes no step.
    EXPECT_TRUE(PhysicsKitSimulator::IsValidFrameTime(0.0f));
}

TEST(PhysicsKitSimulator, ManyFramesOfOneStepEachNeverDriftIntoZeroOrTwo)
{
    auto simulator = MakeSimulator(kEarthGravity);
    for (int frame = 0; frame < 5000; ++frame)
    {
        // Rounding errors that built up in the carried time would sooner or later make a frame run
        // no step or two. The assert stops at the first such frame and prints its number.
        ASSERT_EQ(simulator->Advance(PhysicsKitSimulator::kStepTime), 1) << frame;
    }
}

TEST(PhysicsKitSimulator, BodiesKnowTheirKindAndCreationOrder)
{
    auto simulator = MakeSimulator(kEarthGravity);
    PhysicsKitRigidBody* rigid = simulator->CreateRigidBody();
    PhysicsKitAnimatedBody* animated = simulator->CreateAnimatedBody();
    PhysicsKitRigidBody* particle = simulator->CreateRigidParticle();
    EXPECT_EQ(rigid->AsRigidBody(), rigid);
    EXPECT_EQ(animated->AsRigidBody(), nullptr);
    EXPECT_FALSE(rigid->IsParticle());
    EXPECT_TRUE(particle->IsParticle());
    // Serials count from 0 across all kinds in order of creation, although each kind comes from
    // its own pool.
    EXPECT_EQ(rigid->GetSerial(), 0);
    EXPECT_EQ(animated->GetSerial(), 1);
    EXPECT_EQ(particle->GetSerial(), 2);
}
