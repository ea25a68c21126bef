#pragma once
// Script functions that read and steer cars: the player car, which is the car
// the current level's camera follows, and cars passed as objects.
//
// A car argument is read as a live vehicle: nil, a deleted car, a stale or
// forged address and any object that is not a car read as no car, and the
// function then does nothing and pushes its documented default (nothing where
// it has none). A function that needs the player car does the same without
// a level or without that car. Directions of no length (a car at rest, a
// rotation that turns the forward axis into nothing) count as zero vectors,
// so no result is ever NaN.

#include <lua.hpp>

namespace script
{

// Player car queries.
// GetPlayerSpeed(): the level's copy of the player car's speed; 0 without a level.
int GetPlayerSpeed(lua_State* L);
// GetPlayerPosition(): x, y, z; (0, 0, 0) without the player car.
int GetPlayerPosition(lua_State* L);
// GetPlayerDirection(): the forward direction, (0, -1, 0) turned by the
// car's rotation, of unit length.
int GetPlayerDirection(lua_State* L);
// GetPlayerMass([car]): the mass of the car's physics data (the player car's
// without an argument); 0 for no car or a car without physics data.
int GetPlayerMass(lua_State* L);
// GetPlayerSlide(): always 1.
int GetPlayerSlide(lua_State* L);
int GetPlayerDamage(lua_State* L);
// GetNitro(): the car model's nitro reserve.
int GetNitro(lua_State* L);
// IsNitro(): whether both the nitro reserve and the nitro strength are above 0.
int IsNitro(lua_State* L);
// IsDead(): the player car's dead flag; true without a level or player car.
int IsDead(lua_State* L);
// IsPlayerDead([display name]): the player car's damage is 100 or more, or,
// with a name, an opponent of that car model's name has such damage.
int IsPlayerDead(lua_State* L);
// IsInGloom(car): false for no car.
int IsInGloom(lua_State* L);
// IsDamageMsg(): the race is over or the player's own car has shown its
// defeat message; false without a level.
int IsDamageMsg(lua_State* L);
// IsPlayerMoveForward(): the player car moves within 90 degrees of the chase
// camera's view (a car at rest counts as moving forward).
int IsPlayerMoveForward(lua_State* L);
int IsPlayerMovingBackwards(lua_State* L);
// ActivateAbilities(): the player car's ability counter and the game
// state's ability count (0 without a game state).
int ActivateAbilities(lua_State* L);

// Commands.
// SetCarParams(car, throttle, steering).
int SetCarParams(lua_State* L);
// PlayerNitro(strength): nothing once the race is over.
int PlayerNitro(lua_State* L);
// PlayerApplyImpulse([x, y, z,] ix, iy, iz): with four or more arguments the
// first three are the point, else the point is the car's position.
int PlayerApplyImpulse(lua_State* L);
// ApplyImpulse(car, ix, iy, iz): at the car's position.
int ApplyImpulse(lua_State* L);
// StopPlayerCar(): impulse -4 x the velocity at the car's position.
int StopPlayerCar(lua_State* L);
// CheckIntersection(x, y, z, radius): pushes back dark-side cars (the player
// car and the first five opponents) within the radius of (x, y).
int CheckIntersection(lua_State* L);
// ThrowPlayer(car): throws a light-side car upwards behind its centre.
int ThrowPlayer(lua_State* L);
// Jump(object, ix, iy, iz): the impulse on the object's rigid body at its
// position; nothing for an object without one.
int Jump(lua_State* L);
int LockPlayer(lua_State* L);
// LockPlayers(flag): the player car and every opponent car.
int LockPlayers(lua_State* L);
// SetBrake(car, flag): the car's brake lights.
int SetBrake(lua_State* L);
// Spawn(car): a forced respawn onto the racing line.
int Spawn(lua_State* L);
// SetTimeBonus(car): the car's bonus timer becomes 4 seconds.
int SetTimeBonus(lua_State* L);
// SetAbilitiesCount(n): the player car's ability counter.
int SetAbilitiesCount(lua_State* L);

} // namespace script
