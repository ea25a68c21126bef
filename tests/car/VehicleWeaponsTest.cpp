// The vehicle's weapon on a car standing alone (no level): mounting, the
// ammunition arithmetic, the catalogue records that cannot fire, the spread
// of aims along the spread's own axis, and the flame particles' hit report.
// Shots are seen through prototypes in the effect pool that log every start.

#include "Render/PEmissionRecord.h"
#include "Render/PParticleHitReport.h"
#include "Render/PParticleManager.h"
#include "Render/PParticleState.h"
#include "Render/PParticleType.h"
#include "car/PVehicle.h"
#include "career/PGameState.h"
#include "core/Globals.h"
#include "core/PScriptTask.h"
#include "tests/support/ScopedRuntime.h"
#include "weapons/PEffectPool.h"
#include "weapons/PShot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Position and direction are held by value, because Start is handed them only as pointers.
struct ShotStart
{
    std::string name;
    D3DXVECTOR3 position;
    D3DXVECTOR3 direction;
    float value;
};

// One list serves every LoggingShot, so a start is logged whichever copy it happens on. It
// outlives a single test, which is why the fixture's constructor clears it.
std::vector<ShotStart>& Starts()
{
    static std::vector<ShotStart> starts;
    return starts;
}

// A shot that logs its start and is over at once.
class LoggingShot : public CPShot
{
public:
    explicit LoggingShot(std::string name) : CPShot(std::move(name)) {}
    // A copy has to be a LoggingShot with the same name, or starts made on copies would go
    // unlogged.
    void Clone(CPRefPtrT<CPShot>& copy) const override { copy = new LoggingShot(GetName()); }
    bool IsAlive() override { return false; }
    void Start(const D3DXVECTOR3* position, const D3DXVECTOR3* direction, float value,
               CPRefPtrT<CPGameObject> owner, void* extra) override
    {
        CPShot::Start(position, direction, value, owner, extra);
        Starts().push_back({GetName(), *position, *direction, value});
    }
};

// Keeps what it is sent: the number of emissions and the hit reports.
class KeepingParticles : public CPParticleType
{
public:
    unsigned int GetInstanceSize() const override { return sizeof(KeepingParticles); }
    std::string GetTypeName() const override { return "KeepingParticles"; }
    // Builds a hit report from each record, so the size of the list is also the number of
    // emissions.
    void Emit(const CPEmissionRecord& record) override { reports.emplace_back(record); }
    void Reset() override {}

    std::vector<CPParticleHitReport> reports;
};

// The constructor body points the globals at members that already exist. A test then mounts a
// weapon, fires for a while and reads the shot log, the kept reports or the receiver's commands.
class VehicleWeaponsTest : public testing::Test
{
protected:
    VehicleWeaponsTest()
    {
        g_GameState = &state;
        g_EffectPool = &pool;
        g_ParticleManager = &particles;
        particles.AddType("gilze", &casings);
        particles.AddType("firethrower", &flames);
        for (const char* name : {"trasser11", "trasser12", "trasser13", "rocket1", "gauss1"})
            pool.AddPrototype(new LoggingShot(name));
        // The receiver stands in the dispatcher under the name "gamemenu", so commands sent to
        // that name can be counted by InterfaceUpdates.
        receiver.Begin();
        runtime.Dispatcher().RegisterName("gamemenu", &receiver);
        Starts().clear();
        g_FrameTime = 1.0f / 60.0f;
    }
    ~VehicleWeaponsTest() override
    {
        // This body runs before any member is destroyed, so the globals are already null when the
        // car and its parts go.
        pool.Clear();
        g_ParticleManager = nullptr;
        g_EffectPool = nullptr;
        g_GameState = nullptr;
    }

    // The weapon in slot 0 with its model and flare on the car, mounted.
    void Mount(const PWeaponItem& weapon)
    {
        // Slot 0 corresponds to weapon1 of the committed setup. The catalogue record, the setup
        // and the model named after the weapon must all be in place before MountCurrentWeapon is
        // called at the end.
        state.Weapons().Add(weapon);
        state.GetCommittedCarSetup().weapon1 = weapon.name;
        auto gun = std::make_unique<CPGameObject>(weapon.name);
        gun->SetPosition(0.0f, -2.0f, 1.0f);
        auto flare = std::make_unique<CPGameObject>("flare_" + weapon.name);
        gun->AddChild(flare.get());
        car->AddChild(gun.get());
        car->UpdateTransforms();
        // AddChild got raw pointers, so the objects are kept here. Moving a unique_ptr leaves the
        // object at its address, and the car's pointers stay valid.
        parts.push_back(std::move(gun));
        parts.push_back(std::move(flare));
        car->SetWeaponSlot(0);
        car->MountCurrentWeapon();
    }
    static PWeaponItem Weapon(const std::string& name, std::int32_t projectiles,
                              std::int32_t shotsPerLoad, float shotsPerSecond)
    {
        PWeaponItem weapon;
        weapon.name = name;
        weapon.value1 = projectiles;
        weapon.value4 = 3.0f;
        weapon.value6 = shotsPerLoad;
        weapon.value7 = shotsPerSecond;
        return weapon;
    }
    // Fires at `target` for `seconds` in steps of 1/60.
    void FireFor(float seconds, const D3DXVECTOR3& target = D3DXVECTOR3(0.0f, -50.0f, 1.0f))
    {
        car->SetFiring(true);
        for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i)
        {
            car->Update(1.0f / 60.0f);
            car->Fire(target, nullptr);
        }
    }
    // Takes every waiting command off the receiver, so a second call counts only what has arrived
    // since the first.
    int InterfaceUpdates()
    {
        int count = 0;
        while (receiver.SetNextCommand())
            count += receiver.GetCurrentCommand()->GetName() == "update_game_interface" ? 1 : 0;
        return count;
    }

    ScopedRuntime runtime;
    CPScriptTask receiver;
    CPGameState state;
    CPEffectPool pool;
    CPParticleManager particles;
    KeepingParticles casings;
    KeepingParticles flames;
    std::vector<std::unique_ptr<CPGameObject>> parts;
    // Declared last and so destroyed first, while the parts hanging on it still exist.
    std::unique_ptr<CPVehicle> car = std::make_unique<CPVehicle>();
};

TEST_F(VehicleWeaponsTest, ARecordThatCannotFireFiresNothing)
{
    struct Case
    {
        const char* what;
        std::int32_t projectiles;
        std::int32_t shotsPerLoad;
        float shotsPerSecond;
    };
    // Each case spoils one number and leaves the others usable, so only that number can be what
    // stops the weapon.
    for (const Case& c :
         {Case{"no shots per load", 1, 0, 7.0f}, Case{"no shots per second", 1, 20, 0.0f},
          Case{"no projectiles", 0, 20, 7.0f}, Case{"negative shots per load", 1, -5, 7.0f},
          Case{"shots per second not a number", 1, 20, NAN}})
    {
        // The old car is destroyed by this assignment, before its parts are cleared, and the new
        // one starts with full ammunition.
        car = std::make_unique<CPVehicle>();
        parts.clear();
        state.Weapons().Clear();
        Starts().clear();
        Mount(Weapon("mgun", c.projectiles, c.shotsPerLoad, c.shotsPerSecond));
        FireFor(1.0f);
        EXPECT_TRUE(Starts().empty()) << c.what;
        EXPECT_EQ(car->GetAmmunition(0), 1.0f) << c.what;
        // A period worked out from zero or NaN shots per second would not be finite and could
        // spoil the timer.
        EXPECT_TRUE(std::isfinite(car->GetFireTimer())) << c.what;
    }
}

TEST_F(VehicleWeaponsTest, TooLittleAmmunitionMarksTheWeaponEmptyAndStillTellsTheInterface)
{
    Mount(Weapon("mgun", 1, 10, 7.0f));
    // One projectile out of 10 per load costs 0.1, more than the 0.05 left.
    car->SetAmmunition(0, 0.05f);
    // Discards commands queued so far, so the last check counts only those sent while firing.
    InterfaceUpdates();
    FireFor(0.1f);
    EXPECT_TRUE(Starts().empty());
    EXPECT_TRUE(car->IsWeaponEmpty());
    EXPECT_GE(InterfaceUpdates(), 1);
}

TEST_F(VehicleWeaponsTest, MountingAWeaponWithAmmunitionClearsTheEmptyMark)
{
    Mount(Weapon("mgun", 1, 10, 7.0f));
    car->SetAmmunition(0, 0.0f);
    car->MountCurrentWeapon();
    EXPECT_TRUE(car->IsWeaponEmpty());
    car->SetAmmunition(0, 0.5f);
    car->MountCurrentWeapon();
    EXPECT_FALSE(car->IsWeaponEmpty());
    FireFor(0.5f);
    EXPECT_FALSE(Starts().empty());
}

TEST_F(VehicleWeaponsTest, AShotgunShotFiresEveryProjectileWithACasingEachAndCostsThemAll)
{
    Mount(Weapon("shotgun", 6, 48, 1.0f));
    FireFor(0.5f);
    // At one shot per second, half a second holds a single shot, which makes six starts.
    ASSERT_EQ(Starts().size(), 6u);
    EXPECT_EQ(casings.reports.size(), 6u);
    // The cost is 6 / 48 = 0.125, leaving 0.875. Both are exact in binary, so comparing for
    // equality works.
    EXPECT_EQ(car->GetAmmunition(0), 1.0f - 6.0f / 48.0f);
    for (const ShotStart& start : Starts())
        EXPECT_EQ(start.name, "trasser13");
}

TEST_F(VehicleWeaponsTest, WeaponSlotsOutsideTheThreeSelectNone)
{
    for (const std::int32_t slot : {-7, -1, 3, 1000})
    {
        car->SetWeaponSlot(slot);
        EXPECT_EQ(car->GetWeaponSlot(), -1) << slot;
    }
    car->SetWeaponSlot(2);
    EXPECT_EQ(car->GetWeaponSlot(), 2);
    EXPECT_EQ(car->GetAmmunition(7), 0.0f);
    // Writing to a slot that does not exist must not spill into slot 0, which stays full.
    car->SetAmmunition(-1, 0.5f);
    EXPECT_EQ(car->GetAmmunition(0), 1.0f);
}

// The heavy gun's spread turns the spread's +y axis onto the aim; aims along
// +y and -y, where that turn has no axis, stay within the spread too.
TEST_F(VehicleWeaponsTest, TheSpreadHoldsForAimsAlongTheSpreadAxis)
{
    // Three runs of half a second at 60 shots per second use about 90 of the 1000 shots, so
    // ammunition never runs out.
    Mount(Weapon("hmgun", 1, 1000, 60.0f));
    for (const float side : {1.0f, -1.0f, 0.0f})
    {
        Starts().clear();
        const D3DXVECTOR3 aim =
            side != 0.0f ? D3DXVECTOR3(0.0f, side, 0.0f) : D3DXVECTOR3(1.0f, 0.0f, 0.0f);
        // The target is the gun's own position plus 40 units of aim, so the line from gun to
        // target is exactly the aim.
        FireFor(0.5f, D3DXVECTOR3(0.0f, -2.0f, 1.0f) + 40.0f * aim);
        ASSERT_FALSE(Starts().empty()) << side;
        for (const ShotStart& start : Starts())
        {
            D3DXVECTOR3 unit;
            D3DXVec3Normalize(&unit, &start.direction);
            // This check has to come first: std::min(1.0f, NaN) yields 1, whose arc cosine is 0,
            // so a NaN direction would pass the angle test below.
            ASSERT_TRUE(std::isfinite(unit.x) && std::isfinite(unit.y) && std::isfinite(unit.z))
                << side;
            // Rounding can lift the dot product of two unit vectors just above 1, where acos gives
            // NaN, hence the cap. The limit is 0.1 radians plus a small tolerance.
            EXPECT_LE(std::acos(std::min(1.0f, D3DXVec3Dot(&unit, &aim))), 0.1f + 1.0e-3f) << side;
        }
    }
}

TEST_F(VehicleWeaponsTest, TheFlameReportReachesALiveCarAndNeverADeletedOne)
{
    Mount(Weapon("firethrower", 1, 1000, 10.0f));
    FireFor(0.5f);
    ASSERT_FALSE(flames.reports.empty());
    CPParticleState particle;
    EXPECT_TRUE(flames.reports.front().Report(particle));
    // The reports live on in the particle type after the car is gone, so each one must notice the
    // deletion by itself.
    car.reset();
    parts.clear();
    for (const CPParticleHitReport& report : flames.reports)
        EXPECT_FALSE(report.Report(particle));
}

} // namespace
