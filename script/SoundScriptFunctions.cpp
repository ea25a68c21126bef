/*
 * Plays, stops and places sounds that scripts refer to by name. The name is resolved through
 * FindSound on each call and the reference is held in a local, so nothing is remembered between
 * calls. Positions are set through the manager, while playing and stopping act on the sound
 * itself.
 */
#include "script/SoundScriptFunctions.h"

#include "Sound/NSound.h"
#include "Sound/PSoundLibrary.h"
#include "Sound/PSoundManager.h"
#include "Sound/StopAllSounds.h"
#include "core/Globals.h"
#include "core/PRefPtr.h"
#include "script/ScriptBinding.h"

#include <string>
#include <string_view>

namespace script
{

namespace
{

CPRefPtrT<CNSound> FindSound(std::string_view name)
{
    CPSoundManager* manager = GetSoundManager();
    if (manager == nullptr)
        return {};
    return manager->GetSound(std::string(name));
}

D3DVECTOR ReadVector(lua_State* L, int first)
{
    return {ReadFloat(L, first), ReadFloat(L, first + 1), ReadFloat(L, first + 2)};
}

// True only for an argument that is the boolean true.
bool ReadStrictBool(lua_State* L, int index)
{
    return lua_type(L, index) == LUA_TBOOLEAN && lua_toboolean(L, index) != 0;
}

bool AreNumbers(lua_State* L, int first, int count)
{
    for (int index = first; index < first + count; ++index)
    {
        // lua_isnumber also accepts a string that converts to a number, such as "3.5"; a missing
        // argument fails.
        if (lua_isnumber(L, index) == 0)
            return false;
    }
    return true;
}

void Place(CNSound& sound, const D3DVECTOR& position, const D3DVECTOR& velocity)
{
    if (CPSoundManager* manager = GetSoundManager())
        manager->SetSoundPosition(&sound, position, velocity);
}

// The rewind is what makes the Play that follows start at the beginning of the sound.
void StopAndRewind(CNSound& sound)
{
    sound.Stop();
    sound.Rewind();
}

} // namespace

int PlaySpecialSound(lua_State* L)
{
    const CPRefPtrT<CNSound> sound = FindSound(ReadCheckedString(L, 1));
    if (!sound)
        return 0;
    if (sound->IsPlaying())
        StopAndRewind(*sound);
    sound->Play(0, 0);
    return 0;
}

int PlaySpecialSound3D(lua_State* L)
{
    const CPRefPtrT<CNSound> sound = FindSound(ReadCheckedString(L, 1));
    const D3DVECTOR position = ReadVector(L, 2);
    // A missing argument is not a boolean and reads as false, which makes both flags optional.
    const bool loop = ReadStrictBool(L, 5);
    const bool onlyIfSilent = ReadStrictBool(L, 6);
    if (sound)
    {
        // Placed before the playing test, so a sound that is then left alone still moves, and one
        // that is started begins at the new position.
        Place(*sound, position, D3DVECTOR{});
        if (sound->IsPlaying())
        {
            if (onlyIfSilent)
            {
                PushBool(L, false);
                return 1;
            }
            StopAndRewind(*sound);
        }
        sound->Play(0, loop ? DSBPLAY_LOOPING : 0);
    }
    PushBool(L, true);
    return 1;
}

int StopSpecialSound(lua_State* L)
{
    // Unlike a restart in the play functions, this does not call Rewind.
    if (const CPRefPtrT<CNSound> sound = FindSound(ReadCheckedString(L, 1)))
        sound->Stop();
    return 0;
}

int IsSpecialSoundPlaying(lua_State* L)
{
    const CPRefPtrT<CNSound> sound = FindSound(ReadCheckedString(L, 1));
    PushBool(L, sound && sound->IsPlaying());
    return 1;
}

int UpdateSoundPosition(lua_State* L)
{
    std::string name;
    if (!ReadString(L, 1, name))
        return 0;
    const D3DVECTOR position = ReadVector(L, 2);
    // All or nothing: given vx and vy but no vz, the velocity is zero and not (vx, vy, 0).
    const D3DVECTOR velocity = AreNumbers(L, 5, 3) ? ReadVector(L, 5) : D3DVECTOR{};
    if (const CPRefPtrT<CNSound> sound = FindSound(name))
        Place(*sound, position, velocity);
    return 0;
}

// The live sounds keep their positions: a script may resume them.
int StopSounds(lua_State*)
{
    StopAllSounds(GetSoundManager(), LiveSoundsAfterStop::KeepPosition);
    return 0;
}

} // namespace script
