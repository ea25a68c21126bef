#pragma once
// The console report of Google Benchmark, followed by the ratio of each
// measured benchmark's median CPU time per iteration to that of its baseline.
// CPU time rather than wall-clock time keeps the ratio steady on a loaded
// machine; the median over repetitions drops the odd disturbed run.
//
//   RatioReporter reporter({RatioReporter::Pair{"KitLayer", "DirectBullet"}});
//   benchmark::RunSpecifiedBenchmarks(&reporter);
//
// Benchmarks are named as registered, without the iteration and repetition
// suffixes ("Read/jpeg", not "Read/jpeg/iterations:10"). Register them with
// Repetitions(n) and ReportAggregatesOnly(false) or leave the default so that
// every repetition reaches the reporter.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    using Pair = std::pair<std::string, std::string>;

    explicit RatioReporter(std::vector<Pair> measuredAndBaseline);

    void ReportRuns(const std::vector<Run>& reports) override;
    void Finalize() override;

    // The measured benchmark's median CPU seconds per iteration over the
    // baseline's; 0 when either has no successful run.
    double Ratio(const Pair& pair) const;
    // Median CPU seconds per iteration of one benchmark; 0 when it has no run.
    double MedianCpuSeconds(const std::string& name) const;

private:
    std::vector<Pair> m_pairs;
    std::map<std::string, std::vector<double>> m_cpuSecondsPerIteration;
};
