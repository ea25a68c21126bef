// Cost per 60 Hz step of six sensor-wheeled cars on a 20,000-triangle terrain: through the kit
// layer (terrain handed over by the terrain query) against the same scene written directly in
// Bullet (terrain as one BVH mesh).

#include "bench/BenchTerrain.h"
#include "bench/BulletCarScene.h"
#include "bench/KitCarScene.h"
#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>

namespace
{
// 100 x 100 quads of 2 units: 20,000 triangles over 200 x 200 units.
constexpr int32_t kQuadsPerSide = 100;
constexpr float kQuadSize = 2.0f;
// Twenty seconds of driving keeps every car on the terrain.
constexpr int64_t kSteps = 1200;

template <typename Scene> void StepScene(benchmark::State& state)
{
    BenchTerrain terrain(kQuadsPerSide, kQuadSize);
    Scene scene(terrain);
    for (auto _ : state)
    {
        scene.Step();
    }
    state.counters["triangles"] = static_cast<double>(terrain.GetTriangles().size());
    state.counters["car_height"] = scene.AverageHeight();
}

void KitLayer(benchmark::State& state)
{
    StepScene<KitCarScene>(state);
}

void DirectBullet(benchmark::State& state)
{
    StepScene<BulletCarScene>(state);
}
} // namespace

BENCHMARK(KitLayer)->Iterations(kSteps)->Repetitions(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(DirectBullet)->Iterations(kSteps)->Repetitions(3)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter({RatioReporter::Pair{"KitLayer", "DirectBullet"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
