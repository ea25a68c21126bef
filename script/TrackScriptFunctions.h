#pragma once
// Script functions that walk the current level's track line ("c_path" and
// its ring of lines), read and set the level light and cast rays into the
// level. Without a level (or a track line, or a car to follow where one is
// needed) they return nothing, except the rays, which return their misses.

#include <lua.hpp>

namespace script
{

// GetSplineLineCount(): always 1.
int GetSplineLineCount(lua_State* L);
// GetSplineLinePoint(n): x, y, z of the centre of the line n steps along the
// next links from the first line (n <= 0: the first line). The walk goes
// round the ring at most once.
int GetSplineLinePoint(lua_State* L);
// GetClosestLineCenter(x, y, z, k): walking from the line after the first,
// the first line whose centre lies within 20 units of (x, y); then k steps
// along the previous links (k > 0) or -k along the next links (k < 0). Its
// centre x, y, 0.5 and its heading - pi/2; nothing when no line is near.
int GetClosestLineCenter(lua_State* L);
// GetPlayerSplineAngle(reset): the level's player heading and the heading of
// the line nearest to the followed car, in [0, 2 pi]. The search starts from
// the line it found last time; that hint belongs to one track line and is
// taken afresh from it (its last found line) when the track line changes,
// on the first call and when `reset` is given and true.
int GetPlayerSplineAngle(lua_State* L);

// GetLight(): diffuse r, g, b, a; specular r, g, b, a; ambient r, g, b, a;
// direction x, y, z. SetLight(the same 15 numbers): the position stays.
int GetLight(lua_State* L);
int SetLight(lua_State* L);

// CrossPlayerRay(ox, oy, oz, dx, dy, dz): whether the ray hits the level
// (the player car excepted) within |d| of the origin, then the vector to
// the hit, or the unit direction when it misses. A direction of no length
// (or of no finite length) casts nothing: false and (0, 0, 0).
int CrossPlayerRay(lua_State* L);
// CrossInterfaceRay(sx, sy): casts the main view's ray through the screen
// point (0 to 1 from the top left): hit, the hit object's script owner, the
// point where the ray meets z = 0 (x, y; 0, 0 for a ray parallel to the
// ground), 0. Without a level or camera: false, null, 0, 0, 0.
int CrossInterfaceRay(lua_State* L);

} // namespace script
