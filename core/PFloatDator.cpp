#include "core/PFloatDator.h"

#include <cmath>
#include <locale>
#include <sstream>

bool CPFloatDator::Parse(const std::string& text, float& number)
{
    std::istringstream in(text);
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
