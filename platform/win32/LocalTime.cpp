/*
 * Reads the system clock once and splits that instant into local calendar fields and milliseconds,
 * so the two parts belong to the same moment.
 */
#include "platform/win32/LocalTime.h"

#include <chrono>
#include <ctime>

void GetLocalTime(SYSTEMTIME* time)
{
    if (time == nullptr)
        return;
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm local{};
    // On failure the caller gets all zeros, not a half-filled time.
    if (::localtime_r(&seconds, &local) == nullptr)
    {
        *time = SYSTEMTIME{};
        return;
    }
    // tm counts years from 1900 and months from 0.
    time->wYear = static_cast<WORD>(local.tm_year + 1900);
    time->wMonth = static_cast<WORD>(local.tm_mon + 1);
    time->wDayOfWeek = static_cast<WORD>(local.tm_wday);
    time->wDay = static_cast<WORD>(local.tm_mday);
    time->wHour = static_cast<WORD>(local.tm_hour);
    time->wMinute = static_cast<WORD>(local.tm_min);
    time->wSecond = static_cast<WORD>(local.tm_sec);
    // A remainder keeps its sign for times before 1970: -250 becomes 750.
    time->wMilliseconds = static_cast<WORD>(milliseconds < 0 ? milliseconds + 1000 : milliseconds);
}
