/*
 * Formats printf-style reports and keeps them in a bounded in-memory queue. Print hands its
 * arguments to FormatClassic, which switches the calling thread to the "C" locale, measures the
 * text, writes it and switches back; ReportDXError sends failed HRESULTs down the same path.
 */
#include "core/PLog.h"

#include "platform/win32/DxErrors.h"

#include <cstdarg>
#include <cstdio>
#include <locale.h>
#include <utility>

namespace
{

// The "C" locale for formatting, whatever the process locale is.
locale_t ClassicLocale()
{
    static const locale_t locale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

std::string FormatClassic(const char* format, va_list arguments)
{
    const locale_t classic = ClassicLocale();
    const locale_t previous =
        classic != static_cast<locale_t>(0) ? ::uselocale(classic) : static_cast<locale_t>(0);
    std::string text;
    // Measuring uses up a va_list, so it works on a copy and leaves the original for the real
    // write.
    va_list counting;
    va_copy(counting, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, counting);
    va_end(counting);
    if (length > 0)
    {
        text.resize(static_cast<std::size_t>(length));
        // The extra one is for the terminator, which lands on the string's own final null: 5
        // characters need a size of 6.
        std::vsnprintf(text.data(), text.size() + 1, format, arguments);
    }
    if (previous != static_cast<locale_t>(0))
        ::uselocale(previous);
    return text;
}

} // namespace

void CPLog::Print(int level, const char* format, ...)
{
    if (format == nullptr)
        return;
    va_list arguments;
    va_start(arguments, format);
    std::string text = FormatClassic(format, arguments);
    va_end(arguments);
    // Dropping the oldest first keeps the queue within its limit: the 65th report pushes out the
    // first.
    if (m_reports.size() >= kKeptReports)
        m_reports.pop_front();
    m_reports.push_back(CPLogReport{level, std::move(text)});
}

CPLog& GetLog()
{
    // Never destroyed, so objects that report failures while the program ends
    // still find it.
    static CPLog* const log = new CPLog;
    return *log;
}

void ReportDXError(const char* sourceName, int line, HRESULT hr)
{
    if (hr >= 0)
        return;
    GetLog().Print(0, "DXError if %s on line %d\n%s\n%s\n", sourceName != nullptr ? sourceName : "",
                   line, DXGetErrorString9A(hr), DXGetErrorDescription9A(hr));
}
