#pragma once
// Script function arguments decoded from a fuzz input. Each argument is a
// kind byte and the kind's payload: nil, booleans, numbers (small integers,
// any 8 bytes, or edge values such as NaN, infinities and the limits of
// floats and 32-bit integers), strings (short, up to 64 KB from a repeated
// pattern, or names of files and links in and outside the game folder),
// tables, functions, full userdata, threads, and objects as light userdata,
// text or numbers, naming live objects, destroyed ones, things that are not
// engine objects or any address at all.

#include "fuzz/script/FuzzInput.h"

#include <lua.hpp>
#include <vector>

// Pushes one argument. `addresses` are the objects arguments may name (see
// ScriptFuzzHost::Addresses); the stack must have room for four more values.
void PushArgument(lua_State* L, FuzzInput& input, const std::vector<const void*>& addresses);
