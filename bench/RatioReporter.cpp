#include "bench/RatioReporter.h"

#include <ostream>

RatioReporter::RatioReporter(std::vector<Pair> measuredAndBaseline)
    : m_pairs(std::move(measuredAndBaseline))
{
}

void RatioReporter::ReportRuns(const std::vector<Run>& reports)
{
    ConsoleReporter::ReportRuns(reports);
    for (const Run& run : reports)
    {
        if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0)
            continue;
        Total& total = m_totals[run.run_name.function_name];
        total.seconds += run.real_accumulated_time / static_cast<double>(run.iterations);
        ++total.runs;
    }
}

double RatioReporter::MeanSeconds(const std::string& name) const
{
    const auto found = m_totals.find(name);
    if (found == m_totals.end() || found->second.runs == 0)
        return 0.0;
    return found->second.seconds / found->second.runs;
}

double RatioReporter::Ratio(const Pair& pair) const
{
    const double baseline = MeanSeconds(pair.second);
    return baseline > 0.0 ? MeanSeconds(pair.first) / baseline : 0.0;
}

void RatioReporter::Finalize()
{
    ConsoleReporter::Finalize();
    for (const Pair& pair : m_pairs)
    {
        const double ratio = Ratio(pair);
        if (ratio > 0.0)
            GetOutputStream() << "ratio " << pair.first << " / " << pair.second << ": " << ratio
                              << "\n";
    }
}
