#pragma once
// Script functions that start named effects through the effect pool (shots,
// explosions, bonuses, the smart bomb) and drive lightning strikes. Without
// an effect pool nothing starts.

#include <lua.hpp>

namespace script
{

// Shot(name, shooter, x, y, z, ...): starts the effect at (x, y, z) in the
// shooter's frame with no direction; nothing without a shooter or while the
// current level is stopped. Three further numbers are ignored.
int Shot(lua_State* L);
// Explosion(name, x, y, z): starts the effect at (x, y, z) with no direction.
int Explosion(lua_State* L);
// DirectionalExplosion(name, x, y, z, dx, dy, dz).
int DirectionalExplosion(lua_State* L);
// SetBonus(x, y, checkpoint): with the checkpoint's bonus chance (scaled by
// the second difficulty coefficient) places the bonus its table draws at
// (x, y, 0). The engine's random generator is drawn, never reseeded; a
// checkpoint outside the mission's list places nothing.
int SetBonus(lua_State* L);
// SmartBomb(): spends one super-weapon charge of the committed setup on the
// effect "super" and tells "gamemenu"; nothing without a charge.
int SmartBomb(lua_State* L);
// StartLighting(name, x, y, z, dx, dy, dz): a new lightning strike started at
// (x, y, z) along (dx, dy, dz); the script function set owns it (see
// ScriptObjectOwner.h). The null object when it cannot be made.
int StartLighting(lua_State* L);
// UpdateTrasser(lightning): one step of the strike: 1 running (queued for
// drawing this frame), 0 touched a car (then also the car's script owner),
// -1 finished or no lightning.
int UpdateTrasser(lua_State* L);

} // namespace script
