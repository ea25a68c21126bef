#pragma once
// One call of a script function from a fuzz target: the function looked up
// by name and called with arguments decoded from the input (see
// ScriptArguments.h), its result count checked against the stack it leaves.
// A Lua error is a fine outcome. A finding (no room on the stack, a name that
// is no C function, more results than the stack holds, an exception other
// than Lua's leaving the call) is printed with the target's name and aborts.

#include "fuzz/script/FuzzInput.h"

#include <cstddef>
#include <lua.hpp>
#include <vector>

constexpr std::size_t kMaxCallArguments = 8;

void CallWithFuzzedArguments(lua_State* L, const char* target, const char* name, FuzzInput& input,
                             const std::vector<const void*>& addresses);

// Prints "<target>: <name>: <what>" and aborts.
[[noreturn]] void FuzzFinding(const char* target, const char* what, const char* name);
