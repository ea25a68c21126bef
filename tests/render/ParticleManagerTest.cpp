/*
 * Checks the way from a spawn descriptor to a particle type: Emit looks up the type by name, hands
 * it a record made from the descriptor and lists it as active. The tests of CPSpawnDescriptor come
 * first, since a record owns a copy of the descriptor's chain and relies on its copying. The
 * manager tests then register recording types, which keep the records and count the resets they
 * get. The rest covers Reset, the numbered prototypes and the emitter records found by name.
 */
#include "Render/PParticleManager.h"
#include "Render/PParticleSystem.h"
#include "core/PSpawnDescriptor.h"
#include "core/Random.h"

#include "tests/render/ParticleTestTypes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using testing::ElementsAre;
using testing::IsEmpty;

namespace
{

constexpr float kTwoPi = 6.2831853f;

// Does nothing; the tests only compare its address.
void FlameHit(CPGameObject&, CPParticleState&) {}

// The vectors and float parameters differ from one another, as do the two flags, so a field copied
// into the wrong place shows up in a comparison.
CPSpawnDescriptor Descriptor(const std::string& typeName, float first)
{
    CPSpawnDescriptor descriptor;
    descriptor.typeName = typeName;
    descriptor.position = D3DXVECTOR3(1.0f, 2.0f, 3.0f);
    descriptor.velocity = D3DXVECTOR3(4.0f, 5.0f, 6.0f);
    descriptor.parameterVector = D3DXVECTOR3(7.0f, 8.0f, 9.0f);
    descriptor.thirdParameter = 0.3f;
    descriptor.secondParameter = 0.2f;
    descriptor.firstParameter = first;
    descriptor.flag = 1;
    descriptor.secondFlag = 2;
    return descriptor;
}

// Appends a copy of `link` at the end of the chain that starts at `first`.
void Chain(CPSpawnDescriptor& first, const CPSpawnDescriptor& link)
{
    CPSpawnDescriptor* last = &first;
    while (last->next != nullptr)
        last = last->next.get();
    // The copy is made before it is attached, so passing the same descriptor twice is fine: the
    // link is copied while its next is still null, and no cycle arises. If the link has a chain of
    // its own, that is copied too.
    last->next = std::make_unique<CPSpawnDescriptor>(link);
}

// Lists a chain by its first parameters, in order, so that one comparison covers both its length
// and its sequence.
std::vector<float> FirstParameters(const CPSpawnDescriptor* first)
{
    std::vector<float> values;
    for (const CPSpawnDescriptor* link = first; link != nullptr; link = link->next.get())
        values.push_back(link->firstParameter);
    return values;
}

using ParticleManagerTest = ParticleTest;

} // namespace

TEST(SpawnDescriptor, StartsEmpty)
{
    const CPSpawnDescriptor descriptor;
    EXPECT_EQ(descriptor.typeName, "");
    EXPECT_EQ(descriptor.position, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(descriptor.velocity, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(descriptor.firstParameter, 0.0f);
    EXPECT_EQ(descriptor.flag, 0);
    EXPECT_EQ(descriptor.secondFlag, 0);
    EXPECT_EQ(descriptor.next, nullptr);
    EXPECT_EQ(descriptor.count, 0u);
    EXPECT_EQ(descriptor.hitCallback, nullptr);
    EXPECT_EQ(descriptor.object.Get(), nullptr);
}

TEST(SpawnDescriptor, CopiesCopyTheWholeChain)
{
    CPSpawnDescriptor first = Descriptor("a", 1.0f);
    Chain(first, Descriptor("b", 2.0f));
    Chain(first, Descriptor("c", 3.0f));
    CPSpawnDescriptor copy = first;
    // Changed after the copy was made: the copy must still show 2 there, so its links are its own.
    first.next->firstParameter = 20.0f;
    EXPECT_THAT(FirstParameters(&copy), ElementsAre(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(copy.next->next->typeName, "c");

    CPSpawnDescriptor assigned = Descriptor("z", 9.0f);
    Chain(assigned, Descriptor("y", 8.0f));
    assigned = copy;
    EXPECT_THAT(FirstParameters(&assigned), ElementsAre(1.0f, 2.0f, 3.0f));
    // Assigning a link of its own chain keeps that link's values and chain.
    assigned = *assigned.next;
    EXPECT_THAT(FirstParameters(&assigned), ElementsAre(2.0f, 3.0f));
    // The same for a move, whose source is also owned by the target.
    assigned = std::move(*assigned.next);
    EXPECT_THAT(FirstParameters(&assigned), ElementsAre(3.0f));
}

// Chains are copied and ended link by link, never by recursion.
TEST(SpawnDescriptor, LongChainsCopyAndEndSafely)
{
    // Enough links that one stack frame for each would likely exhaust the stack, both when copying
    // and when the chains end at the close of the test.
    constexpr std::size_t kLinks = 200000;
    CPSpawnDescriptor first;
    CPSpawnDescriptor* last = &first;
    for (std::size_t i = 1; i < kLinks; ++i)
    {
        // Appends through a pointer to the last link. The Chain helper walks from the start each
        // time, which would add up to some 20 billion steps here.
        last->next = std::make_unique<CPSpawnDescriptor>();
        last = last->next.get();
    }
    const CPSpawnDescriptor copy = first;
    EXPECT_EQ(copy.ChainLength(), kLinks);
    const CPEmissionRecord record(first, 0.0f);
    // The record takes over the values of the first link itself, so its chain starts at the second
    // and is one shorter.
    EXPECT_EQ(record.chain->ChainLength(), kLinks - 1);
}

TEST(ParticleManagerGlobal, GetParticleManagerReturnsTheGlobal)
{
    CPParticleManager* previous = g_ParticleManager;
    CPParticleManager manager;
    g_ParticleManager = &manager;
    EXPECT_EQ(GetParticleManager(), &manager);
    g_ParticleManager = nullptr;
    EXPECT_EQ(GetParticleManager(), nullptr);
    // Puts the former manager back, as the global must not go on pointing at a local object that
    // is about to end.
    g_ParticleManager = previous;
}

TEST_F(ParticleManagerTest, EmitHandsTheTypeARecordOfTheDescriptor)
{
    RecordingParticleType* type = AddRecordingType("smoke");
    CPGameObject* car = MakeOwner(0.0f, 0.0f, 0.0f, "car");
    CPSpawnDescriptor descriptor = Descriptor("smoke", 0.1f);
    descriptor.count = 7;
    descriptor.object = car;
    manager.Emit(descriptor);
    ASSERT_EQ(type->records.size(), 1u);
    const CPEmissionRecord& record = type->records[0];
    EXPECT_EQ(record.position, D3DXVECTOR3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(record.velocity, D3DXVECTOR3(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(record.parameterVector, D3DXVECTOR3(7.0f, 8.0f, 9.0f));
    EXPECT_EQ(record.firstParameter, 0.1f);
    EXPECT_EQ(record.secondParameter, 0.2f);
    EXPECT_EQ(record.thirdParameter, 0.3f);
    EXPECT_EQ(record.flag, 1);
    EXPECT_EQ(record.secondFlag, 2);
    EXPECT_EQ(record.count, 7u);
    EXPECT_EQ(record.object.Get(), car);
    // A descriptor without a next link gives a record without a chain, so a type has to expect
    // null here.
    EXPECT_EQ(record.chain, nullptr);
}

TEST_F(ParticleManagerTest, EachRecordDrawsAFreshWholeDegreeYaw)
{
    RecordingParticleType* type = AddRecordingType("smoke");
    // The same seed is set twice: once for the emitting, once to replay the numbers. This also
    // fixes that Emit draws exactly one random number per record, as an extra draw would shift
    // those after it.
    EngineSeed(5);
    for (int i = 0; i < 20; ++i)
        manager.Emit(Descriptor("smoke", 0.0f));
    EngineSeed(5);
    for (int i = 0; i < 20; ++i)
    {
        // The factor turns degrees into radians. The largest remainder, 359, gives about 6.266,
        // which stays below the full turn.
        const float expected = static_cast<float>(EngineRand() % 360) * 0.017453292f;
        EXPECT_EQ(type->records[i].yaw, expected);
        EXPECT_GE(type->records[i].yaw, 0.0f);
        EXPECT_LT(type->records[i].yaw, kTwoPi);
    }
}

// The flame thrower's callback has a pointer-sized field of its own; the
// 32-bit count is left as it is.
TEST_F(ParticleManagerTest, TheHitCallbackTravelsBesideTheCount)
{
    static_assert(sizeof(CPSpawnDescriptor::HitCallback) == sizeof(void*));
    RecordingParticleType* type = AddRecordingType("firethrower");
    CPSpawnDescriptor descriptor = Descriptor("firethrower", 0.9f);
    descriptor.hitCallback = &FlameHit;
    // The largest 32-bit value, which must arrive unchanged while the callback is set as well.
    descriptor.count = 0xFFFFFFFFu;
    // Links a copy of the descriptor to itself, so that the callback is checked in the record and
    // also in the chain it carries.
    Chain(descriptor, descriptor);
    manager.Emit(descriptor);
    ASSERT_EQ(type->records.size(), 1u);
    EXPECT_EQ(type->records[0].hitCallback, &FlameHit);
    EXPECT_EQ(type->records[0].count, 0xFFFFFFFFu);
    EXPECT_EQ(type->records[0].chain->hitCallback, &FlameHit);
}

TEST_F(ParticleManagerTest, TheRecordHoldsADeepCopyOfTheChain)
{
    RecordingParticleType* type = AddRecordingType("spark");
    CPSpawnDescriptor descriptor = Descriptor("spark", 1.0f);
    Chain(descriptor, Descriptor("dust", 2.0f));
    Chain(descriptor, Descriptor("smoke", 3.0f));
    manager.Emit(descriptor);
    // The caller may change or end its descriptor once Emit returns; the record must still hold 2.
    descriptor.next->firstParameter = 20.0f;
    ASSERT_EQ(type->records.size(), 1u);
    EXPECT_THAT(FirstParameters(type->records[0].chain.get()), ElementsAre(2.0f, 3.0f));
    EXPECT_EQ(type->records[0].chain->typeName, "dust");
}

TEST_F(ParticleManagerTest, UnknownOrEndedTypesReceiveNothing)
{
    RecordingParticleType* ended = AddRecordingType("gone");
    // The name stays registered although the type has ended. Emit must treat it like an unknown
    // name: nothing is sent and nothing becomes active.
    delete ended;
    manager.Emit(Descriptor("gone", 0.0f));
    manager.Emit(Descriptor("unknown", 0.0f));
    EXPECT_THAT(manager.GetActiveTypes(), IsEmpty());
}

// The active list holds each type once, in the order of first emission. "live" is left out because
// it already reports live particles, yet it still receives its record.
TEST_F(ParticleManagerTest, TypesWithoutLiveParticlesBecomeActiveOnce)
{
    RecordingParticleType* smoke = AddRecordingType("smoke");
    RecordingParticleType* live = AddRecordingType("live");
    RecordingParticleType* dust = AddRecordingType("dust");
    live->SetLive(true);
    manager.Emit(Descriptor("smoke", 0.0f));
    manager.Emit(Descriptor("live", 0.0f));
    manager.Emit(Descriptor("dust", 0.0f));
    manager.Emit(Descriptor("smoke", 0.0f));
    EXPECT_THAT(manager.GetActiveTypes(), ElementsAre(smoke, dust));
    EXPECT_EQ(smoke->records.size(), 2u);
    EXPECT_EQ(live->records.size(), 1u);
}

// Reset reaches registered types that never became active as well, and passes over one that has
// ended. The active list is empty afterwards.
TEST_F(ParticleManagerTest, ResetResetsEveryTypeAndEmptiesTheActiveList)
{
    RecordingParticleType* smoke = AddRecordingType("smoke");
    RecordingParticleType* idle = AddRecordingType("idle");
    delete AddRecordingType("ended");
    manager.Emit(Descriptor("smoke", 0.0f));
    manager.Reset();
    EXPECT_EQ(smoke->resets, 1);
    EXPECT_EQ(idle->resets, 1);
    EXPECT_THAT(manager.GetActiveTypes(), IsEmpty());
}

namespace
{

// On reset, registers a new type under a new name each time.
class RegisteringType : public RecordingParticleType
{
public:
    // Keeps a reference to the manager, which must outlive this object.
    explicit RegisteringType(CPParticleManager& manager) : m_manager(manager) {}
    void Reset() override
    {
        // Runs first because it raises the reset count that goes into the new names; the first
        // reset thus adds "added 1 0" to "added 1 49".
        RecordingParticleType::Reset();
        for (int i = 0; i < 50; ++i)
            m_manager.AddType("added " + std::to_string(resets) + " " + std::to_string(i), nullptr);
    }

private:
    CPParticleManager& m_manager;
};

} // namespace

// The type adds 50 entries while the manager is still going through its types. The manager's walk
// must survive its own list changing and must not reset the type a second time.
TEST_F(ParticleManagerTest, ATypeMayRegisterTypesWhileBeingReset)
{
    auto* type = new RegisteringType(manager);
    manager.AddType("registering", type);
    manager.Reset();
    EXPECT_EQ(type->resets, 1);
    // The name was registered without a type, so looking it up gives null just as for an unknown
    // name.
    EXPECT_EQ(manager.FindType("added 1 0"), nullptr);
}

TEST_F(ParticleManagerTest, ResetWithoutTypesOnlyEmptiesTheActiveList)
{
    CPParticleManager empty;
    empty.Reset();
    EXPECT_THAT(empty.GetActiveTypes(), IsEmpty());
}

TEST_F(ParticleManagerTest, ClonePrototypeClonesValidNumbersOnly)
{
    CPEmitterRecord puff;
    puff.typeName = "smoke";
    manager.AddEmitterRecord("puff", puff);
    auto* flame = new CPParticleSystem(nullptr, {"puff"});
    flame->SetInterval(0.1f);
    flame->SetLifetime(3.0f);
    manager.AddPrototype(flame);
    auto* ended = new CPParticleSystem(nullptr);
    manager.AddPrototype(ended);
    // The ended prototype keeps its slot, so the numbers of the others do not shift. Number 1 then
    // gives no clone, and the count stays at 2.
    delete ended;

    const CPRefPtrT<CPParticleSystem> clone = manager.ClonePrototype(0);
    ASSERT_TRUE(clone.IsSet());
    EXPECT_NE(clone.Get(), flame);
    EXPECT_EQ(clone->GetInterval(), 0.1f);
    EXPECT_EQ(clone->GetLifetime(), 3.0f);
    EXPECT_THAT(clone->GetEmitterNames(), ElementsAre("puff"));
    // One below the range, the ended prototype, the first number past the end and one far beyond
    // it.
    for (int number : {-1, 1, 2, 1000})
        EXPECT_FALSE(manager.ClonePrototype(number).IsSet()) << "number " << number;
    EXPECT_EQ(manager.GetPrototypeCount(), 2u);
}

TEST_F(ParticleManagerTest, EmitterRecordsAreFoundByExactName)
{
    CPEmitterRecord puff;
    puff.speed = 2.0f;
    manager.AddEmitterRecord("puff", puff);
    puff.speed = 3.0f;
    // Adding under a known name replaces the record, so the speed becomes 3. Names are compared
    // with their case, and "Puff" is not found.
    manager.AddEmitterRecord("puff", puff);
    ASSERT_NE(manager.FindEmitterRecord("puff"), nullptr);
    EXPECT_EQ(manager.FindEmitterRecord("puff")->speed, 3.0f);
    EXPECT_EQ(manager.FindEmitterRecord("Puff"), nullptr);
}
