#pragma once
// Command-line options every benchmark shares. "--smoke" asks for one short
// repetition of each benchmark, so CI can check that every benchmark still
// runs (no timing is judged there). "--benchmark_repetitions=N" sets the
// repetitions whose median the ratios use; without it each benchmark keeps
// its own count. Take the options before benchmark::Initialize, which would
// reject the unknown flag.

#include <benchmark/benchmark.h>

#include <cstring>

struct BenchOptions
{
    bool smoke = false;
    bool repetitionsGiven = false;

    // One repetition for a smoke run; `standard` unless the command line
    // gives the count.
    void SetRepetitions(benchmark::internal::Benchmark* benchmark, int standard) const
    {
        if (smoke)
            benchmark->Repetitions(1);
        else if (!repetitionsGiven)
            benchmark->Repetitions(standard);
    }
};

// Removes "--smoke" from the arguments and notes the options given.
inline BenchOptions TakeBenchOptions(int& argc, char** argv)
{
    static constexpr char kRepetitions[] = "--benchmark_repetitions";
    BenchOptions options;
    int kept = 0;
    for (int i = 0; i < argc; ++i)
    {
        if (i > 0 && std::strcmp(argv[i], "--smoke") == 0)
        {
            options.smoke = true;
            continue;
        }
        if (i > 0 && std::strncmp(argv[i], kRepetitions, sizeof kRepetitions - 1) == 0)
            options.repetitionsGiven = true;
        argv[kept++] = argv[i];
    }
    argc = kept;
    return options;
}
