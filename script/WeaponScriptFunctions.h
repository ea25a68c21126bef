#pragma once
// Script functions of the player's weapons: aiming and firing, mines, and the
// choice of the weapon among the three of the committed car setup.
//
// Car arguments are read as in CarScriptFunctions.h; a call without a car
// (or without a level where one is needed) does nothing.

#include <lua.hpp>

namespace script
{

// SetWeaponPos(x, y, z, target): the level's player car aims at (x, y, z),
// at the target's centre when the target has a rigid body, and fires when
// its firing is on.
int SetWeaponPos(lua_State* L);
// PlayerShot(): sets the current level's player-shot request.
int PlayerShot(lua_State* L);
// SetShot(car, flag): switches the car's firing; it switches on only while
// the car has a weapon slot and its weapon is not empty. Switching the flame
// thrower on starts its damage ticks afresh.
int SetShot(lua_State* L);
// SetMineShot(car, flag): switches the car's mine drop; it switches on only
// when the committed setup has a mine and the car's mines are not blocked.
int SetMineShot(lua_State* L);
// SetCurrentWeapon(car, name): the car's weapon object becomes its
// descendant of that name, or none.
int SetCurrentWeapon(lua_State* L);
// SetPrevWeapon(car), SetNextWeapon(car): steps the car's weapon slot down
// or up (wrapping) to the next slot with a committed weapon (slot -1 when
// there is none), plays "change_weapon" or, when the slot stayed,
// "undo_weapon", and mounts the weapon.
int SetPrevWeapon(lua_State* L);
int SetNextWeapon(lua_State* L);

} // namespace script
