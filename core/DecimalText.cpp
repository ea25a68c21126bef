/*
 * Formats a float through a local buffer.
 */
#include "core/DecimalText.h"

#include <charconv>
#include <iterator>
#include <system_error>

std::string TwoDecimals(float value)
{
    // The largest float takes 39 digits, a sign, a point and two decimals: 43 characters.
    char text[64];
    const auto end =
        std::to_chars(std::begin(text), std::end(text), value, std::chars_format::fixed, 2);
    return end.ec == std::errc() ? std::string(text, end.ptr) : std::string("0.00");
}
