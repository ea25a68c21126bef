// Calls the car, driving, weapon, effect and bonus script functions on a
// loaded level whose cars have physics bodies and wheels, with arguments
// decoded from the input (see ScriptArguments.h): cars and other objects of the level, destroyed
// cars, forged addresses and every other kind of value. An input is a sequence of at most kMaxCalls
// steps; each step calls one function or advances the physics world by a few steps. Each input
// loads the level afresh.
//
// A Lua error is a fine outcome. Findings are crashes, sanitizer reports,
// leaks, an exception other than Lua's leaving a function, a function that
// returns more results than its stack holds, and a car whose body's velocity
// is no longer finite.

#include "Render/PSceneLoader.h"
#include "car/PVehicle.h"
#include "career/PGameState.h"
#include "core/Globals.h"
#include "core/PLog.h"
#include "fuzz/script/CountedCall.h"
#include "fuzz/script/FuzzGameFolder.h"
#include "fuzz/script/FuzzInput.h"
#include "fuzz/script/FuzzerArguments.h"
#include "level/PLevel.h"
#include "platform/physics/PhysicsKitRigidBody.h"
#include "script/ScriptFunctionTables.h"
#include "tests/support/LevelFileBuilder.h"
#include "tests/support/RenderTestHost.h"
#include "tests/support/ScopedRuntime.h"
#include "tests/support/TempFolder.h"
#include "weapons/PEffectPool.h"
#include "world/PPhysicData.h"
#include "world/PPhysicsWorld.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <lua.hpp>
#include <memory>
#include <vector>

namespace
{

constexpr std::size_t kMaxCalls = 24;
constexpr int kMaxWorldSteps = 8;
constexpr float kFrameTime = 1.0f / 60.0f;

constexpr std::array kCarFunctions = {"PlayerApplyImpulse",
                                      "PlayerNitro",
                                      "GetPlayerSpeed",
                                      "SetCarParams",
                                      "GetPlayerPosition",
                                      "IsPlayerMoveForward",
                                      "StopPlayerCar",
                                      "GetPlayerDirection",
                                      "GetPlayerMass",
                                      "SetAbilitiesCount",
                                      "LockPlayers",
                                      "LockPlayer",
                                      "CheckIntersection",
                                      "ThrowPlayer",
                                      "ApplyImpulse",
                                      "GetPlayerDamage",
                                      "IsPlayerDead",
                                      "SetTimeBonus",
                                      "Pup",
                                      "Pdown",
                                      "Pleft",
                                      "Pright",
                                      "IsPlayerMovingBackwards",
                                      "IsDead",
                                      "IsInGloom",
                                      "IsDamageMsg",
                                      "GetPlayerSlide",
                                      "GetNitro",
                                      "IsNitro",
                                      "ActivateAbilities",
                                      "SetBrake",
                                      "Jump",
                                      "KillPlayer",
                                      "DamagePlayer",
                                      "Spawn",
                                      "SetWeaponPos",
                                      "PlayerShot",
                                      "SetShot",
                                      "SetMineShot",
                                      "SetCurrentWeapon",
                                      "SetPrevWeapon",
                                      "SetNextWeapon",
                                      "Shot",
                                      "Explosion",
                                      "DirectionalExplosion",
                                      "SetBonus",
                                      "SmartBomb",
                                      "AddBonus",
                                      "EraseBonus",
                                      "GetBonusesCount",
                                      "ClearBonuses",
                                      "GetBonusList"};

// The game folder holding the small level. Made once; calls run inside it
// (FolderScope), and libFuzzer's own folder is current otherwise.
const TempFolder& GameFolder()
{
    static const TempFolder& folder = []() -> const TempFolder&
    {
        const std::filesystem::path start = std::filesystem::current_path();
        static const TempFolder made;
        LevelFileBuilder::WriteSmallLevel(made);
        std::filesystem::current_path(start);
        return made;
    }();
    return folder;
}

int OpenState(lua_State* L)
{
    RegisterScriptFunctions(L);
    return 0;
}

// The host's objects for one input: the renderer, the runtime, the scene
// loader, the physics world, a game state and the loaded level.
class CarScriptHost
{
public:
    CarScriptHost()
    {
        g_SceneLoader = &m_loader;
        g_PhysicsWorld = &m_world;
        g_GameState = &m_gameState;
        g_FrameTime = kFrameTime;
        m_gameState.SetPlayerName("jeep");
        ArmPlayer();
        auto* level = new CPLevel;
        level->SetClock([] { return DWORD{1}; });
        if (!level->Load(LevelFileBuilder::kSmallLevelName, false, false))
            FuzzFinding("fuzz_car_script", "cannot load the small level", "host");
        m_lua = luaL_newstate();
        if (m_lua == nullptr || lua_cpcall(m_lua, OpenState, nullptr) != 0)
            FuzzFinding("fuzz_car_script", "cannot open the Lua state", "host");
        CollectAddresses(*level);
        FitGun(*level);
    }
    ~CarScriptHost()
    {
        lua_close(m_lua);
        delete g_CurrentLevel;
        m_pool.Clear();
        g_EffectPool = nullptr;
        g_GameState = nullptr;
        g_PhysicsWorld = nullptr;
        g_SceneLoader = nullptr;
        GetLog().ClearReports();
    }
    CarScriptHost(const CarScriptHost&) = delete;
    CarScriptHost& operator=(const CarScriptHost&) = delete;

    lua_State* State() const { return m_lua; }
    const std::vector<const void*>& Addresses() const { return m_addresses; }

    void StepWorld(int steps)
    {
        for (int i = 0; i < steps; ++i)
            m_world.Update();
    }

    // Every car body of the level moves at a finite velocity.
    static void CheckCars()
    {
        const CPLevel* level = GetCurrentLevel();
        std::vector<const CPVehicle*> cars{level->GetPlayerCar()};
        for (const CPRefPtrT<CPVehicle>& car : level->GetOpponents())
            cars.push_back(car.Get());
        for (const CPVehicle* car : cars)
        {
            const CPPhysicData* data = car != nullptr ? car->GetPhysicData() : nullptr;
            const PhysicsKitRigidBody* body = data != nullptr ? data->GetRigidBody() : nullptr;
            if (body == nullptr)
                continue;
            const PhysicsKitVector3 v = body->GetVelocity();
            if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
                FuzzFinding("fuzz_car_script", "left a car with a velocity that is not finite",
                            "host");
        }
    }

private:
    // The weapons of the committed setup, with the effects they and the
    // pickups start in the effect pool, and a super-weapon charge.
    void ArmPlayer()
    {
        g_EffectPool = &m_pool;
        CPCarSetup& setup = m_gameState.GetCommittedCarSetup();
        setup.weapon1 = "mgun";
        setup.weapon3 = "rlauncher";
        setup.superWeaponCount = 1;
        setup.mine = "mine";
        for (const char* name : {"mgun", "rlauncher"})
        {
            PWeaponItem weapon;
            weapon.name = name;
            weapon.value1 = 1;
            weapon.value4 = 5.0f;
            weapon.value6 = 4;
            weapon.value7 = 30.0f;
            m_gameState.Weapons().Add(weapon);
        }
        m_pool.Register("trasser11",
                        {"projectile", "100", "50", "1", "sparks", "none", "world", "none"});
        m_pool.Register("rocket1", {"rocket", "17", "50", "10", "super", "none", "9.8", "none"});
        m_pool.Register("super", {"explosion", "5", "10", "1", "none", "0.1", "none"});
        m_pool.Register("sparks", {"visual", "spark", "0.1", "1", "none"});
    }
    // The player car's gun model; it ends with the car.
    static void FitGun(CPLevel& level)
    {
        CPVehicle* player = level.GetPlayerCar();
        if (player == nullptr)
            return;
        for (const char* name : {"mgun", "rlauncher"})
        {
            auto* gun = new CPGameObject(name);
            gun->SetPosition(0.0f, -2.4f, 0.9f);
            player->AddChild(gun);
        }
        player->UpdateTransforms();
    }

    void CollectAddresses(const CPLevel& level)
    {
        m_addresses.push_back(nullptr);
        m_addresses.push_back(level.GetPlayerCar());
        for (const CPRefPtrT<CPVehicle>& car : level.GetOpponents())
            m_addresses.push_back(car.Get());
        m_addresses.push_back(level.GetLevelMesh());
        m_addresses.push_back(&m_world);
        {
            const auto ended = std::make_unique<CPVehicle>();
            m_addresses.push_back(static_cast<const CPObject*>(ended.get()));
        }
        m_addresses.push_back(&m_addresses);
    }

    ScopedRuntime m_runtime;
    CPEffectPool m_pool;
    CPSceneLoader m_loader;
    CPPhysicsWorld m_world;
    CPGameState m_gameState;
    lua_State* m_lua = nullptr;
    std::vector<const void*> m_addresses;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    AnchorArtifactPaths(*argc, *argv);
    static const RenderTestHost renderHost;
    GameFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const FolderScope inGameFolder(GameFolder().Path());
    CarScriptHost host;
    FuzzInput input(data, size);
    for (std::size_t call = 0; call < kMaxCalls && !input.AtEnd(); ++call)
    {
        const std::size_t choice = input.Choice(kCarFunctions.size() + 1);
        if (choice == kCarFunctions.size())
            host.StepWorld(1 + static_cast<int>(input.Choice(kMaxWorldSteps)));
        else
            CallWithFuzzedArguments(host.State(), "fuzz_car_script", kCarFunctions[choice], input,
                                    host.Addresses());
        CarScriptHost::CheckCars();
    }
    return 0;
}
