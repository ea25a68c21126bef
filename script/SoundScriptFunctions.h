#pragma once
// Script functions of the sound effects. Sounds are found by logical name
// through the sound manager (g_SoundManager); a name it does not know, or a
// missing manager, means no sound, and the function then does nothing (and
// gives its stated result). A found sound is held by reference for the call.

#include <lua.hpp>

namespace script
{

// PlaySpecialSound(name): plays the sound once, from its start when it was
// playing.
int PlaySpecialSound(lua_State* L);
// PlaySpecialSound3D(name, x, y, z [, loop [, onlyIfSilent]]) -> boolean:
// places the sound at (x, y, z) without velocity, then plays it (looping when
// `loop` is the boolean true) from its start. A playing sound is left alone
// and false returned when `onlyIfSilent` is the boolean true; otherwise true,
// also for an unknown name.
int PlaySpecialSound3D(lua_State* L);
// StopSpecialSound(name): stops the sound.
int StopSpecialSound(lua_State* L);
// IsSpecialSoundPlaying(name) -> boolean.
int IsSpecialSoundPlaying(lua_State* L);
// UpdateSoundPosition(name, x, y, z [, vx, vy, vz]): places the sound; the
// velocity counts only when all three of its arguments are numbers, else it
// is zero. A name that is neither string nor number places nothing.
int UpdateSoundPosition(lua_State* L);
// StopSounds(): stops and rewinds every sound of the library's named entries,
// then stops every live sound.
int StopSounds(lua_State* L);

} // namespace script
