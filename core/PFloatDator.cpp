/*
 * Converts between text and a bound float. LeadingNumber first cuts the text down to its number, a
 * classic-locale stream then reads it, and only a finite result reaches the variable.
 */
#include "core/PFloatDator.h"

#include <charconv>
#include <cmath>
#include <locale>
#include <sstream>
#include <string_view>

namespace
{

// The decimal number at the start of `text` (after white space and an
// optional '+'), as far as it goes: "0.8e" gives "0.8". Empty when there is
// none.
std::string_view LeadingNumber(std::string_view text)
{
    const std::size_t start = text.find_first_not_of(" \t\n\v\f\r");
    if (start == std::string_view::npos)
        return {};
    // from_chars takes no leading '+', so it is stepped over here; the stream in Parse accepts it.
    const std::size_t digits = text[start] == '+' ? start + 1 : start;
    float ignored = 0.0f;
    const auto [end, error] =
        std::from_chars(text.data() + digits, text.data() + text.size(), ignored);
    // A number out of range still has an end, so it is passed on: "1e99" comes back whole and
    // fails in Parse.
    if (error == std::errc::invalid_argument)
        return {};
    return text.substr(start, static_cast<std::size_t>(end - text.data()) - start);
}

} // namespace

bool CPFloatDator::Parse(const std::string& text, float& number)
{
    std::istringstream in{std::string(LeadingNumber(text))};
    in.imbue(std::locale::classic());
    float parsed = 0.0f;
    in >> parsed;
    if (in.fail() || !std::isfinite(parsed))
        return false;
    number = parsed;
    return true;
}

void CPFloatDator::Store(float value)
{
    // Two finite floats can add up to infinity: 3e38 + 3e38 exceeds the largest float, about
    // 3.4e38, and the variable then keeps its value.
    if (std::isfinite(value))
        *m_variable = value;
}

void CPFloatDator::Set(const std::string& text)
{
    float number = 0.0f;
    if (Parse(text, number))
        *m_variable = number;
}

void CPFloatDator::Add(const std::string& text)
{
    float number = 0.0f;
    if (Parse(text, number))
        Store(*m_variable + number);
}

void CPFloatDator::Sub(const std::string& text)
{
    float number = 0.0f;
    if (Parse(text, number))
        Store(*m_variable - number);
}

std::string CPFloatDator::ToString() const
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << static_cast<double>(*m_variable);
    return out.str();
}
