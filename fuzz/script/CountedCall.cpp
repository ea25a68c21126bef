/*
 * Looks up a global by name, wraps it in a closure that checks its result count, and runs that
 * closure under lua_pcall with arguments drawn from the input. The function, its name and the
 * target travel as upvalues, so the wrapper's stack frame starts with the arguments alone. Run and
 * memory errors are accepted, and the stack is emptied afterwards.
 */
#include "fuzz/script/CountedCall.h"

#include "fuzz/script/ScriptArguments.h"

#include <cstdio>
#include <cstdlib>

namespace
{

// With eight arguments this is 16 slots; the closure and its arguments take 9 of them.
constexpr int kStackRoom = static_cast<int>(kMaxCallArguments) + 8;

// Calls the script function of upvalue 1 (named by upvalue 2, for the target
// of upvalue 3) in this frame, so its result count can be checked against
// the stack it leaves.
int CallCounted(lua_State* L)
{
    const lua_CFunction function = lua_tocfunction(L, lua_upvalueindex(1));
    const int results = function(L);
    if (results < 0 || results > lua_gettop(L))
        FuzzFinding(lua_tostring(L, lua_upvalueindex(3)),
                    "returns more results than its stack holds",
                    lua_tostring(L, lua_upvalueindex(2)));
    return results;
}

} // namespace

void FuzzFinding(const char* target, const char* what, const char* name)
{
    std::fprintf(stderr, "%s: %s: %s\n", target, name, what);
    std::abort();
}

void CallWithFuzzedArguments(lua_State* L, const char* target, const char* name, FuzzInput& input,
                             const std::vector<const void*>& addresses)
{
    if (lua_checkstack(L, kStackRoom) == 0)
        FuzzFinding(target, "no room on the stack for the call", name);
    lua_getglobal(L, name);
    if (lua_tocfunction(L, -1) == nullptr)
        FuzzFinding(target, "is not registered as a C function", name);
    lua_pushstring(L, name);
    lua_pushstring(L, target);
    // Pops the function, name and target, in that order, as upvalues 1 to 3.
    lua_pushcclosure(L, CallCounted, 3);
    const int count = static_cast<int>(input.Choice(kMaxCallArguments + 1));
    for (int i = 0; i < count; ++i)
        PushArgument(L, input, addresses);
    const int status = lua_pcall(L, count, LUA_MULTRET, 0);
    if (status != 0 && status != LUA_ERRRUN && status != LUA_ERRMEM)
        FuzzFinding(target, "let an exception other than Lua's escape", name);
    lua_settop(L, 0);
}
