/*
 * Lua bindings over the global setting variables: a getter pushes what the global holds at that
 * moment, so nothing is cached here. The two volume setters write the global first and then hand
 * the same value to the sound manager, while SetMouse only writes its global.
 */
#include "script/SettingsScriptFunctions.h"

#include "Sound/PSoundManager.h"
#include "core/ConfigSettings.h"
#include "core/Globals.h"
#include "script/ScriptBinding.h"

namespace script
{

int GetSoundVolume(lua_State* L)
{
    PushNumber(L, g_SoundVolume);
    return 1;
}

int SetSoundVolume(lua_State* L)
{
    const float level = ReadFloat(L, 1);
    g_SoundVolume = level;
    // The global is already set, so without a manager the getter still reports the new level.
    if (CPSoundManager* manager = GetSoundManager())
        manager->SetSoundVolume(level);
    return 0;
}

int GetMusicVolume(lua_State* L)
{
    PushNumber(L, g_MusicVolume);
    return 1;
}

int SetMusicVolume(lua_State* L)
{
    const float level = ReadFloat(L, 1);
    g_MusicVolume = level;
    if (CPSoundManager* manager = GetSoundManager())
        manager->SetMusicVolume(level);
    return 0;
}

int GetMouse(lua_State* L)
{
    PushNumber(L, g_Mouse);
    return 1;
}

int SetMouse(lua_State* L)
{
    g_Mouse = ReadFloat(L, 1);
    return 0;
}

int GetBrightness(lua_State* L)
{
    PushNumber(L, g_Plane);
    return 1;
}

int GetCurrentResolution(lua_State* L)
{
    PushNumber(L, g_ScreenWidth);
    return 1;
}

int IsWeather(lua_State* L)
{
    PushBool(L, g_Weather != 0);
    return 1;
}

} // namespace script
