#pragma once
// Script functions of the race HUD: a screen (the first argument) whose
// windows and texts the HUD functions look up by fixed names; names the
// screen file does not define are skipped. With no screen they do nothing.

#include <lua.hpp>

namespace script
{

// InitGameInterface(screen): hides the part windows and shows those of the
// committed setup: the armor ("krest" without one), the engine, equipment 1
// ("noequipment1" without) and equipment 2 followed by "2" ("noequipment2").
int InitGameInterface(lua_State* L);
// UpdateGameInterface(screen): hides the weapon, slot, mine and super-weapon
// windows (those of every catalogue mine too), shows the super-weapon
// charges and, with a player car, its health ("life", "%03d"), the weapon
// windows of the committed setup at the slot windows "slot1".."slot3" (the
// current one lit, the others "_off"), the mine window at "no_mina" with the
// count "mines" ("%02d"), the ammunition row "bullet1".."bullet17" and the
// cursor of the weapon kind ("bullet", "rocket", "plazma", "shotgun"), then
// the quad mesh.
int UpdateGameInterface(lua_State* L);
// UpdateTime(screen): the level's time limit as "time" ("%02d:%02d", minutes
// and seconds; a negative or non-finite limit shows 00:00, minutes are held
// below 6000), the player car's engine temperature as the windows
// "overheat1".."overheat12", the score as "kills" ("%05d"), then the quad
// mesh. Nothing without a level.
int UpdateTime(lua_State* L);
// GetHelthBarCoord(car): the screen point above the car's box and the bar
// length (100 - damage) x 0.47001317. No results without a level;
// -100, -100, 0 for no car, no camera, a car outside the field of view, at
// the eye or behind it, or a point that would not be finite.
int GetHelthBarCoord(lua_State* L);

} // namespace script
