#pragma once
// Script functions behind the opponents' decisions: the enemy catalogue,
// where and which enemy to spawn, the nearest car of each side, the sides'
// survivors, the overhead-map markers and the race ranking, and single
// opponent cars passed as objects.
//
// "The player car" is the car the current level's camera follows. A
// function that needs the level (or that car) returns nothing without it.
// A car argument is read as a live vehicle; with none a function does
// nothing and returns 0 where it returns a number, nothing otherwise.
//
// A flag argument compared with an enemy source's flag counts as set when
// it is a number other than 0, or any other value a script takes as true.

#include <lua.hpp>

namespace script
{

// GetAICount(): pushes nothing and reports one result (the call's last
// argument); no result without arguments.
int GetAICount(lua_State* L);
// GetEnemyData(name): value 1, text 2, value 2, text 1, text 3 of the
// catalogue entry; zeros and empty texts for a name the catalogue does not
// hold (nothing is added to it).
int GetEnemyData(lua_State* L);
// AddEnemy(name, n, m): reads its arguments and does nothing.
int AddEnemy(lua_State* L);
// GetPositionForEnemy(source, number, type, x, y): accepted flag, x, y of a
// spawn point near the player car inside the level; (x + 2, y + 2) is the
// candidate when a type is given.
int GetPositionForEnemy(lua_State* L);
// GetEnemyType(group, flag): type, from-source flag, x, y: a random source
// of the group with the flag 25 to 40 units from the player car and a type
// drawn from its bands, else a type drawn from the mission checkpoint
// numbered by `group` (1-based; none outside the list gives "") at the
// player car's position.
int GetEnemyType(lua_State* L);
// IsEnemySourceNear(flag, group): whether such a source exists.
int IsEnemySourceNear(lua_State* L);
// SetPlayersPanel(): a table of the names "0" to "4" and "10" (the player)
// by decreasing race score (progress x lap); equal scores keep the later
// name first. Opponent k's score comes from the record the race tick keeps
// for the level's opponent k (its car name and index); without a level or
// such an opponent, from the record named "k".
int SetPlayersPanel(lua_State* L);
// GetAIPositions(): 3 x the panel entries, then a table of x, y and the ally
// flag of each entry's overhead-map marker. The tick keys the entries by the
// opponent's index; the ally flag reads that opponent's car model.
int GetAIPositions(lua_State* L);
// GetNearestBrevanPlayer(x, y, z, wide), GetNearestKetharPlayer(x, y, z):
// x, y, z, the car and its distance for the nearest car of the side (see the
// definitions); nothing when none qualifies.
int GetNearestBrevanPlayer(lua_State* L);
int GetNearestKetharPlayer(lua_State* L);
// GetAIDamage(display name): the damage of the opponent of that model; 0
// when none.
int GetAIDamage(lua_State* L);
// IsLightLeft(), IsDarkLeft(): 1 when one of the first five opponents is of
// the side and not wrecked, else 0 (also without a level).
int IsLightLeft(lua_State* L);
int IsDarkLeft(lua_State* L);

// ActivateAbilitiesAI(car): the car's ability counter.
int ActivateAbilitiesAI(lua_State* L);
// GetPlayerSpeedAI(car): the speed of the car's car model.
int GetPlayerSpeedAI(lua_State* L);
// PlayerNitroAI(car [, strength, n]): with the car alone its nitro is set to
// 0, with more arguments its opponent nitro is switched on.
int PlayerNitroAI(lua_State* L);
// SetAbilitiesCountAI(car, n).
int SetAbilitiesCountAI(lua_State* L);
// GetPlayerDirectionAI(car): the car's forward direction, (0, -1, 0) turned
// by its rotation, of unit length ((0, 0, 0) for a rotation that turns it
// into no direction).
int GetPlayerDirectionAI(lua_State* L);

} // namespace script
