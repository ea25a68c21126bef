/*
 * Lets Lua scripts damage a car, take it out of play and adjust its model's driving parameters
 * while the game runs. Damage is scaled by difficulty before it reaches the health; the warning
 * and the death message go out only when a threshold is crossed. The tuning functions share the
 * index kept by the renderer: one pair moves it, the other uses it to pick a table row and edits
 * the model of the car the camera follows.
 */
#include "script/CarHealthScriptFunctions.h"

#include "Render/PRender.h"
#include "car/PCar.h"
#include "car/PCarDescription.h"
#include "car/PVehicle.h"
#include "career/PGameState.h"
#include "core/Globals.h"
#include "core/PCommandDispatcher.h"
#include "level/PLevel.h"
#include "script/ScriptBinding.h"
#include "world/PPhysicData.h"
#include "world/PPhysicsWorld.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>

namespace script
{

namespace
{

constexpr int kDamageCoefficient = 3;
constexpr float kCriticalHealth = 20.0f;

struct TuningParameter
{
    // A pointer to member, so that one function can edit whichever field the table row names.
    float CPCarDescription::*value;
    float step;
};

// The car model's parameters by tuning index, with their steps.
constexpr std::array<TuningParameter, 19> kTuningParameters = {{
    {&CPCarDescription::sensorX, 0.01f},
    {&CPCarDescription::mountHeight, 0.01f},
    {&CPCarDescription::length, 0.01f},
    {&CPCarDescription::radius, 0.01f},
    {&CPCarDescription::frontMinRadius, 0.01f},
    {&CPCarDescription::backMinRadius, 0.01f},
    {&CPCarDescription::spring1, 1.0f},
    {&CPCarDescription::spring2, 1.0f},
    {&CPCarDescription::damping, 10.0f},
    {&CPCarDescription::maxFrontSpeed, 1.0f},
    {&CPCarDescription::maxRearSpeed, 1.0f},
    {&CPCarDescription::frictionFront, 1.0f},
    {&CPCarDescription::frictionBack, 1.0f},
    {&CPCarDescription::slide, 0.05f},
    {&CPCarDescription::accelerationFront, 1.0f},
    {&CPCarDescription::accelerationBack, 1.0f},
    {&CPCarDescription::brake, 0.1f},
    {&CPCarDescription::yaw, 0.05f},
    {&CPCarDescription::pitch, 0.05f},
}};
constexpr int kLastTuningIndex = static_cast<int>(kTuningParameters.size()) - 1;

CPRefPtrT<CPVehicle> ReadCar(lua_State* L, int index)
{
    return ReadObject<CPVehicle>(L, index);
}

void SendByName(const char* receiver, const char* command)
{
    if (CPCommandDispatcher* dispatcher = GetCommandDispatcher())
        dispatcher->SendByName(receiver, command, "");
}

void SendByCategory(const char* category, const char* command)
{
    if (CPCommandDispatcher* dispatcher = GetCommandDispatcher())
        dispatcher->SendByCategory(category, command, "");
}

// The amount scaled by the difficulty, finite whatever the coefficient.
float ScaledDamage(float amount)
{
    const CPGameState* state = GetGameState();
    const float coefficient =
        state != nullptr ? state->GetDifficultyCoefficient(kDamageCoefficient) : 1.0f;
    const float damage = amount * coefficient;
    // An infinite product is cut to the largest finite float, since an infinite damage would leave
    // a health that no later sum could change. NaN, such as 0 times infinity, is tested first
    // because the clamp would let it through.
    return std::isnan(damage) ? 0.0f : std::clamp(damage, -FLT_MAX, FLT_MAX);
}

// Moves the renderer's tuning index by `delta`, kept within 0 to 18.
void MoveTuningIndex(int delta)
{
    CPRender* render = GetRender();
    if (render == nullptr)
        return;
    // Summed in 64 bits because the index may hold any int: INT_MAX + 1 would overflow before the
    // clamp could bring it back to 18.
    const std::int64_t index = static_cast<std::int64_t>(render->GetTuningParameterIndex()) + delta;
    render->SetTuningParameterIndex(
        static_cast<int>(std::clamp<std::int64_t>(index, 0, kLastTuningIndex)));
}

// Changes the selected parameter of the player car's car model by `steps`
// steps, within the values a car description may hold.
void TuneParameter(float steps)
{
    const CPRender* render = GetRender();
    const CPLevel* level = GetCurrentLevel();
    if (render == nullptr || level == nullptr)
        return;
    const int index = render->GetTuningParameterIndex();
    const CPRefPtrT<CPVehicle> car = level->GetCameraTarget();
    const CPRefPtrT<CPCar> model = car.IsSet() ? car->GetCar() : nullptr;
    if (!model.IsSet() || index < 0 || index > kLastTuningIndex)
        return;
    const TuningParameter& parameter = kTuningParameters[static_cast<std::size_t>(index)];
    float& value = model->EditDescription().*parameter.value;
    // A field without a range of its own is still held to finite floats.
    const CPCarDescription::Range range = CPCarDescription::RangeOf(parameter.value)
                                              .value_or(CPCarDescription::Range{-FLT_MAX, FLT_MAX});
    // With a slide of 0.50, one step left gives 0.50 - 1 * 0.05 = 0.45, if the range allows it.
    value = std::clamp(value + steps * parameter.step, range.minimum, range.maximum);
}

} // namespace

int DamagePlayer(lua_State* L)
{
    const CPRefPtrT<CPVehicle> car = ReadCar(L, 1);
    const float amount = ReadFloat(L, 2);
    if (!car.IsSet())
    {
        PushBool(L, true);
        return 1;
    }
    const float damage = ScaledDamage(amount);
    const float before = car->GetHealth();
    const float after = before - damage;
    // Only the crossing is announced: 25 to 15 sends the warning, 15 to 5 does not, and exactly 20
    // already counts as critical.
    if (before > kCriticalHealth && !(after > kCriticalHealth))
        SendByName("main", "say_critical");
    // Decided before the health is stored, because the stored value stops at 0 and could not tell
    // a death from exactly 0 left. When healing, a car already above full health keeps its surplus
    // but gains nothing.
    const bool alive = after >= 0.0f;
    // Negative damage heals, up to full health.
    car->SetHealth(alive ? std::min(after, std::max(before, CPVehicle::kFullHealth)) : 0.0f);
    SendByName("gamemenu", "update_game_interface");
    // Further hits on a car at 0 arrive here again; the flag, set before sending, keeps the
    // message to one.
    if (!alive && !car->IsDeathReported())
    {
        car->SetDeathReported(true);
        SendByCategory("main", "player_dead");
    }
    PushBool(L, alive);
    return 1;
}

// Neither writes the health nor sends a command itself. The reference held here keeps the car in
// existence until the last step has used it.
int KillPlayer(lua_State* L)
{
    const CPRefPtrT<CPVehicle> car = ReadCar(L, 1);
    if (!car.IsSet())
        return 0;
    car->SetVisible(false);
    car->SetPickable(false);
    if (CPPhysicData* data = car->GetPhysicData())
        data->Remove();
    if (CPPhysicsWorld* world = GetPhysicsWorld())
        world->UnregisterObject(car.Get());
    return 0;
}

int Pup(lua_State*)
{
    MoveTuningIndex(-1);
    return 0;
}

int Pdown(lua_State*)
{
    MoveTuningIndex(1);
    return 0;
}

int Pleft(lua_State*)
{
    TuneParameter(-1.0f);
    return 0;
}

int Pright(lua_State*)
{
    TuneParameter(1.0f);
    return 0;
}

} // namespace script
