#pragma once
// Script functions that hold, query, move, copy, show and animate game
// objects, and that keep engine objects across frames.
//
// An object argument is read as a live game object (any other engine object,
// a stale or a forged pointer reads as none); with none a function does
// nothing and returns its default: nothing for GetPosition and GetBBoxInfo,
// false for IsRigid, 0 for GetObjectSpeed, the null object for the functions
// that return one. Objects that Clone and LoadRenderObject make belong to
// g_ScriptObjectOwner, whose EndAll a level calls as it stops (and a host
// before it ends).

#include <lua.hpp>

namespace script
{

// SetPosition(object, x, y, z): moves the object, its followers and its
// physics body, then updates its transforms.
int SetPosition(lua_State* L);
// GetPosition(object): x, y, z.
int GetPosition(lua_State* L);
// SetRotation(object, rx, ry, rz): turns the object, its followers and its
// body to the rotation about X, then Y, then Z (radians); updates transforms.
int SetRotation(lua_State* L);
// SetPTransformation(object, x, y, z, yaw, pitch, roll): the parent
// transformation becomes the yaw-pitch-roll rotation, then the translation;
// the body is not moved. A parent's next update overrides it.
int SetPTransformation(lua_State* L);
// GetBBoxInfo(object): centre, minimum and maximum of the world bounds box.
int GetBBoxInfo(lua_State* L);
// Clone(object): a new, inactive copy of the object's tree, or null.
int Clone(lua_State* L);
// FindObject(object, name): the child of that name in the object's name map,
// else the first found below its children; null when none.
int FindObject(lua_State* L);
// GetChildObject(object, name): the first object of the tree, the object
// itself first, whose name is exactly `name`; null when none.
int GetChildObject(lua_State* L);
// GetParentObject(object): the parent, or null.
int GetParentObject(lua_State* L);
// SetVisible(object, flag), also registered as SetObjectVisible.
int SetVisible(lua_State* L);
// SetCollision(object, flag): whether ray queries may hit the object.
int SetCollision(lua_State* L);
// IsRigid(object): true when the object's physics data has a rigid body.
int IsRigid(lua_State* L);
// GetObjectSpeed(object): the rigid body's speed; 0 below 0.001 or without one.
int GetObjectSpeed(lua_State* L);
// StartAnimation(object, name, play count, report object): speed 1, no
// report frame, no offset, not restarted.
int StartAnimation(lua_State* L);
// SetAnimation(object, name, speed, play count, report frame, report object).
int SetAnimation(lua_State* L);
// LoadRenderObject(name, material base): the root of the tree of the scene
// description "Data\Meshes\<name>", or null; names that leave the game folder
// load nothing.
int LoadRenderObject(lua_State* L);
// DrawDynamicObject(object): the object's tree joins this frame's render
// queue; nothing without a renderer or queue.
int DrawDynamicObject(lua_State* L);
// ActivateObject(object, key): the object's Activate with the key truncated.
int ActivateObject(lua_State* L);
// DeactivateObject(object), also registered as DeactivateInterface.
int DeactivateObject(lua_State* L);
// AddRef(object), Release(object): the engine object's own operations.
int AddRef(lua_State* L);
int Release(lua_State* L);
// PointerToString(object): the object's identity as signed decimal text; "0"
// for nil or anything that is not a live engine object.
int PointerToString(lua_State* L);
// StringToPointer(text): the live engine object the text (or a number) names,
// else null.
int StringToPointer(lua_State* L);

} // namespace script
