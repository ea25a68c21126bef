/*
 * Runs the particle system task with chosen frame times and checks what reaches a recording
 * particle type. Each test puts emitter records into the manager, builds a system that copies the
 * records its names lead to, and then either steps the system through the global frame time or
 * calls Emit directly. What the system emits arrives in the records of the type registered as
 * "smoke", where positions, velocities and counts are compared. The order matters: a record has to
 * be in the manager before the system is constructed, because the names are looked up at that
 * moment. The last tests leave the stepping to the frame loop and watch the task list as well.
 */
#include "Render/PMaterial.h"
#include "Render/PParticleManager.h"
#include "Render/PParticleSystem.h"
#include "Render/PRenderObject.h"
#include "core/FrameLoop.h"
#include "core/PScriptTask.h"
#include "core/Random.h"
#include "weapons/PWeaponComponent.h"

#include "tests/render/ParticleTestTypes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using testing::ElementsAre;
using testing::IsEmpty;

namespace
{

// Absolute tolerance, used alike for positions, velocities, seconds and radians, so it only suits
// values of a small size like those here.
constexpr float kTolerance = 1e-4f;

// Weapon component that keeps every hit in three parallel vectors, where index i in each belongs
// to the same hit. Tests place it on the stack, so an object that outlives the test body has to
// let go of it first.
class HitRecorder : public CPWeaponComponent
{
public:
    void OnAnimationEnd() override {}
    void Update() override {}
    void OnHit(const D3DXVECTOR3& point, const D3DXVECTOR3& direction, float amount, bool,
               bool) override
    {
        points.push_back(point);
        directions.push_back(direction);
        amounts.push_back(amount);
    }

    std::vector<D3DXVECTOR3> points;
    std::vector<D3DXVECTOR3> directions;
    std::vector<float> amounts;
};

// Checks each component on its own, so a failure shows which axis is off.
void ExpectNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, kTolerance);
    EXPECT_NEAR(actual.y, expected.y, kTolerance);
    EXPECT_NEAR(actual.z, expected.z, kTolerance);
}

// The angle in radians from the dot product. Neither vector needs unit length, but a zero vector
// would divide by zero and give no usable angle.
float AngleBetween(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return std::acos(D3DXVec3Dot(&a, &b) / (D3DXVec3Length(&a) * D3DXVec3Length(&b)));
}

// Emitter records of type "smoke" (speed 2 along +x unless changed), a
// recording type for them, and an owner at (1, 2, 3).
class ParticleSystemTest : public ParticleTest
{
protected:
    void SetUp() override
    {
        // The base makes the fixture's manager the global one, which is where systems look up
        // their names.
        ParticleTest::SetUp();
        smoke = AddRecordingType("smoke");
        owner = MakeOwner(1.0f, 2.0f, 3.0f);
    }

    // Adding a name a second time replaces its record, which the tests that loop over directions
    // rely on. The spread is left at its default, so the particles of these records start without
    // an offset.
    void AddRecord(const std::string& name, const D3DXVECTOR3& direction, int coneAngle = 0,
                   float first = 0.0f)
    {
        CPEmitterRecord record;
        record.typeName = "smoke";
        record.direction = direction;
        record.speed = 2.0f;
        record.coneAngle = coneAngle;
        record.firstParameter = first;
        // These fractions are exact in binary, so tests can compare the passed-on vector with
        // plain equality.
        record.parameterVector = D3DXVECTOR3(0.5f, 0.25f, 0.125f);
        record.flag = 1;
        manager.AddEmitterRecord(name, record);
    }

    // Builds a system that is already running. Tests set lifetime, damage and source afterwards,
    // which works because only an update or an Emit uses them. Nobody deletes the result here; the
    // base fixture removes what a test leaves alive.
    CPParticleSystem* MakeSystem(std::vector<std::string> names, float interval)
    {
        auto* system = new CPParticleSystem(owner, std::move(names));
        system->SetInterval(interval);
        system->Begin();
        return system;
    }

    static void Step(CPParticleSystem& system, float frameTime)
    {
        // Update takes no argument and reads the frame time from this global, so it has to be set
        // first.
        g_FrameTime = frameTime;
        system.Update();
    }

    // Registered with the manager as "smoke". Tests that register another type under that name
    // must read the new one, since emissions no longer come here.
    RecordingParticleType* smoke = nullptr;
    // A plain pointer that does not notice the object's end, so tests that delete the owner also
    // set it to null.
    CPGameObject* owner = nullptr;
};

} // namespace

TEST_F(ParticleSystemTest, StartsAsTheDefaultEmitterTask)
{
    const CPParticleSystem system(owner);
    EXPECT_EQ(system.GetTypeName(), "CPParticleSystem");
    EXPECT_EQ(system.GetTag(), 1);
    EXPECT_EQ(system.GetKey(), 5000);
    EXPECT_FALSE(system.IsActive());
    EXPECT_EQ(system.GetInterval(), 0.5f);
    // A negative lifetime sets no end: systems that keep this default go on emitting however much
    // time has passed.
    EXPECT_EQ(system.GetLifetime(), -1.0f);
    EXPECT_EQ(system.GetDamage(), 0.0f);
    EXPECT_EQ(system.GetOwner(), owner);
    EXPECT_EQ(system.GetSource(), nullptr);
}

// Names without a record (and every name without a manager) are kept but give
// no record; the records' directions become unit vectors in the manager.
TEST_F(ParticleSystemTest, RecordsAreCopiedForKnownNamesOnly)
{
    // The length of (0, 3, 4) is 5, which gives the unit vector (0, 0.6, 0.8) expected below.
    AddRecord("puff", {0.0f, 3.0f, 4.0f}, 0, 1.0f);
    AddRecord("spark", {0.0f, 0.0f, 0.0f}, 0, 2.0f);
    const CPParticleSystem system(owner, {"puff", "missing", "spark", "puff"});
    EXPECT_THAT(system.GetEmitterNames(), ElementsAre("puff", "missing", "spark", "puff"));
    // Four names give three records: "missing" adds none, and the second "puff" adds its own. The
    // order follows the names, so index 1 is "spark" and not a gap.
    ASSERT_EQ(system.GetRecords().size(), 3u);
    EXPECT_EQ(system.GetRecords()[0].firstParameter, 1.0f);
    EXPECT_EQ(system.GetRecords()[1].firstParameter, 2.0f);
    ExpectNear(system.GetRecords()[0].direction, {0.0f, 0.6f, 0.8f});
    ExpectNear(manager.FindEmitterRecord("puff")->direction, {0.0f, 0.6f, 0.8f});
    // A zero vector has no unit vector, so it has to stay zero instead of being divided by its
    // length.
    EXPECT_EQ(system.GetRecords()[1].direction, D3DXVECTOR3(0.0f, 0.0f, 0.0f));

    g_ParticleManager = nullptr;
    const CPParticleSystem alone(owner, {"puff"});
    EXPECT_THAT(alone.GetRecords(), IsEmpty());
    g_ParticleManager = &manager;
}

TEST_F(ParticleSystemTest, RepeatedNamesGiveAtMostTheRecordLimit)
{
    AddRecord("puff", {1.0f, 0.0f, 0.0f});
    // Every repeat counts as a record of its own, so a thousand names run into the limit. The test
    // holds only while kMaxRecords is no larger than 1000.
    const std::vector<std::string> names(1000, "puff");
    const CPParticleSystem system(owner, names);
    EXPECT_EQ(system.GetRecords().size(), CPParticleSystem::kMaxRecords);
}

TEST_F(ParticleSystemTest, EmitsOncePerIntervalAndKeepsTheRest)
{
    AddRecord("puff", {1.0f, 0.0f, 0.0f});
    CPParticleSystem* system = MakeSystem({"puff"}, 0.5f);
    // 1.2 s holds two whole intervals of 0.5 s, and the remaining 0.2 s stays on the clock while
    // the elapsed time keeps the full 1.2 s.
    Step(*system, 1.2f);
    EXPECT_EQ(smoke->records.size(), 2u);
    EXPECT_NEAR(system->GetTime(), 0.2f, kTolerance);
    EXPECT_NEAR(system->GetElapsed(), 1.2f, kTolerance);
    // The clock goes from 0.2 to 0.4, still short of 0.5; the next step takes it to 0.6 and brings
    // the third emission.
    Step(*system, 0.2f);
    EXPECT_EQ(smoke->records.size(), 2u);
    Step(*system, 0.2f);
    EXPECT_EQ(smoke->records.size(), 3u);
}

// An interval of 0 or less, or not a number, emits once in every update that
// advances the time.
TEST_F(ParticleSystemTest, AnIntervalOfZeroOrLessEmitsOncePerUpdate)
{
    AddRecord("puff", {1.0f, 0.0f, 0.0f});
    for (float interval : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        // A fresh type under the same name takes the emissions of this round, so each interval is
        // counted from zero.
        RecordingParticleType* type = AddRecordingType("smoke");
        CPParticleSystem* system = MakeSystem({"puff"}, interval);
        Step(*system, 0.3f);
        Step(*system, 2.0f);
        // No time passes in this frame, so it emits nothing: three updates give two emissions. The
        // 2 s frame before it also emitted just once, as there is no interval to divide it by.
        Step(*system, 0.0f);
        EXPECT_EQ(type->records.size(), 2u) << "interval " << interval;
        EXPECT_EQ(system->GetTime(), 0.0f) << "interval " << interval;
        EXPECT_NEAR(system->GetElapsed(), 2.3f, kTolerance) << "interval " << interval;
    }
}

TEST_F(ParticleSystemTest, ALongBacklogIsCutAtTheEmissionLimit)
{
    AddRecord("puff", {1.0f, 0.0f, 0.0f});
    CPParticleSystem* system = MakeSystem({"puff"}, 0.001f);
    // 10 s at 0.001 s would call for about 10000 emissions. The update stops at its limit and
    // drops the rest of the backlog, so the clock ends at no more than one interval and the next
    // frame does not carry on with it.
    Step(*system, 10.0f);
    EXPECT_EQ(smoke->records.size(),
              static_cast<std::size_t>(CPParticleSystem::kMaxEmissionsPerUpdate));
    EXPECT_LE(system->GetTime(), 0.001f);
}

TEST_F(ParticleSystemTest, ANonFiniteFrameTimeRestartsTheClock)
{
    AddRecord("puff", {1.0f, 0.0f, 0.0f});
    CPParticleSystem* system = MakeSystem({"puff"}, 0.5f);
    // Subtracting intervals from an infinite clock would never bring it down, so the clock goes
    // back to 0, and the 0.6 s that follow emit once as from a fresh start.
    Step(*system, std::numeric_limits<float>::infinity());
    EXPECT_EQ(system->GetTime(), 0.0f);
    Step(*system, 0.6f);
    EXPECT_EQ(smoke->records.size(), 1u);
}

TEST_F(ParticleSystemTest, BeginRestartsTheClocksAndStartsAnIdleSystemOnly)
{
    AddRecord("puff", {1.0f, 0.0f, 0.0f});
    CPParticleSystem* system = MakeSystem({"puff"}, 0.5f);
    Step(*system, 0.7f);
    // The 0.7 s step left 0.2 s on the clock. Begin returns false because the system is already
    // running, yet it still sets the clock back.
    EXPECT_FALSE(system->Begin());
    EXPECT_EQ(system->GetTime(), 0.0f);
    // Only a system that is no longer active can be started again, which is what makes the next
    // Begin return true.
    system->Finish();
    EXPECT_TRUE(system->Begin());
    EXPECT_EQ(system->GetTime(), 0.0f);
    EXPECT_EQ(system->GetElapsed(), 0.0f);
    EXPECT_TRUE(system->IsActive());
}

// Lifetime 2, interval 0.5, frames of 0.45 s: the fourth emission (in the
// fifth frame) brings the elapsed time above 2 and finishes the system; the
// flame material goes on once, in the update whose emission crosses 1.
TEST_F(ParticleSystemTest, ALifetimeFinishesTheSystemAndHalfwayAppliesTheFlameMaterial)
{
    AddRecord("puff", {1.0f, 0.0f, 0.0f});
    auto* mesh = new CPRenderObject(owner);
    // The flame material shows up on the owner's static mesh, so the owner needs one for the test
    // to watch.
    owner->SetVisual(mesh, CPGameObject::kStaticMesh);
    auto* material = new CPMaterial;
    owner->SetFlameMaterial(material);
    CPParticleSystem* system = MakeSystem({"puff"}, 0.5f);
    system->SetLifetime(2.0f);
    std::vector<bool> finished;
    std::vector<bool> flaming;
    // The cap of ten frames ends the loop even if the system never finishes; the size of the list
    // then fails the check.
    while (!system->IsFinished() && finished.size() < 10)
    {
        // After each frame the clock reads 0.45, 0.4, 0.35, 0.3 and 0.25, so the first frame emits
        // nothing and each later one emits once. The elapsed time runs 0.45, 0.9, 1.35, 1.8, 2.25:
        // it passes the half at the third frame and the end at the fifth.
        Step(*system, 0.45f);
        finished.push_back(system->IsFinished());
        flaming.push_back(mesh->GetMaterial().Get() == material);
        // Taking the material off after each frame means that a true entry marks a frame in which
        // it was applied, not one in which it was merely still there.
        mesh->SetMaterial(nullptr);
    }
    EXPECT_THAT(finished, ElementsAre(false, false, false, false, true));
    EXPECT_THAT(flaming, ElementsAre(false, false, true, false, false));
    EXPECT_EQ(smoke->records.size(), 4u);
}

TEST_F(ParticleSystemTest, DamageHurtsTheSourceAndTheOwnersScriptOwnerEachEmission)
{
    AddRecord("puff", {1.0f, 0.0f, 0.0f});
    // Adding the owner as its child makes this object the one that takes the owner's share of the
    // damage.
    CPGameObject* parent = MakeOwner(0.0f, 0.0f, 0.0f, "parent");
    parent->AddChild(owner);
    CPGameObject* source = MakeOwner(7.0f, 8.0f, 9.0f, "source");
    HitRecorder parentHits;
    HitRecorder sourceHits;
    parent->SetWeaponComponent(&parentHits);
    source->SetWeaponComponent(&sourceHits);
    CPParticleSystem* system = MakeSystem({"puff"}, 0.5f);
    system->SetDamage(3.0f);
    system->SetSource(source);
    // Two emissions fall into 1.1 s, so each recorder gets two hits with the full damage of 3; the
    // amount is not split between them.
    Step(*system, 1.1f);
    EXPECT_THAT(parentHits.amounts, ElementsAre(3.0f, 3.0f));
    EXPECT_EQ(parentHits.points[0], D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(parentHits.directions[0], D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    EXPECT_THAT(sourceHits.amounts, ElementsAre(3.0f, 3.0f));
    // The source is hit at its own position, not at that of the emitting owner.
    EXPECT_EQ(sourceHits.points[0], D3DXVECTOR3(7.0f, 8.0f, 9.0f));
    // The direction for the source is random, with each component between -0.5 and 0.5, so only
    // its range can be checked.
    for (const D3DXVECTOR3& direction : sourceHits.directions)
    {
        EXPECT_LE(std::fabs(direction.x), 0.5f);
        EXPECT_LE(std::fabs(direction.y), 0.5f);
        EXPECT_LE(std::fabs(direction.z), 0.5f);
    }

    // The system must notice that its source has ended. With 0.1 s left on the clock the next 0.5
    // s bring a third emission, which now hits the parent alone.
    delete source;
    Step(*system, 0.5f);
    EXPECT_EQ(sourceHits.amounts.size(), 2u);
    EXPECT_EQ(parentHits.amounts.size(), 3u);
    // The parent lives on until the fixture's teardown, but the recorder ends with this function,
    // so the pointer to it has to go first.
    parent->SetWeaponComponent(nullptr);
}

// Spread 0 and cone 0: the first particle starts at the owner's position, and
// the velocity is the speed along the direction, turned by the owner.
TEST_F(ParticleSystemTest, ANarrowRecordStartsAtTheOwnerAlongItsTurnedDirection)
{
    AddRecord("puff", {1.0f, 0.0f, 0.0f});
    D3DXQUATERNION quarterTurn;
    const D3DXVECTOR3 up(0.0f, 0.0f, 1.0f);
    // A quarter turn about +z carries +x to +y, so the speed of 2 along (1, 0, 0) becomes the
    // velocity (0, 2, 0).
    D3DXQuaternionRotationAxis(&quarterTurn, &up, D3DX_PI / 2.0f);
    owner->SetRotation(quarterTurn.x, quarterTurn.y, quarterTurn.z, quarterTurn.w);
    // The new rotation has to reach the owner's transforms before the emission uses them.
    owner->UpdateTransforms();
    CPParticleSystem* system = MakeSystem({"puff"}, 0.5f);
    // Calling Emit directly passes by the clock and gives exactly one emission.
    system->Emit();
    ASSERT_EQ(smoke->records.size(), 1u);
    const CPEmissionRecord& record = smoke->records[0];
    ExpectNear(record.position, {1.0f, 2.0f, 3.0f});
    ExpectNear(record.velocity, {0.0f, 2.0f, 0.0f});
    EXPECT_EQ(record.parameterVector, D3DXVECTOR3(0.5f, 0.25f, 0.125f));
    EXPECT_EQ(record.flag, 1);
    EXPECT_EQ(record.secondFlag, 0);
}

// Axes along +z and -z (where the turn axis vanishes) and a zero axis give a
// finite velocity along the axis (+z for zero); a cone below 2 degrees emits
// along the axis.
TEST_F(ParticleSystemTest, DegenerateAxesAndConesEmitAlongTheAxis)
{
    struct Case
    {
        // Given to the manager as it stands, which scales it to unit length unless it is zero.
        D3DXVECTOR3 direction;
        int coneAngle;
        // The speed of 2 along the unit axis: (0, 0, -3) becomes (0, 0, -1) and then (0, 0, -2).
        D3DXVECTOR3 velocity;
    };
    const Case cases[] = {
        {{0.0f, 0.0f, 1.0f}, 0, {0.0f, 0.0f, 2.0f}},
        {{0.0f, 0.0f, -3.0f}, 0, {0.0f, 0.0f, -2.0f}},
        {{0.0f, 0.0f, 0.0f}, 0, {0.0f, 0.0f, 2.0f}},
        {{0.0f, 1.0f, 0.0f}, 1, {0.0f, 2.0f, 0.0f}},
        {{-1.0f, 0.0f, 0.0f}, -7, {-2.0f, 0.0f, 0.0f}},
        {{0.0f, 0.0f, -1.0f}, 1, {0.0f, 0.0f, -2.0f}},
    };
    for (const Case& c : cases)
    {
        RecordingParticleType* type = AddRecordingType("smoke");
        AddRecord("puff", c.direction, c.coneAngle);
        CPParticleSystem* system = MakeSystem({"puff"}, 0.5f);
        // Ten emissions for each case, since a random deviation could be too small to notice in a
        // single one.
        for (int i = 0; i < 10; ++i)
            system->Emit();
        ASSERT_EQ(type->records.size(), 10u);
        for (const CPEmissionRecord& record : type->records)
            ExpectNear(record.velocity, c.velocity);
    }
}

TEST_F(ParticleSystemTest, AConeSpreadsWithinHalfItsOpeningAroundTheAxis)
{
    const D3DXVECTOR3 axis(1.0f, 1.0f, 0.0f);
    AddRecord("puff", axis, 90);
    CPParticleSystem* system = MakeSystem({"puff"}, 0.5f);
    for (int i = 0; i < 200; ++i)
        system->Emit();
    float widest = 0.0f;
    for (const CPEmissionRecord& record : smoke->records)
    {
        // The cone turns the velocity but must not change its length, which stays at the speed of
        // 2.
        EXPECT_NEAR(D3DXVec3Length(&record.velocity), 2.0f, kTolerance);
        widest = std::max(widest, AngleBetween(record.velocity, axis));
    }
    // An opening of 90 degrees allows 45 to each side of the axis. The factor turns degrees into
    // radians, as AngleBetween returns them.
    EXPECT_LT(widest, 45.0f * 0.017453292f + kTolerance);
    // The lower bound shows that the cone is really used: emissions that all followed the axis
    // would also pass the upper one.
    EXPECT_GT(widest, 30.0f * 0.017453292f);
}

TEST_F(ParticleSystemTest, SpreadOffsetsTheStartWithinItsHalfRange)
{
    // Filled in by hand because AddRecord has no argument for the spread.
    CPEmitterRecord record;
    record.typeName = "smoke";
    record.spread = D3DXVECTOR3(1.0f, 2.0f, 0.0f);
    manager.AddEmitterRecord("puff", record);
    CPParticleSystem* system = MakeSystem({"puff"}, 0.5f);
    for (int i = 0; i < 100; ++i)
        system->Emit();
    for (const CPEmissionRecord& emitted : smoke->records)
    {
        const D3DXVECTOR3 offset = emitted.position - D3DXVECTOR3(1.0f, 2.0f, 3.0f);
        EXPECT_LE(std::fabs(offset.x), 1.0f);
        EXPECT_LE(std::fabs(offset.y), 2.0f);
        // A spread of 0 has to leave z exactly at the owner's 3, so this compares without a
        // tolerance.
        EXPECT_EQ(offset.z, 0.0f);
    }
}

// Three records make one emission: the first descriptor with the two others
// chained; only the first starts at the owner's position.
TEST_F(ParticleSystemTest, RecordsEmitAsOneChain)
{
    // The first parameter serves as a label, 1 to 3, that shows below which record ended up where
    // in the chain.
    AddRecord("one", {1.0f, 0.0f, 0.0f}, 0, 1.0f);
    AddRecord("two", {1.0f, 0.0f, 0.0f}, 0, 2.0f);
    AddRecord("three", {1.0f, 0.0f, 0.0f}, 0, 3.0f);
    CPParticleSystem* system = MakeSystem({"one", "two", "three"}, 0.5f);
    system->Emit();
    ASSERT_EQ(smoke->records.size(), 1u);
    const CPEmissionRecord& record = smoke->records[0];
    EXPECT_EQ(record.firstParameter, 1.0f);
    ExpectNear(record.position, {1.0f, 2.0f, 3.0f});
    ASSERT_NE(record.chain, nullptr);
    // The length counts from the descriptor it is asked of, so it covers "two" and "three" but not
    // the first one.
    EXPECT_EQ(record.chain->ChainLength(), 2u);
    EXPECT_EQ(record.chain->firstParameter, 2.0f);
    EXPECT_EQ(record.chain->position, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(record.chain->next->firstParameter, 3.0f);
    EXPECT_EQ(record.chain->next->position, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
}

TEST_F(ParticleSystemTest, WithoutRecordsOrManagerNothingIsEmitted)
{
    CPParticleSystem* empty = MakeSystem({"missing"}, 0.5f);
    Step(*empty, 1.0f);
    AddRecord("puff", {1.0f, 0.0f, 0.0f});
    // Built while the manager is still there, so this system does hold a record; what is tested is
    // the manager being gone at the time of the emission.
    CPParticleSystem* system = MakeSystem({"puff"}, 0.5f);
    g_ParticleManager = nullptr;
    Step(*system, 1.0f);
    g_ParticleManager = &manager;
    EXPECT_THAT(smoke->records, IsEmpty());
}

// An ended owner reads as none, and its system finishes instead of emitting
// at the origin; a system made without an owner emits from the origin.
TEST_F(ParticleSystemTest, ASystemWhoseOwnerEndedFinishesWithoutEmitting)
{
    AddRecord("puff", {0.0f, 1.0f, 0.0f});
    CPParticleSystem* system = MakeSystem({"puff"}, 0.5f);
    system->SetDamage(1.0f);
    // The system is running and 0.6 s would be enough for an emission, so the empty list below is
    // due to the ended owner alone.
    delete owner;
    owner = nullptr;
    EXPECT_EQ(system->GetOwner(), nullptr);
    Step(*system, 0.6f);
    EXPECT_THAT(smoke->records, IsEmpty());
    EXPECT_TRUE(system->IsFinished());

    // The fixture's owner is null by now, so this system never had one, which is a different state
    // from having lost it.
    CPParticleSystem* unowned = MakeSystem({"puff"}, 0.5f);
    unowned->SetOwner(nullptr);
    Step(*unowned, 0.6f);
    ASSERT_EQ(smoke->records.size(), 1u);
    ExpectNear(smoke->records[0].position, {0.0f, 0.0f, 0.0f});
    // Without an owner there is no rotation to apply, so the record's own +y direction is used
    // unchanged.
    ExpectNear(smoke->records[0].velocity, {0.0f, 2.0f, 0.0f});
    EXPECT_FALSE(unowned->IsFinished());
}

// A frame time that is not a number or infinite passes no time: the
// one-second system still finishes once a second has passed.
TEST_F(ParticleSystemTest, AFrameTimeThatIsNotANumberPassesNoTime)
{
    AddRecord("puff", {1.0f, 0.0f, 0.0f});
    CPParticleSystem* system = MakeSystem({"puff"}, 0.25f);
    system->SetLifetime(1.0f);
    // Only the two 0.3 s frames count, giving 0.6 s. Had the NaN been added to the elapsed time,
    // every later comparison with the lifetime would be false and the system would never finish.
    for (const float frameTime : {0.3f, std::nanf(""), INFINITY, -INFINITY, 0.3f})
        Step(*system, frameTime);
    EXPECT_FLOAT_EQ(system->GetElapsed(), 0.6f);
    EXPECT_FALSE(system->IsFinished());
    // The elapsed time goes to 0.9, still below the lifetime of 1, and with the next frame to 1.2,
    // which ends the system.
    Step(*system, 0.3f);
    Step(*system, 0.3f);
    EXPECT_TRUE(system->IsFinished());
    EXPECT_TRUE(std::isfinite(system->GetTime()));
}

TEST_F(ParticleSystemTest, ACloneCopiesSettingsAndRecords)
{
    AddRecord("puff", {1.0f, 0.0f, 0.0f}, 0, 1.0f);
    CPGameObject* source = MakeOwner(0.0f, 0.0f, 0.0f, "source");
    CPParticleSystem* system = MakeSystem({"puff", "missing"}, 0.25f);
    system->SetLifetime(4.0f);
    system->SetDamage(2.0f);
    system->SetSource(source);
    // Replaces the record in the manager after the system took its copy. The clone must carry the
    // system's value 1; a new lookup of the name would give 9.
    AddRecord("puff", {0.0f, 1.0f, 0.0f}, 0, 9.0f);
    CPRefPtr copy;
    system->Clone(copy);
    auto* clone = dynamic_cast<CPParticleSystem*>(copy.Get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetOwner(), owner);
    EXPECT_EQ(clone->GetInterval(), 0.25f);
    EXPECT_EQ(clone->GetLifetime(), 4.0f);
    EXPECT_EQ(clone->GetDamage(), 2.0f);
    EXPECT_EQ(clone->GetSource(), source);
    EXPECT_THAT(clone->GetEmitterNames(), ElementsAre("puff", "missing"));
    ASSERT_EQ(clone->GetRecords().size(), 1u);
    EXPECT_EQ(clone->GetRecords()[0].firstParameter, 1.0f);
    // The original is running, but a clone starts idle and needs its own Begin.
    EXPECT_FALSE(clone->IsActive());
}

// Frames of 0.3 s with interval 0.25 and lifetime 1: one emission a frame;
// the fourth brings the elapsed time above 1, and the frame loop takes the
// finished system out of the task list.
TEST_F(ParticleSystemTest, AnActivatedOwnerRunsItsSystemUntilTheLifetimeEnds)
{
    AddRecord("puff", {1.0f, 0.0f, 0.0f});
    // Not made with MakeSystem, since here activating the owner has to start the system.
    auto* system = new CPParticleSystem(owner, {"puff"});
    system->SetInterval(0.25f);
    system->SetLifetime(1.0f);
    owner->SetVisual(system, CPGameObject::kParticleSystem);
    owner->Activate(CPTask::DefaultKey);
    ASSERT_TRUE(m_runtime.TaskList().Contains(system));
    std::vector<std::size_t> emitted;
    // Two frames more than the system needs, to show that the count stays at 4 after the end.
    for (int frame = 0; frame < 6; ++frame)
    {
        RunFrame(0.3f);
        emitted.push_back(smoke->records.size());
    }
    EXPECT_THAT(emitted, ElementsAre(1u, 2u, 3u, 4u, 4u, 4u));
    EXPECT_FALSE(m_runtime.TaskList().Contains(system));
}

TEST_F(ParticleSystemTest, AnEndedOwnerTakesItsSystemOutOfTheTaskList)
{
    AddRecord("puff", {1.0f, 0.0f, 0.0f});
    auto* system = new CPParticleSystem(owner, {"puff"});
    owner->SetVisual(system, CPGameObject::kParticleSystem);
    owner->Activate(CPTask::DefaultKey);
    // With the default interval of 0.5 s this frame emits once, and that stays the only emission.
    RunFrame(0.6f);
    delete owner;
    owner = nullptr;
    // The system finds its owner gone in this frame, finishes without emitting and leaves the task
    // list.
    RunFrame(0.6f);
    EXPECT_EQ(smoke->records.size(), 1u);
    EXPECT_FALSE(m_runtime.TaskList().Contains(system));
    // The system outlives its owner here, and its link to the owner reads as null instead of
    // dangling.
    EXPECT_EQ(system->GetOwner(), nullptr);
}
