/*
 * Lets scripts aim, fire and choose weapons by passing requests on to the car or the current
 * level. Stepping looks up the next filled slot in the committed car setup, stores it in the car,
 * plays a sound and then mounts the weapon. The firing and mine switches combine the script's flag
 * with the state of the car and, for mines, the setup. Nothing is returned to the script.
 */
#include "script/WeaponScriptFunctions.h"

#include "Sound/PSoundManager.h"
#include "car/PVehicle.h"
#include "career/PGameState.h"
#include "core/Globals.h"
#include "level/PLevel.h"
#include "script/ScriptBinding.h"

#include <array>
#include <string>

namespace script
{

namespace
{

CPRefPtrT<CPVehicle> ReadCar(lua_State* L, int index)
{
    return ReadObject<CPVehicle>(L, index);
}

// Whether each slot of the committed setup holds a weapon; none without a
// game state.
std::array<bool, CPVehicle::kWeaponSlots> FilledSlots()
{
    const CPGameState* state = GetGameState();
    if (state == nullptr)
        return {};
    const CPCarSetup& setup = state->GetCommittedCarSetup();
    return {!setup.weapon1.empty(), !setup.weapon2.empty(), !setup.weapon3.empty()};
}

// The next filled slot from `slot` in steps of `step` (+1 or -1, wrapping);
// -1 when no slot is filled.
std::int32_t StepSlot(std::int32_t slot, std::int32_t step)
{
    const std::array<bool, CPVehicle::kWeaponSlots> filled = FilledSlots();
    if (!filled[0] && !filled[1] && !filled[2])
        return -1;
    // A slot out of range starts from -1: a step of +1 then reaches 0, and a step of -1 gives -2,
    // which wraps to 2. From slot 2 a step of +1 gives 3, which wraps to 0.
    std::int32_t next = slot >= 0 && slot < CPVehicle::kWeaponSlots ? slot : -1;
    // The test above guarantees a filled slot, so the loop ends. It moves before it tests, so the
    // starting slot comes last and is returned when no other is filled.
    do
    {
        next += step;
        if (next < 0)
            next = CPVehicle::kWeaponSlots - 1;
        else if (next >= CPVehicle::kWeaponSlots)
            next = 0;
    } while (!filled[static_cast<std::size_t>(next)]);
    return next;
}

void PlayFromStart(const char* name)
{
    CPSoundManager* manager = GetSoundManager();
    const CPRefPtrT<CNSound> sound = manager != nullptr ? manager->GetSound(name) : nullptr;
    if (!sound.IsSet())
        return;
    // A sound still playing from an earlier call is stopped and rewound, so that quick steps are
    // each heard from the beginning.
    if (sound->IsPlaying())
    {
        sound->Stop();
        sound->Rewind();
    }
    sound->Play(0, 0);
}

int StepWeapon(lua_State* L, std::int32_t step)
{
    const CPRefPtrT<CPVehicle> car = ReadCar(L, 1);
    if (!car.IsSet())
        return 0;
    // Kept before the change, since the sound depends on whether the slot moved. With a single
    // weapon in slot 1, StepSlot gives 1 again and "undo_weapon" plays.
    const std::int32_t start = car->GetWeaponSlot();
    car->SetWeaponSlot(StepSlot(start, step));
    PlayFromStart(car->GetWeaponSlot() == start ? "undo_weapon" : "change_weapon");
    car->MountCurrentWeapon();
    return 0;
}

} // namespace

int SetWeaponPos(lua_State* L)
{
    const D3DXVECTOR3 position(ReadFloat(L, 1), ReadFloat(L, 2), ReadFloat(L, 3));
    const CPRefPtrT<CPGameObject> target = ReadObject<CPGameObject>(L, 4);
    if (CPLevel* level = GetCurrentLevel())
        level->FirePlayerWeapon(target, position);
    return 0;
}

int PlayerShot(lua_State*)
{
    if (CPLevel* level = GetCurrentLevel())
        level->SetPlayerShotRequest(true);
    return 0;
}

int SetShot(lua_State* L)
{
    const CPRefPtrT<CPVehicle> car = ReadCar(L, 1);
    const bool flag = ReadBool(L, 2);
    if (!car.IsSet())
        return 0;
    const bool firing = flag && car->GetWeaponSlot() >= 0 && !car->IsWeaponEmpty();
    // Tested before SetFiring, while IsFiring still tells the former state: repeated calls with
    // the flag on do not restart the timer.
    if (firing && !car->IsFiring() && car->GetWeaponKind() == CPVehicle::kFlameThrower)
        car->ResetFlameTimer();
    car->SetFiring(firing);
    return 0;
}

int SetMineShot(lua_State* L)
{
    const CPRefPtrT<CPVehicle> car = ReadCar(L, 1);
    const bool flag = ReadBool(L, 2);
    const CPGameState* state = GetGameState();
    if (!car.IsSet())
        return 0;
    // Without a game state there is no mine, so the drop is switched off whatever the flag says.
    const bool hasMine = state != nullptr && !state->GetCommittedCarSetup().mine.empty();
    car->SetMineDrop(flag && hasMine && !car->IsMineBlocked());
    return 0;
}

int SetCurrentWeapon(lua_State* L)
{
    const CPRefPtrT<CPVehicle> car = ReadCar(L, 1);
    const std::string name(ReadCheckedString(L, 2));
    if (car.IsSet())
        car->SetWeaponObject(car->FindChild(name).Get());
    return 0;
}

int SetPrevWeapon(lua_State* L)
{
    return StepWeapon(L, -1);
}

int SetNextWeapon(lua_State* L)
{
    return StepWeapon(L, 1);
}

} // namespace script
