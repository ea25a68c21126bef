#pragma once
// The three registration tables of the script function set, each closed by a
// pair of nulls, and the registration a script host makes on its Lua state.

#include <lua.hpp>

extern const luaL_Reg g_ScriptFunctions[];
extern const luaL_Reg g_ScriptFunctions2[];
extern const luaL_Reg g_ScriptFunctions3[];

// Registers every pair of the three tables as a global function, in table
// order; a name registered twice keeps the later function. Can raise a Lua
// memory error, so a host calls it in protected mode (lua_cpcall).
void RegisterScriptFunctions(lua_State* L);
