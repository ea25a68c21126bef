// Calls the script function set with arguments decoded from the input. The
// functions are every name of the registration tables, called as scripts
// reach them: through the global that RegisterScriptFunctions set, in a
// protected call. An input is a sequence of at most kMaxCalls steps; each
// step chooses a function (or one frame of the frame loop), an argument count
// of up to kMaxCallArguments and the arguments (see ScriptArguments.h).
//
// A Lua error is a fine outcome. Findings are crashes, sanitizer reports,
// leaks, an exception other than Lua's leaving a function, and a function
// that returns more results than its stack holds.

#include "core/FrameLoop.h"
#include "fuzz/script/CountedCall.h"
#include "fuzz/script/FuzzGameFolder.h"
#include "fuzz/script/FuzzInput.h"
#include "fuzz/script/FuzzerArguments.h"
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
            CallWithFuzzedArguments(host.State(), "fuzz_script", names[choice], input,
                                    host.Addresses());
    }
    return 0;
}
