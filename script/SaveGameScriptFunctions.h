#pragma once
// The six save slots on disk ("DATA\Saves\save0.sav" to "save5.sav") and the
// player profile. Scripts name slots by their file names; any other name,
// folders and ".." included, names no slot and is refused. Each function that
// writes or reads a slot returns true when it did, false when it could not
// (no game state, a refused name, a file that cannot be written or holds no
// whole save); a failed save or load changes nothing.

#include <lua.hpp>

namespace script
{

// InitPlayer(): reads the fitted parts from the player profile file.
int InitPlayer(lua_State* L);
// SaveGame(): writes the career into the game state's save slot; without one,
// into the first free slot, else over the slot saved longest ago, which then
// becomes the game state's slot.
int SaveGame(lua_State* L);
// LoadGame(file name): the career saved in that slot, whose number becomes
// the game state's save slot.
int LoadGame(lua_State* L);
// GetSaves(): 6 and a table of the profile names of slots 0 to 5 ("" for a free slot).
int GetSaves(lua_State* L);
// DeleteSave(file name): empties the slot's file.
int DeleteSave(lua_State* L);
// NewPlayer(name): sets the player name and writes the career into the
// first free slot, or over slot 0 when none is free. The game state's save
// slot stays as it was.
int NewPlayer(lua_State* L);

} // namespace script
