/*
 * Reads the number at the start of a text without regard to locale. NumberStart strips what
 * from_chars would not accept, from_chars parses in a wider type, and the result is then fitted to
 * 32 bits or rejected.
 */
#include "core/TextNumbers.h"

#include "core/StringHelpers.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace
{

// The text after leading white space and an optional '+'; a '-' stays, as
// from_chars reads it. A '+' before a '-' stays too, so "+-1" is no number,
// as atof reads it.
std::string_view NumberStart(std::string_view text)
{
    std::size_t start = 0;
    while (start < text.size() && IsSpace(text[start]))
        ++start;
    if (start < text.size() && text[start] == '+' &&
        (start + 1 == text.size() || text[start + 1] != '-'))
        ++start;
    return text.substr(start);
}

std::int32_t ClampToInt32(std::int64_t value)
{
    constexpr std::int64_t kLowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t kHighest = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value < kLowest    ? kLowest
                                     : value > kHighest ? kHighest
                                                        : value);
}

} // namespace

std::int32_t TextToInt(std::string_view text)
{
    const std::string_view number = NumberStart(text);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // Beyond even 64 bits from_chars leaves value at 0, so the sign picks the limit. "3000000000"
    // still fits in 64 bits and is clamped to 2147483647 below.
    if (error == std::errc::result_out_of_range)
        return number.starts_with('-') ? std::numeric_limits<std::int32_t>::min()
                                       : std::numeric_limits<std::int32_t>::max();
    return error == std::errc() ? ClampToInt32(value) : 0;
}

std::optional<float> TextToFiniteFloat(std::string_view text)
{
    const std::string_view number = NumberStart(text);
    double value = 0.0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // from_chars also accepts "inf" and "nan", hence the finite test. "1e39" is a valid double but
    // too large for a float, so it gives nothing.
    if (error != std::errc() || !std::isfinite(value) ||
        std::fabs(value) > std::numeric_limits<float>::max())
        return std::nullopt;
    return static_cast<float>(value);
}

float TextToFloat(std::string_view text)
{
    return TextToFiniteFloat(text).value_or(0.0f);
}
