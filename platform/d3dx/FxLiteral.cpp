/*
 * Parses an integer token by dropping u/l suffixes, taking the base from its prefix and requiring
 * every remaining character to be a digit of that base.
 */
#include "platform/d3dx/FxLiteral.h"

#include <charconv>

namespace
{

bool IsIntegerSuffix(char c)
{
    return c == 'u' || c == 'U' || c == 'l' || c == 'L';
}

int TakeBase(std::string_view* digits)
{
    if (digits->size() > 2 && (*digits)[0] == '0' && ((*digits)[1] == 'x' || (*digits)[1] == 'X'))
    {
        digits->remove_prefix(2);
        return 16;
    }
    // A lone "0" stays decimal; stripping it would leave no digits.
    if (digits->size() > 1 && (*digits)[0] == '0')
    {
        digits->remove_prefix(1);
        return 8;
    }
    return 10;
}

} // namespace

bool FxIntegerLiteral(std::string_view text, std::int64_t* value)
{
    while (!text.empty() && IsIntegerSuffix(text.back()))
    {
        text.remove_suffix(1);
    }
    const int base = TakeBase(&text);
    // from_chars would accept a minus, so "0x-5" is refused here.
    if (text.empty() || text[0] == '-' || text[0] == '+')
    {
        return false;
    }
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, *value, base);
    return error == std::errc() && stop == end;
}
