/*
 * Plays pooled effects at positions a script gives, and creates and advances lightning objects.
 * The effect functions end in one helper that does nothing without a pool. The bonus and the super
 * weapon first consult the game state, through a random draw or a stock count. A script keeps the
 * object it gets from StartLighting and passes it to UpdateTrasser to move it on and have it
 * queued for drawing.
 */
#include "script/EffectScriptFunctions.h"

#include "Render/PRender.h"
#include "Render/PRenderQueue.h"
#include "career/PGameState.h"
#include "career/PMissionRecords.h"
#include "core/Globals.h"
#include "core/PCommandDispatcher.h"
#include "core/PGameObject.h"
#include "core/Random.h"
#include "level/PLevel.h"
#include "script/ScriptBinding.h"
#include "script/ScriptObjectOwner.h"
#include "weapons/PEffectPool.h"
#include "weapons/PLightning.h"

#include <string>
#include <vector>

namespace script
{

namespace
{

constexpr int kBonusCoefficient = 2;
constexpr float kLightningValue = 10.0f;

// Built once, on the first call, then shared. The order of the entries matters, since Setup
// receives them as a plain list without names.
const std::vector<std::string>& LightningParameters()
{
    static const std::vector<std::string> parameters = {"enemy", "10",         "1.5",
                                                        "1.5",   "razlom.dds", "light_nofog.fx",
                                                        "103",   "sparks",     "morvane.wav,3d"};
    return parameters;
}

void Play(const std::string& name, const D3DXVECTOR3& at, const D3DXVECTOR3& direction)
{
    if (CPEffectPool* pool = GetEffectPool())
        pool->Play(name, at, direction, -1.0f, nullptr, nullptr);
}

D3DXVECTOR3 ReadVector(lua_State* L, int first)
{
    return D3DXVECTOR3(ReadFloat(L, first), ReadFloat(L, first + 1), ReadFloat(L, first + 2));
}

// Also serves SmartBomb as a position, the world origin.
const D3DXVECTOR3 kNoDirection(0.0f, 0.0f, 0.0f);

} // namespace

int Shot(lua_State* L)
{
    const std::string name(ReadCheckedString(L, 1));
    const CPRefPtrT<CPGameObject> shooter = ReadObject<CPGameObject>(L, 2);
    const D3DXVECTOR3 local = ReadVector(L, 3);
    const CPLevel* level = GetCurrentLevel();
    // Only a stopped level blocks the shot; with no level at all it is still played.
    if (!shooter.IsSet() || (level != nullptr && level->IsStopped()))
        return 0;
    D3DXVECTOR3 at;
    // The offset is in the shooter's own frame. Transforming it as a point applies translation
    // too, so (0, 0, 0) lands on the shooter's origin.
    D3DXVec3TransformCoord(&at, &local, &shooter->GetWorldMatrix());
    Play(name, at, kNoDirection);
    return 0;
}

int Explosion(lua_State* L)
{
    std::string name;
    if (ReadString(L, 1, name))
        Play(name, ReadVector(L, 2), kNoDirection);
    return 0;
}

int DirectionalExplosion(lua_State* L)
{
    std::string name;
    if (ReadString(L, 1, name))
        Play(name, ReadVector(L, 2), ReadVector(L, 5));
    return 0;
}

int SetBonus(lua_State* L)
{
    const float x = ReadFloat(L, 1);
    const float y = ReadFloat(L, 2);
    const std::int32_t number = ReadInt(L, 3);
    const CPGameState* state = GetGameState();
    const PCheckpoint* checkpoint = state != nullptr ? state->FindCheckpoint(number) : nullptr;
    if (checkpoint == nullptr)
        return 0;
    // A coefficient of 1.5 and a chance of 40 give 60: draws from 0 to 60 pass, 61 to 99 do not.
    const double scaled = static_cast<double>(state->GetDifficultyCoefficient(kBonusCoefficient)) *
                          checkpoint->bonusChance;
    const int draw = EngineRand() % 100;
    // Negated so that a NaN product yields no bonus.
    if (!(static_cast<double>(draw) <= scaled))
        return 0;
    // A second draw, made only after the first has passed, chooses within the bands; an empty name
    // plays nothing.
    const std::string name = FindBandName(checkpoint->bonusBands, EngineRand() % 100);
    if (!name.empty())
        Play(name, D3DXVECTOR3(x, y, 0.0f), D3DXVECTOR3(x, y, 0.0f));
    return 0;
}

int SmartBomb(lua_State*)
{
    CPGameState* state = GetGameState();
    if (state == nullptr)
        return 0;
    CPCarSetup& setup = state->GetCommittedCarSetup();
    // Keeps the count from going below 0, as each use lowers it by one.
    if (setup.superWeaponCount <= 0)
        return 0;
    Play("super", kNoDirection, kNoDirection);
    // Lowered before the command is sent, so the interface can find the new count when it
    // refreshes.
    --setup.superWeaponCount;
    if (CPCommandDispatcher* dispatcher = GetCommandDispatcher())
        dispatcher->SendByName("gamemenu", "update_game_interface", "");
    return 0;
}

int StartLighting(lua_State* L)
{
    std::string name;
    ReadString(L, 1, name);
    const D3DXVECTOR3 start = ReadVector(L, 2);
    const D3DXVECTOR3 direction = ReadVector(L, 5);
    // The lambda captures by reference, and the addresses of start and direction are valid only
    // during this call. Setup comes before Start so that the lightning has its parameters when it
    // begins.
    const CPRefPtrT<CPGameObject> made = g_ScriptObjectOwner().Make(
        [&]
        {
            const CPRefPtrT<CPLightning> lightning = new CPLightning(name);
            lightning->Setup(LightningParameters());
            lightning->Start(&start, &direction, kLightningValue, nullptr, nullptr);
            return CPRefPtrT<CPGameObject>(lightning.Get());
        });
    PushObject(L, made.Get());
    return 1;
}

int UpdateTrasser(lua_State* L)
{
    const CPRefPtrT<CPLightning> lightning = ReadObject<CPLightning>(L, 1);
    if (!lightning.IsSet())
    {
        PushNumber(L, -1.0);
        return 1;
    }
    CPRefPtrT<CPGameObject> hitOwner;
    const int state = lightning->Update(hitOwner);
    // In any other state this call does not queue the lightning for drawing.
    if (state == 1)
    {
        const CPRender* render = GetRender();
        const CPRefPtrT<CPRenderQueue> queue =
            render != nullptr ? render->GetRenderQueue() : nullptr;
        if (queue.IsSet())
            queue->AddTree(lightning.Get());
    }
    PushNumber(L, state);
    // The second result exists only when Update has filled in hitOwner; otherwise a script reads
    // nil in its place.
    if (!hitOwner.IsSet())
        return 1;
    PushObject(L, hitOwner.Get());
    return 2;
}

} // namespace script
