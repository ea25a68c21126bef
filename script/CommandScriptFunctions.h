#pragma once
// Script functions that exchange commands between scripts and the engine,
// and that end script tasks.
//
// Commands are sent through g_CommandDispatcher (nothing without one); the
// parameter text is split at commas by the dispatcher. A script polls the
// commands queued on its task in the order they were sent:
//
//   while SetNextCommand(task) do
//       local command = GetCurrentCommand(task)
//       local a, b = GetCurrentParams(task)
//   end
//
// A task argument is read as a live script task; anything else reads as none.

#include <lua.hpp>

namespace script
{

// SendCommandByName(receiver name, command, parameters); all checked strings.
int SendCommandByName(lua_State* L);
// SendCommandByCategory(category, command, parameters); all checked strings.
int SendCommandByCategory(lua_State* L);
// SendCommandByObject(object, command, parameters): to the script task that
// receives the game object's events; the strings are checked, and read only
// when the object is a live game object.
int SendCommandByObject(lua_State* L);
// SetNextCommand(task): drops the current command and makes the oldest
// waiting one current; false when none remains or there is no task.
int SetNextCommand(lua_State* L);
// GetCurrentCommand(task): the current command's name; nothing when there is
// no task or no current command.
int GetCurrentCommand(lua_State* L);
// GetCurrentParams(task): the current command's parameters, one result each.
// Parameters that name live engine objects count as handed to the script.
// Nothing when there is no current command, or (logged) when the script's
// stack cannot hold them all.
int GetCurrentParams(lua_State* L);
// StopScript(task): sets the task's finished flag.
int StopScript(lua_State* L);
// KillAllTasks(): sets the finished flag of every task of g_TaskList.
int KillAllTasks(lua_State* L);

} // namespace script
