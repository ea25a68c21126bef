#pragma once
// Narrowing of numbers to the engine's 32-bit integers without undefined
// results.

#include <cmath>
#include <cstdint>
#include <limits>

// `value` truncated toward zero and clamped to the 32-bit range; NaN gives 0.
inline std::int32_t TruncateToInt32(double value)
{
    if (std::isnan(value))
        return 0;
    constexpr double kLowest = std::numeric_limits<std::int32_t>::min();
    constexpr double kHighest = std::numeric_limits<std::int32_t>::max();
    if (value <= kLowest)
        return std::numeric_limits<std::int32_t>::min();
    if (value >= kHighest)
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}
