#pragma once
// The loop the scene-loading benchmarks share: a render test host and a scene
// loader in place (g_SceneLoader), `load` run once per iteration, and the
// objects each iteration made deleted outside the timing.

#include "Render/PSceneLoader.h"
#include "core/Globals.h"
#include "core/PGameObject.h"

#include "tests/support/NewObjectSweep.h"
#include "tests/support/RenderTestHost.h"

#include <benchmark/benchmark.h>

#include <cstdint>

// What a loaded tree holds: its objects (the root included) and the sum of a
// measure over them.
struct SceneTreeCount
{
    std::int64_t objects = 0;
    std::int64_t measured = 0;
};

// `measure` (const CPGameObject&) gives each object's share of the work.
template <class Measure> SceneTreeCount CountSceneTree(CPGameObject& root, Measure&& measure)
{
    SceneTreeCount count;
    CPGameObject::ObjectList tree;
    root.CollectTree(tree);
    count.objects = static_cast<std::int64_t>(tree.size());
    for (const CPRefPtrT<CPGameObject>& object : tree)
        count.measured += measure(*object);
    return count;
}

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
