/*
 * Classifies, trims and changes the case of text one byte at a time; the functions that take a
 * non-const string edit it in place.
 */
#include "core/StringHelpers.h"

#include "platform/win32/AsciiCase.h"
#include "platform/win32/CharClass.h"

#include <algorithm>

namespace
{

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

bool IsSpace(char c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

void Trim(std::string& text)
{
    const auto first = std::find_if_not(text.begin(), text.end(), IsSpace);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), IsSpace).base();
    // Text that is empty or all white space leaves no range: the forward search stops at the end,
    // the backward one at the beginning.
    if (first >= last)
    {
        text.clear();
        return;
    }
    text.assign(first, last);
}

// Tests characters, not form: "1-2" passes, and so does empty text.
bool IsNumber(const std::string& text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c == '-' || c == '.' || IsDigit(c); });
}

bool IsInteger(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c == '-' || IsDigit(c); });
}

void ToLower(std::string& text)
{
    for (char& c : text)
        c = ToLowerAscii(c);
}

void ToUpper(std::string& text)
{
    CharUpperBuffA(text.data(), static_cast<DWORD>(text.size()));
}
