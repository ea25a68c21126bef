#pragma once
// The six save slots on disk ("DATA\Saves\save0.sav" to "save5.sav") and the
// player profile. Scripts name slots by their file names; any other name,
// folders and ".." included, names no slot and is refused. Each function that
// writes or reads a slot returns true when it did, false when it could not
// (no game state, a refused name, a file that cannot be written, is read-only
// or holds no whole save); a failed save or load changes nothing. A slot whose
// file holds no whole save is damaged: it is reported and kept, never taken
// for a new save.

#include <lua.hpp>

namespace script
{

// InitPlayer(): reads the fitted parts from the player profile file.
int InitPlayer(lua_State* L);
// SaveGame(): writes the career into the game state's save slot; without one,
// into the first free slot, else over the whole, writable save saved longest
// ago, which then becomes the game state's slot: a career has one slot from
// its first save on.
int SaveGame(lua_State* L);
// LoadGame(file name): the career saved in that slot, whose number becomes
// the game state's save slot.
int LoadGame(lua_State* L);
// GetSaves(): 6 and a table of the profile names of slots 0 to 5: "" for a
// free slot; for a damaged one the profile name its file still shows, else "?".
int GetSaves(lua_State* L);
// DeleteSave(file name): empties the slot's file.
int DeleteSave(lua_State* L);
// NewPlayer(name): sets the player name and saves the career as SaveGame
// does, so the slot it takes becomes the game state's save slot.
int NewPlayer(lua_State* L);

} // namespace script
