#pragma once
// Script functions of the level's chase camera, the menus' free camera and
// the renderer's effects. Functions that use the level do nothing and return
// no results without one (ChangeGameCamera returns -1).

#include <lua.hpp>

namespace script
{

// ChangeGameCamera(): the camera mode advances 0, 1, 2, 0 and is applied;
// the new mode, or -1 without a level.
int ChangeGameCamera(lua_State* L);
// SetCameraPlayer(flag): mode 1 when the flag is true, else 0.
int SetCameraPlayer(lua_State* L);
// GetCameraPlayer(): the camera mode.
int GetCameraPlayer(lua_State* L);
// SetCamera(flag): automatic camera choice 1 when the flag is true, else 0
// (CPLevel::SelectAutomaticCamera).
int SetCamera(lua_State* L);
// SetCameraPos(x, y, z): the chase camera's pivot.
int SetCameraPos(lua_State* L);
// SetCameraZAngle(angle), GetCameraZAngle(): the chase camera's yaw.
int SetCameraZAngle(lua_State* L);
int GetCameraZAngle(lua_State* L);
// GetCameraPositions(): the main view's eye, then the chase camera's look-at
// point (the third view's target in the third view, else its pivot).
int GetCameraPositions(lua_State* L);
// SetFOV(degrees): the chase camera's field of view; a value that is not in
// (0, 180] (NaN reads as 0) changes nothing.
int SetFOV(lua_State* L);
// GetFov1(), GetFov2(): the player car's main and second view field of view.
int GetFov1(lua_State* L);
int GetFov2(lua_State* L);
// SetTemp(value), GetTemp(): the chase camera's tuning value.
int SetTemp(lua_State* L);
int GetTemp(lua_State* L);
// CheckVisible(object): whether the object's parts box passes the main
// view's frustum test; false without a level, camera or object.
int CheckVisible(lua_State* L);

// SetDefaultCamera(): a free camera at the origin looking along x (70
// degrees, near 1, far 1000) in the renderer's view slot 19; a later call
// replaces (and ends) the camera of the earlier one.
int SetDefaultCamera(lua_State* L);
// SetMotionBlur(amount), SetRadialBlur(amount), SetLightCoeff(value),
// SetFade(fraction): the renderer's effect values.
int SetMotionBlur(lua_State* L);
int SetRadialBlur(lua_State* L);
int SetLightCoeff(lua_State* L);
int SetFade(lua_State* L);
// DrawLine(x1, y1, z1, x2, y2, z2): an opaque red debug line for the next
// frame; at most kMaxDebugLines are queued a frame, later ones are dropped
// (the first drop of a frame is reported).
int DrawLine(lua_State* L);
inline constexpr int kMaxDebugLines = 4096;
// InitWarning(percentage): the loading screen with its progress bar.
int InitWarning(lua_State* L);
// SetLensFlare(x, y, z): a new lens flare for the level (list "lensflare2",
// material 398) replacing and ending the previous one, and the level's sun
// at ten times the point.
int SetLensFlare(lua_State* L);

} // namespace script
