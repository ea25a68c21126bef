#pragma once
// The console report of Google Benchmark, followed by the ratio of the mean
// real time per iteration of each measured benchmark to that of its baseline.
//
//   RatioReporter reporter({RatioReporter::Pair{"KitLayer", "DirectBullet"}});
//   benchmark::RunSpecifiedBenchmarks(&reporter);
//
// Benchmarks are named as registered, without the iteration and repetition
// suffixes ("Read/jpeg", not "Read/jpeg/iterations:10").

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

    // The measured benchmark's mean time over the baseline's; 0 when either
    // has no successful run.
    double Ratio(const Pair& pair) const;

private:
    struct Total
    {
        double seconds = 0.0;
        int runs = 0;
    };

    double MeanSeconds(const std::string& name) const;

    std::vector<Pair> m_pairs;
    std::map<std::string, Total> m_totals;
};
