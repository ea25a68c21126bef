// A whole headless race: six cars (the player and five opponents, each driven
// along the racing line) run three laps of the race level with the physics
// world, the opponents' manager, the level's tick and the frame draw, as the
// host runs a frame. Reported as simulated seconds per CPU second (goal: at
// least 200 in the optimised build), with the laps every car finished; a race
// in which a car did not finish its laps is reported as an error.

#include "bench/BenchSmoke.h"
#include "tests/support/RaceHost.h"

#include <benchmark/benchmark.h>

#include <cstddef>

namespace
{

constexpr int kOpponents = 5;
constexpr std::int32_t kLaps = 3;
constexpr float kMaxSeconds = 900.0f;

void WholeRace(benchmark::State& state)
{
    double simulated = 0.0;
    std::int32_t slowestLaps = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto host = std::make_unique<RaceHost>(kOpponents, kLaps);
        if (!host->Start())
        {
            state.SkipWithError("the race level did not load");
            return;
        }
        state.ResumeTiming();
        simulated += host->RunRace(kMaxSeconds);
        state.PauseTiming();
        slowestLaps = host->PlayerLapsDone();
        for (std::size_t i = 0; i < static_cast<std::size_t>(kOpponents); ++i)
            slowestLaps = std::min(slowestLaps, host->OpponentLapsDone(i));
        host.reset();
        state.ResumeTiming();
        // A race that did not run to its end measures nothing worth reporting.
        if (slowestLaps < kLaps)
        {
            state.SkipWithError("not every car finished its laps");
            return;
        }
    }
    state.counters["cars"] = kOpponents + 1;
    state.counters["laps_every_car_finished"] = slowestLaps;
    state.counters["simulated_s_per_race"] = simulated / static_cast<double>(state.iterations());
    state.counters["simulated_s_per_cpu_s"] =
        benchmark::Counter(simulated, benchmark::Counter::kIsRate);
}

} // namespace

int main(int argc, char** argv)
{
    const BenchOptions options = TakeBenchOptions(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::internal::Benchmark* race =
        benchmark::RegisterBenchmark("WholeRace", WholeRace)->Unit(benchmark::kMillisecond);
    race->Iterations(1);
    options.SetRepetitions(race, 3);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
