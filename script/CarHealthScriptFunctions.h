#pragma once
// Script functions that hurt and kill cars, and the live tuning tool of the
// player car's physical parameters.
//
// Car arguments are read as in CarScriptFunctions.h. The tuning index is the
// renderer's; it stays within 0 to 18, and an index outside that range (set
// elsewhere) selects no parameter.

#include <lua.hpp>

namespace script
{

// DamagePlayer(car, amount): lowers the car's health by the amount times the
// game state's third difficulty coefficient, sends "say_critical" to "main"
// when the health falls to 20 or below, "update_game_interface" to
// "gamemenu", and, once per car, "player_dead" to category "main" when the
// health would fall below 0 (it stays at 0). True while the health is 0 or
// more, and for no car.
int DamagePlayer(lua_State* L);
// KillPlayer(car): hides the car, makes it unpickable, takes its body out of
// the physics world and the car out of the world's registered objects.
int KillPlayer(lua_State* L);

// Pup(), Pdown(): the tuning index - 1 (not below 0), + 1 (not above 18).
int Pup(lua_State* L);
int Pdown(lua_State* L);
// Pleft(), Pright(): the selected parameter of the player car's car model
// minus, plus its step.
int Pleft(lua_State* L);
int Pright(lua_State* L);

} // namespace script
