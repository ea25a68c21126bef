#pragma once
// The loop the scene-loading benchmarks share: a render test host and a scene
// loader in place (g_SceneLoader), `load` run once per iteration, and the
// objects each iteration made deleted outside the timing.

#include "Render/PSceneLoader.h"
#include "core/Globals.h"

#include "tests/support/NewObjectSweep.h"
#include "tests/support/RenderTestHost.h"

#include <benchmark/benchmark.h>

// `load` (CPSceneLoader&) returns what one iteration did; the last
// iteration's result is returned.
template <class Work, class Load> Work RunSceneLoads(benchmark::State& state, Load&& load)
{
    RenderTestHost host;
    CPSceneLoader loader;
    g_SceneLoader = &loader;
    NewObjectSweep sweep;
    Work work{};
    for (auto _ : state)
    {
        work = load(loader);
        state.PauseTiming();
        sweep.DeleteMade();
        state.ResumeTiming();
    }
    g_SceneLoader = nullptr;
    return work;
}
