/*
 * Builds a small combat world for script tests and lets them read back what the scripts did. The
 * constructor writes the level file and publishes the effect pool, and StartLevel then loads that
 * level by script and binds its cars to Lua globals and event tasks. Placing cars or fitting
 * weapons goes through the current level, so those steps must follow StartLevel. Shots and
 * particle emissions end up in counters and position lists owned by the test.
 */
#include "tests/script/CombatScriptFixture.h"

#include "Render/PEmissionRecord.h"
#include "core/Globals.h"
#include "core/POrientedBox.h"
#include "platform/physics/PhysicsKitRigidBody.h"
#include "world/KitConversions.h"
#include "world/PPhysicData.h"

void CountingParticles::Emit(const CPEmissionRecord& record)
{
    positions.push_back(record.position);
}

void CountingProjectile::Clone(CPRefPtrT<CPShot>& copy) const
{
    // The clone binds to the same int as its prototype, so starts of any copy add to one total.
    // That int must outlive them all.
    auto* clone = new CountingProjectile(GetName(), m_starts);
    clone->Setup(GetParameters());
    copy = clone;
}

void CountingProjectile::Start(const D3DXVECTOR3* position, const D3DXVECTOR3* direction,
                               float value, CPRefPtrT<CPGameObject> owner, void* extra)
{
    ++m_starts;
    CPProjectileShot::Start(position, direction, value, owner, extra);
}

CombatScriptTest::CombatScriptTest(int opponents)
{
    LevelFileBuilder::WriteSmallLevel(folder, LevelFileBuilder::RaceLevel(opponents));
    g_EffectPool = &pool;
    runner.TaskList().AddTask(CPRefPtrT<CPTask>(&poolTask));
    host.Particles().AddType("gilze", &casings);
    host.Particles().AddType("spark", &sparks);
}

CombatScriptTest::~CombatScriptTest()
{
    // The level goes first, while the pool and its global pointer are still valid.
    delete g_CurrentLevel;
    pool.Clear();
    g_EffectPool = nullptr;
}

void CombatScriptTest::StartLevel()
{
    Run("InitLevel('level1', false, false)");
    // A failed assertion inside Run leaves only Run, so these checks stop Player() from
    // dereferencing null.
    ASSERT_NE(g_CurrentLevel, nullptr);
    ASSERT_NE(g_CurrentLevel->GetPlayerCar(), nullptr);
    runner.SetGlobalObject("player", &Player());
    // Index 0 is the player: with 3 opponents, i runs 0 to 3, and i = 1 binds Opponent(0) to car1
    // and events1.
    const std::size_t cars = g_CurrentLevel->GetOpponents().size() + 1;
    for (std::size_t i = 0; i < cars; ++i)
    {
        CPVehicle& car = i == 0 ? Player() : Opponent(i - 1);
        if (i > 0)
            runner.SetGlobalObject("car" + std::to_string(i), &car);
        // A later level reuses existing tasks and adds only those it lacks, but its cars still
        // need their receiver set.
        if (carTasks.size() <= i)
            carTasks.push_back(&runner.AddScriptTask("events" + std::to_string(i)));
        car.SetReceiver(carTasks[i]);
    }
    if (!receiversRegistered)
    {
        for (const char* name : {"gamemenu", "main", "game_interface"})
            runner.Dispatcher().RegisterName(name, carTasks[0]);
        runner.Dispatcher().AddToCategory("main", carTasks[0]);
        receiversRegistered = true;
    }
    Run("StartLevel()");
    g_CurrentLevel->SetRaceRunning(true);
}

void CombatScriptTest::AddGunner()
{
    if (!gunnerAdded)
        runner.AddScriptTask("gunner");
    gunnerAdded = true;
}

void CombatScriptTest::FitWeapon(const std::string& name)
{
    auto* gun = new CPGameObject(name);
    // Forward is -y, so the flare ends 2.4 + 0.3 = 2.7 ahead of the car's origin.
    gun->SetPosition(0.0f, -kGunForward, kGunHeight);
    gun->SetVisible(false);
    auto* flare = new CPGameObject("flare_" + name);
    flare->SetPosition(0.0f, -kFlareForward, 0.0f);
    gun->AddChild(flare);
    Player().AddChild(gun);
    Player().UpdateTransforms();
}

void CombatScriptTest::Place(CPVehicle& car, float x, float y)
{
    // A quarter turn about z, which swings the car's forward -y to +x.
    const D3DXQUATERNION alongX(0.0f, 0.0f, 0.7071068f, 0.7071068f);
    car.SetPosition(x, y, 0.5f);
    car.SetRotation(alongX.x, alongX.y, alongX.z, alongX.w);
    const CPPhysicData* data = car.GetPhysicData();
    // Without a rigid body there is no motion to clear; otherwise old velocity and spin would
    // carry on from the new spot.
    if (PhysicsKitRigidBody* body = data != nullptr ? data->GetRigidBody() : nullptr)
    {
        const PhysicsKitVector3 zero = ToKit(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        body->SetVelocity(zero);
        body->SetAngularMomentum(zero);
    }
    car.UpdateTransforms();
}

void CombatScriptTest::AddWeapon(const std::string& name, std::int32_t projectiles, float damage,
                                 std::int32_t shotsPerLoad, float shotsPerSecond)
{
    PWeaponItem item;
    item.name = name;
    item.value1 = projectiles;
    item.value4 = damage;
    item.value6 = shotsPerLoad;
    item.value7 = shotsPerSecond;
    state.Weapons().Add(item);
}

bool CombatScriptTest::RegisterEffect(const std::string& name,
                                      const std::vector<std::string>& parameters)
{
    return pool.Register(name, parameters);
}

bool CombatScriptTest::RegisterCountingProjectile(const std::string& name,
                                                  const std::vector<std::string>& parameters,
                                                  int& starts)
{
    auto* prototype = new CountingProjectile(name, starts);
    // If either step fails, the prototype still belongs to this function and is deleted below.
    if (prototype->Setup(parameters) && pool.AddPrototype(prototype))
        return true;
    delete prototype;
    return false;
}
