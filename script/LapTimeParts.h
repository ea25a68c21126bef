#pragma once
// A time in seconds as the scripts show it: whole minutes, the seconds left
// and hundredths, computed in single precision. Times beyond the 32-bit range of whole seconds are
// clamped; NaN gives zeros.

#include "core/Int32Conversion.h"

#include <cstdint>

struct LapTimeParts
{
    std::int32_t minutes = 0;
    std::int32_t seconds = 0;
    std::int32_t hundredths = 0;
};

inline LapTimeParts SplitLapTime(float time)
{
    constexpr float kMinutesPerSecond = 0.016666668f;
    LapTimeParts parts;
    const std::int32_t whole = TruncateToInt32(time);
    if (whole < 60)
        parts.seconds = whole;
    else
    {
        parts.minutes = TruncateToInt32(static_cast<float>(whole) * kMinutesPerSecond);
        parts.seconds = whole - 60 * parts.minutes;
    }
    parts.hundredths = TruncateToInt32((time - static_cast<float>(whole)) * 100.0f);
    return parts;
}
