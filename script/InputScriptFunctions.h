#pragma once
// Script functions of the input actions: switching action processing, listing
// and rebinding the actions, saving and loading their bindings. Each works on
// g_InputManager and does nothing (pushing its defaults) without one.

#include <lua.hpp>

namespace script
{

// SetActions(enabled): sets the actions-enabled flag, then the frame time to 0.
int SetActions(lua_State* L);
// SetAssignKey(): sets the assign-key flag.
int SetAssignKey(lua_State* L);
// SetAction(action, key): moves the key to the action; further arguments are ignored.
int SetAction(lua_State* L);
// GetActionNames(): the number of bound actions, then a table of the listed
// actions' key texts and a table of their labels (both in list order).
int GetActionNames(lua_State* L);
// SaveActions(): writes the bindings to the actions file.
int SaveActions(lua_State* L);
// UpdateActions(): writes the actions file and reads it back.
int UpdateActions(lua_State* L);
// LoadActions(file): reads the bindings from a file inside the game folder.
int LoadActions(lua_State* L);

} // namespace script
