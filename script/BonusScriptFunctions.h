#pragma once
// Script functions that keep the race's bonus list (the game state's): the
// pickups and hazards that the cars touch. Without a game state they change
// nothing and report an empty list.

#include <lua.hpp>

namespace script
{

// AddBonus(object, n): appends {object, n truncated}; the entry holds a
// reference to the object (null objects are listed as null).
int AddBonus(lua_State* L);
// EraseBonus(object): removes the first entry of the object.
int EraseBonus(lua_State* L);
// GetBonusesCount(): the number of entries.
int GetBonusesCount(lua_State* L);
// ClearBonuses(): removes every entry.
int ClearBonuses(lua_State* L);
// GetBonusList(): a table whose key i (from 1, in list order) holds {object,
// number}; an entry whose object has ended holds the null object.
int GetBonusList(lua_State* L);

} // namespace script
