/*
 * Compares bindings by their text, so a float holding 0.5 equals "0.5" but not "0.50".
 */
#include "core/PDator.h"

bool CPDator::Equals(const std::string& text) const
{
    return ToString() == text;
}

bool CPDator::NotEquals(const std::string& text) const
{
    return !Equals(text);
}

bool CPDator::IsList() const
{
    return false;
}

std::string CPDator::GetTypeName() const
{
    return "CPDator";
}
