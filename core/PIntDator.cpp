/*
 * Applies textual set, add and subtract requests to an integer owned elsewhere, which must outlive
 * this object. Text that doesn't parse, or a result outside 32 bits, leaves the setting unchanged.
 */
#include "core/PIntDator.h"

#include <limits>
#include <locale>
#include <sstream>

bool CPIntDator::Parse(const std::string& text, std::int32_t& number)
{
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    // A failed extraction may still write to its target, so a local keeps the caller's number
    // intact.
    std::int32_t parsed = 0;
    in >> parsed;
    if (in.fail())
        return false;
    number = parsed;
    return true;
}

void CPIntDator::Store(std::int64_t value)
{
    if (value >= std::numeric_limits<std::int32_t>::min() &&
        value <= std::numeric_limits<std::int32_t>::max())
        *m_variable = static_cast<std::int32_t>(value);
}

void CPIntDator::Set(const std::string& text)
{
    std::int32_t number = 0;
    if (Parse(text, number))
        *m_variable = number;
}

void CPIntDator::Add(const std::string& text)
{
    std::int32_t number = 0;
    // Widening first keeps the sum exact: 2147483647 plus 1 becomes 2147483648, which Store
    // rejects instead of wrapping.
    if (Parse(text, number))
        Store(std::int64_t{*m_variable} + number);
}

void CPIntDator::Sub(const std::string& text)
{
    std::int32_t number = 0;
    if (Parse(text, number))
        Store(std::int64_t{*m_variable} - number);
}

std::string CPIntDator::ToString() const
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << *m_variable;
    return out.str();
}
