#pragma once
// The fixture of the combat script tests: the race level with `opponents`
// opponents standing where the test puts them (no opponents' manager drives
// them), the effect pool with its frame pass and the effects the tests fire,
// the weapon catalogue, a particle type that counts what it is sent, and a
// script task per car that receives the car's events. Levels are made by the
// scripts (InitLevel), and the weapon models are fitted to the player car as
// its scene would hold them: a model named like the weapon in front of the
// roof with its muzzle flare.

#include "Render/PParticleType.h"
#include "car/PVehicle.h"
#include "core/PScriptTask.h"
#include "tests/script/LevelScriptFixture.h"
#include "weapons/PEffectPool.h"
#include "weapons/PEffectPoolTask.h"
#include "weapons/PProjectileShot.h"

#include <map>
#include <string>
#include <vector>

// Counts the emissions of each particle type it is registered under.
class CountingParticles : public CPParticleType
{
public:
    unsigned int GetInstanceSize() const override { return sizeof(CountingParticles); }
    std::string GetTypeName() const override { return "CountingParticles"; }
    void Emit(const CPEmissionRecord& record) override;
    void Reset() override {}

    std::vector<D3DXVECTOR3> positions;
};

// A projectile that counts its starts in a counter its clones share: the
// test's own probe of the shots a weapon fires.
class CountingProjectile : public CPProjectileShot
{
public:
    CountingProjectile(std::string name, int& starts)
        : CPProjectileShot(std::move(name)), m_starts(starts)
    {
    }
    void Clone(CPRefPtrT<CPShot>& copy) const override;
    void Start(const D3DXVECTOR3* position, const D3DXVECTOR3* direction, float value,
               CPRefPtrT<CPGameObject> owner, void* extra) override;

private:
    int& m_starts;
};

class CombatScriptTest : public LevelScriptTest
{
protected:
    // Where the weapon model sits on the car (forward is -y), and its flare on it.
    static constexpr float kGunForward = 2.4f;
    static constexpr float kGunHeight = 0.9f;
    static constexpr float kFlareForward = 0.3f;

    explicit CombatScriptTest(int opponents = 3);
    ~CombatScriptTest() override;

    // Loads the level from the script and starts it; the player car is the
    // script's global `player`, opponent i is `car<i + 1>`, each with a task
    // "events<i + 1>" (the player's "events0", which also receives what is
    // sent to "gamemenu", "main", "game_interface" and the category "main")
    // whose handler is the Lua function of that name. The tasks stay for
    // the levels started after.
    void StartLevel();
    CPVehicle& Player() const { return *g_CurrentLevel->GetPlayerCar(); }
    CPVehicle& Opponent(std::size_t i) const { return *g_CurrentLevel->GetOpponents()[i]; }
    // Adds the task of the script's "gunner" once.
    void AddGunner();
    // Adds the weapon model `name` with its flare to the player car.
    void FitWeapon(const std::string& name);
    // Stands the car at (x, y) on the road, facing +x, at rest.
    void Place(CPVehicle& car, float x, float y);

    void AddWeapon(const std::string& name, std::int32_t projectiles, float damage,
                   std::int32_t shotsPerLoad, float shotsPerSecond);
    bool RegisterEffect(const std::string& name, const std::vector<std::string>& parameters);
    // Registers a projectile under `name` whose starts count in `starts`.
    bool RegisterCountingProjectile(const std::string& name,
                                    const std::vector<std::string>& parameters, int& starts);

    CPEffectPool pool;
    CPEffectPoolTask poolTask;
    CountingParticles casings;
    CountingParticles sparks;
    std::vector<CPScriptTask*> carTasks;
    bool gunnerAdded = false;
    bool receiversRegistered = false;
};
