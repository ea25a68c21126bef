#pragma once
// Script functions of the clock and the scripts' global timer task.

#include <lua.hpp>

namespace script
{

// GetDeltaTime(): the duration of the last frame in seconds.
int GetDeltaTime(lua_State* L);
// GetFullTime(): the total running time in seconds.
int GetFullTime(lua_State* L);
// ClearTimer() and ClearGlobalTimer(): set the frame time to 0.
int ClearTimer(lua_State* L);
// StartGlobalTimer(): adds g_GlobalTimer to the task list unless it is active.
int StartGlobalTimer(lua_State* L);
// StopGlobalTimer(): finishes g_GlobalTimer, then sets the frame time to 0.
int StopGlobalTimer(lua_State* L);

} // namespace script
