#pragma once
// Script functions that turn engine objects into text and back.

#include <lua.hpp>

namespace script
{

// PointerToString(object): the object's identity as signed decimal text; "0"
// for nil or anything that is not a live engine object.
int PointerToString(lua_State* L);
// StringToPointer(text): the live engine object the text (or a number) names,
// else null.
int StringToPointer(lua_State* L);

} // namespace script
