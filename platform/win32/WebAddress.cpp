/*
 * Recognises web addresses by their leading scheme, whose length tells the stricter test whether
 * anything follows it.
 */
#include "platform/win32/WebAddress.h"

#include "platform/win32/AsciiCase.h"

#include <algorithm>

namespace
{

constexpr std::string_view kHttp = "http://";
constexpr std::string_view kHttps = "https://";

bool IsBlankOrControl(char c)
{
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and count as blanks without
    // this cast.
    const auto byte = static_cast<unsigned char>(c);
    return byte <= ' ' || byte == 0x7F;
}

std::size_t SchemeLength(std::string_view text)
{
    if (StartsWithIgnoringCase(text, kHttps))
        return kHttps.size();
    if (StartsWithIgnoringCase(text, kHttp))
        return kHttp.size();
    return 0;
}

} // namespace

bool HasWebScheme(std::string_view text)
{
    return SchemeLength(text) != 0;
}

bool IsWebAddress(std::string_view address)
{
    const std::size_t schemeLength = SchemeLength(address);
    return schemeLength != 0 && address.size() > schemeLength &&
           std::none_of(address.begin(), address.end(), IsBlankOrControl);
}
