// Calls the script function set with arguments decoded from the input. The
// functions are every name of the registration tables, called as scripts
// reach them: through the global that RegisterScriptFunctions set, in a
// protected call. An input is a sequence of at most kMaxCalls steps; each
// step chooses a function (or one frame of the frame loop), an argument count
// of up to kMaxArguments and the arguments (see ScriptArguments.h).
//
// A Lua error is a fine outcome. Findings are crashes, sanitizer reports,
// leaks, an exception other than Lua's leaving a function, and a function
// that returns more results than its stack holds.

#include "core/FrameLoop.h"
#include "fuzz/script/FuzzGameFolder.h"
#include "fuzz/script/FuzzInput.h"
#include "fuzz/script/FuzzerArguments.h"
#include "fuzz/script/ScriptArguments.h"
#include "fuzz/script/ScriptFuzzHost.h"
#include "script/ScriptFunctionTables.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <lua.hpp>
#include <vector>

namespace
{

constexpr std::size_t kMaxCalls = 16;
constexpr std::size_t kMaxArguments = 8;
constexpr int kStackRoom = static_cast<int>(kMaxArguments) + 8;
constexpr float kFrameTime = 1.0f / 60.0f;

std::vector<const char*> CollectFunctionNames()
{
    std::vector<const char*> names;
    for (const luaL_Reg* table : {g_ScriptFunctions, g_ScriptFunctions2, g_ScriptFunctions3})
    {
        for (const luaL_Reg* entry = table; entry->name != nullptr; ++entry)
            names.push_back(entry->name);
    }
    return names;
}

const std::vector<const char*>& FunctionNames()
{
    static const std::vector<const char*> names = CollectFunctionNames();
    return names;
}

const FuzzGameFolder& GameFolder()
{
    static const FuzzGameFolder folder;
    return folder;
}

[[noreturn]] void Finding(const char* what, const char* name)
{
    std::fprintf(stderr, "fuzz_script: %s: %s\n", name, what);
    std::abort();
}

// Calls the script function of upvalue 1 (named by upvalue 2) in this frame,
// so its result count can be checked against the stack it leaves.
int CallCounted(lua_State* L)
{
    const lua_CFunction function = lua_tocfunction(L, lua_upvalueindex(1));
    const int results = function(L);
    if (results < 0 || results > lua_gettop(L))
        Finding("returns more results than its stack holds", lua_tostring(L, lua_upvalueindex(2)));
    return results;
}

void PushCountedFunction(lua_State* L, const char* name)
{
    lua_getglobal(L, name);
    if (lua_tocfunction(L, -1) == nullptr)
        Finding("is not registered as a C function", name);
    lua_pushstring(L, name);
    lua_pushcclosure(L, CallCounted, 2);
}

void CallFunction(const ScriptFuzzHost& host, const char* name, FuzzInput& input)
{
    lua_State* L = host.State();
    if (lua_checkstack(L, kStackRoom) == 0)
        Finding("no room on the stack for the call", name);
    PushCountedFunction(L, name);
    const int count = static_cast<int>(input.Choice(kMaxArguments + 1));
    for (int i = 0; i < count; ++i)
        PushArgument(L, input, host.Addresses());
    const int status = lua_pcall(L, count, LUA_MULTRET, 0);
    if (status != 0 && status != LUA_ERRRUN && status != LUA_ERRMEM)
        Finding("let an exception other than Lua's escape", name);
    lua_settop(L, 0);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    AnchorArtifactPaths(*argc, *argv);
    GameFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const FuzzGameFolder& folder = GameFolder();
    const FolderScope inGameFolder(folder.Path());
    folder.Reset();
    const ScriptFuzzHost host;
    const std::vector<const char*>& names = FunctionNames();
    FuzzInput input(data, size);
    for (std::size_t call = 0; call < kMaxCalls && !input.AtEnd(); ++call)
    {
        const std::size_t choice = input.Choice(names.size() + 1);
        if (choice == names.size())
            RunFrame(kFrameTime);
        else
            CallFunction(host, names[choice], input);
    }
    return 0;
}
