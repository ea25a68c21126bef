// A typical script function called from Lua (an object and two numbers in, a
// number out), written as the engine writes its script functions (arguments
// through the binding, the object vetted as a live game object, the engine's
// exception guard), against a bare Lua C function doing the same arithmetic on
// the same object with no checks.

#include "bench/BenchSmoke.h"
#include "bench/RatioReporter.h"
#include "core/PGameObject.h"
#include "script/ScriptBinding.h"

#include <benchmark/benchmark.h>

#include <lua.hpp>
#include <memory>
#include <stdexcept>
#include <utility>

namespace
{

double HeightAbove(const CPGameObject& object, double scale, double offset)
{
    return object.GetPosition().y * scale + offset;
}

int EngineHeightAbove(lua_State* L)
{
    const CPGameObject* object = script::ReadObject<CPGameObject>(L, 1);
    const double scale = script::ReadNumber(L, 2);
    const double offset = script::ReadNumber(L, 3);
    script::PushNumber(L, object != nullptr ? HeightAbove(*object, scale, offset) : 0.0);
    return 1;
}

int BareHeightAbove(lua_State* L)
{
    const auto* object = static_cast<const CPGameObject*>(lua_touserdata(L, 1));
    lua_pushnumber(L, HeightAbove(*object, lua_tonumber(L, 2), lua_tonumber(L, 3)));
    return 1;
}

// Calls the global `Height` `calls` times and returns the sum of its results.
constexpr const char* kCallingScript = R"(
local object, calls = ...
local height = Height
local sum = 0
for i = 1, calls do
    sum = sum + height(object, i, 0.5)
end
return sum
)";

constexpr int kRepetitions = 7;
int g_callsPerRun = 100000;

struct LuaStateDeleter
{
    void operator()(lua_State* L) const { lua_close(L); }
};

// How the object reaches the script: as the engine hands it out, or as a bare address.
using PushHeld = void (*)(lua_State* L, CPObject& object);

void PushHandle(lua_State* L, CPObject& object)
{
    script::PushObject(L, &object);
}

void PushAddress(lua_State* L, CPObject& object)
{
    lua_pushlightuserdata(L, &object);
}

void CallFromScript(benchmark::State& state, lua_CFunction function, PushHeld push)
{
    std::unique_ptr<lua_State, LuaStateDeleter> lua(luaL_newstate());
    lua_State* L = lua.get();
    luaL_openlibs(L);
    lua_register(L, "Height", function);
    if (luaL_loadstring(L, kCallingScript) != 0)
        throw std::runtime_error("the calling script does not compile");
    const int chunk = lua_gettop(L);

    CPGameObject object("bench object");
    object.SetPosition(0.0f, 2.0f, 0.0f);
    double expected = 0.0;
    for (int i = 1; i <= g_callsPerRun; ++i)
        expected += HeightAbove(object, i, 0.5);

    std::int64_t calls = 0;
    std::int64_t correctRuns = 0;
    for (auto _ : state)
    {
        lua_pushvalue(L, chunk);
        push(L, object);
        lua_pushinteger(L, g_callsPerRun);
        if (lua_pcall(L, 2, 1, 0) != 0)
            state.SkipWithError(lua_tostring(L, -1));
        correctRuns += lua_tonumber(L, -1) == expected;
        lua_pop(L, 1);
        calls += g_callsPerRun;
    }
    state.counters["calls"] = static_cast<double>(calls);
    state.counters["runs_with_expected_sum"] = static_cast<double>(correctRuns);
    state.SetItemsProcessed(calls);
}

void EngineFunction(benchmark::State& state)
{
    CallFromScript(state, script::Guarded<EngineHeightAbove>, PushHandle);
}

void BareFunction(benchmark::State& state)
{
    CallFromScript(state, BareHeightAbove, PushAddress);
}

} // namespace

int main(int argc, char** argv)
{
    const BenchOptions options = TakeBenchOptions(argc, argv);
    if (options.smoke)
        g_callsPerRun = 1000;
    using Body = void (*)(benchmark::State&);
    const std::pair<const char*, Body> benchmarks[] = {{"EngineFunction", EngineFunction},
                                                       {"BareFunction", BareFunction}};
    for (const auto& [name, body] : benchmarks)
    {
        auto* registered = benchmark::RegisterBenchmark(name, body);
        registered->Unit(benchmark::kMillisecond);
        options.SetRepetitions(registered, kRepetitions);
        if (options.smoke)
            registered->Iterations(1);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter({RatioReporter::Pair{"EngineFunction", "BareFunction"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
