// Cost per 60 Hz step of two scenes, each through the physics kit (the road handed over by the
// kit's terrain query from the game's terrain grid) and written directly in Bullet (the road as
// one BVH mesh): six cars on ray wheels with 200 boxes dropped onto the road, and 500 boxes
// falling through the air. Both versions of a scene count their work; the counts are printed side
// by side and any difference fails the run, since the times compare only when the work is the same.
#include "bench/BenchSceneLayout.h"
#include "bench/BenchSmoke.h"
#include "bench/BenchTerrain.h"
#include "bench/BulletCarScene.h"
#include "bench/KitCarScene.h"
#include "bench/RatioReporter.h"
#include "bench/SceneWork.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace
{
// Twenty seconds of driving keeps every car on the road; a second lets the boxes land.
constexpr int64_t kSteps = 1200;
constexpr int64_t kSmokeSteps = 60;
constexpr int kRepetitions = 5;

struct ScenePair
{
    std::string kit;
    std::string bullet;
    BenchSceneLayout (*layout)();
};

const std::vector<ScenePair>& ScenePairs()
{
    static const std::vector<ScenePair> pairs = {
        {"KitCarsAndBoxes", "BulletCarsAndBoxes", &BenchSceneLayout::CarsAndBoxes},
        {"KitBodiesInTheAir", "BulletBodiesInTheAir", &BenchSceneLayout::BodiesInTheAir}};
    return pairs;
}

// The work of each benchmark's runs; a run that did other work than the first is a fault too.
std::map<std::string, SceneWork> g_Work;
std::vector<std::string> g_UnsteadyRuns;

void Record(const std::string& name, const SceneWork& work)
{
    const auto [found, added] = g_Work.emplace(name, work);
    if (!added && !(found->second == work))
    {
        g_UnsteadyRuns.push_back(name);
    }
}

template <typename Scene>
void StepScene(benchmark::State& state, const std::string& name, BenchSceneLayout (*layout)())
{
    BenchTerrain terrain;
    Scene scene(terrain, layout());
    for (auto _ : state)
    {
        scene.Step();
    }
    const SceneWork& work = scene.GetWork();
    Record(name, work);
    state.counters["bodies"] = static_cast<double>(work.bodies);
    state.counters["contacts"] = static_cast<double>(work.contacts);
    state.counters["wheels_touching"] = static_cast<double>(work.wheelsTouching);
}

void RegisterScenes(const BenchOptions& options)
{
    const int64_t steps = options.smoke ? kSmokeSteps : kSteps;
    for (const ScenePair& pair : ScenePairs())
    {
        auto* kit =
            benchmark::RegisterBenchmark(pair.kit.c_str(), [pair](benchmark::State& state)
                                         { StepScene<KitCarScene>(state, pair.kit, pair.layout); });
        auto* bullet = benchmark::RegisterBenchmark(
            pair.bullet.c_str(), [pair](benchmark::State& state)
            { StepScene<BulletCarScene>(state, pair.bullet, pair.layout); });
        for (auto* registered : {kit, bullet})
        {
            registered->Iterations(steps)->Unit(benchmark::kMicrosecond);
            options.SetRepetitions(registered, kRepetitions);
        }
    }
}

void PrintRow(const char* what, int64_t kit, int64_t bullet)
{
    std::printf("  %-30s %14lld %14lld%s\n", what, static_cast<long long>(kit),
                static_cast<long long>(bullet), kit == bullet ? "" : "   <-- MISMATCH");
}

// Prints each pair's work side by side with its times; false when any count differs.
bool ReportWork(const RatioReporter& reporter)
{
    bool same = true;
    for (const ScenePair& pair : ScenePairs())
    {
        const auto kit = g_Work.find(pair.kit);
        const auto bullet = g_Work.find(pair.bullet);
        if (kit == g_Work.end() || bullet == g_Work.end())
        {
            continue;
        }
        const SceneWork& a = kit->second;
        const SceneWork& b = bullet->second;
        std::printf("\nwork %s / %s\n  %-30s %14s %14s\n", pair.kit.c_str(), pair.bullet.c_str(),
                    "", "kit", "bullet");
        PrintRow("steps", a.steps, b.steps);
        PrintRow("bodies", a.bodies, b.bodies);
        PrintRow("contacts (pairs x steps)", a.contacts, b.contacts);
        PrintRow("contacts in last step", a.contactsInLastStep, b.contactsInLastStep);
        PrintRow("wheels touching (x steps)", a.wheelsTouching, b.wheelsTouching);
        PrintRow("wheels touching in last step", a.wheelsTouchingInLastStep,
                 b.wheelsTouchingInLastStep);
        std::printf("  %-30s %14.4f %14.4f\n", "ms per step (median CPU)",
                    reporter.MedianCpuSeconds(pair.kit) * 1e3,
                    reporter.MedianCpuSeconds(pair.bullet) * 1e3);
        same = same && a == b;
    }
    for (const std::string& name : g_UnsteadyRuns)
    {
        std::printf("MISMATCH: the runs of %s did different work\n", name.c_str());
    }
    return same && g_UnsteadyRuns.empty();
}
} // namespace

int main(int argc, char** argv)
{
    const BenchOptions options = TakeBenchOptions(argc, argv);
    benchmark::Initialize(&argc, argv);
    RegisterScenes(options);
    std::vector<RatioReporter::Pair> ratios;
    for (const ScenePair& pair : ScenePairs())
    {
        ratios.emplace_back(pair.kit, pair.bullet);
    }
    RatioReporter reporter(ratios);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (!ReportWork(reporter))
    {
        std::printf("\n*** MISMATCH: the kit and Bullet did different work; their times do not "
                    "compare ***\n");
        std::fflush(stdout);
        std::fprintf(stderr, "physics_kit_bench: work mismatch between the kit and Bullet\n");
        return 1;
    }
    return 0;
}
