/*
 * Shows each result on the console as it arrives while keeping every successful repetition's CPU
 * seconds per iteration under its benchmark's name. Finalize, which the library calls after the
 * last run, turns the kept times into medians and prints a ratio per pair. Zero stands for no
 * result throughout, so a pair with a missing side prints nothing, and callers can still ask for
 * medians after the run.
 */
#include "bench/RatioReporter.h"

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <unistd.h>

namespace
{
// Colours only on a terminal, so that logs hold plain text.
benchmark::ConsoleReporter::OutputOptions ConsoleOptions()
{
    return isatty(fileno(stdout)) != 0 ? benchmark::ConsoleReporter::OO_Defaults
                                       : benchmark::ConsoleReporter::OO_Tabular;
}
} // namespace

RatioReporter::RatioReporter(std::vector<Pair> measuredAndBaseline)
    : ConsoleReporter(ConsoleOptions()), m_pairs(std::move(measuredAndBaseline))
{
}

void RatioReporter::ReportRuns(const std::vector<Run>& reports)
{
    ConsoleReporter::ReportRuns(reports);
    for (const Run& run : reports)
    {
        // Aggregates such as the mean are not measurements and would distort the median; zero
        // iterations would mean a division by zero.
        if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0)
            continue;
        m_cpuSecondsPerIteration[run.run_name.function_name].push_back(
            run.cpu_accumulated_time / static_cast<double>(run.iterations));
    }
}

double RatioReporter::MedianCpuSeconds(const std::string& name) const
{
    const auto found = m_cpuSecondsPerIteration.find(name);
    if (found == m_cpuSecondsPerIteration.end() || found->second.empty())
        return 0.0;
    std::vector<double> times = found->second;
    const size_t middle = times.size() / 2;
    // Only the middle needs its sorted place; all before it are no larger. For 4, 1, 3, 2 the
    // upper middle is 3, the lower is the largest of the front half, 2, and the median is 2.5.
    std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(middle),
                     times.end());
    if (times.size() % 2 == 1)
        return times[middle];
    const double upper = times[middle];
    const double lower =
        *std::max_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(middle));
    return (lower + upper) / 2.0;
}

double RatioReporter::Ratio(const Pair& pair) const
{
    const double baseline = MedianCpuSeconds(pair.second);
    return baseline > 0.0 ? MedianCpuSeconds(pair.first) / baseline : 0.0;
}

void RatioReporter::Finalize()
{
    ConsoleReporter::Finalize();
    // A line of its own for whatever colour reset the console report left,
    // so that every ratio line starts with "ratio".
    GetOutputStream() << "\n";
    for (const Pair& pair : m_pairs)
    {
        const double ratio = Ratio(pair);
        if (ratio > 0.0)
            GetOutputStream() << "ratio " << pair.first << " / " << pair.second
                              << " (median CPU time): " << ratio << "\n";
    }
}
