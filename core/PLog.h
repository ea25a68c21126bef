#pragma once
// The engine's log. Reports are formatted and kept in memory (the most recent
// ones only); nothing is written to the console or to a file. Numbers are
// always formatted in the "C" locale.

#include "platform/win32/Win32Types.h"

#include <cstddef>
#include <deque>
#include <string>

struct CPLogReport
{
    int level = 0;
    std::string text;
};

class CPLog
{
public:
    static constexpr std::size_t kKeptReports = 64;

    // Formats a report printf-style and keeps it.
    void Print(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));

    // The kept reports, oldest first.
    const std::deque<CPLogReport>& Reports() const { return m_reports; }
    void ClearReports() { m_reports.clear(); }

private:
    std::deque<CPLogReport> m_reports;
};

// The one log, built on first use and kept until the process ends.
CPLog& GetLog();

// The report of a failed DirectX call: when `hr` is negative, prints
// "DXError if <source> on line <line>\n<name>\n<description>\n" at level 0.
void ReportDXError(const char* sourceName, int line, HRESULT hr);
