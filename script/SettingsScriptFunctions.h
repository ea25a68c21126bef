#pragma once
// Script functions of the player-facing settings (the configuration values).

#include <lua.hpp>

namespace script
{

// GetSoundVolume() -> "soundVolume". SetSoundVolume(v): stores it and, with a
// sound manager, applies it as the master volume of the sound effects.
int GetSoundVolume(lua_State* L);
int SetSoundVolume(lua_State* L);
// GetMusicVolume() -> "musicVolume". SetMusicVolume(v): stores it and, with a
// sound manager, hands it to the music player.
int GetMusicVolume(lua_State* L);
int SetMusicVolume(lua_State* L);
// GetMouse() -> "mouse". SetMouse(v) stores it.
int GetMouse(lua_State* L);
int SetMouse(lua_State* L);
// GetBrightness() -> "plane".
int GetBrightness(lua_State* L);
// GetCurrentResolution() -> "screenWidth".
int GetCurrentResolution(lua_State* L);
// IsWeather() -> whether "weather" is non-zero.
int IsWeather(lua_State* L);

} // namespace script
