#include "script/GameFolderPath.h"

#include <algorithm>

namespace
{

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

bool HasParentComponent(std::string_view path)
{
    std::size_t start = 0;
    while (start <= path.size())
    {
        std::size_t end = start;
        while (end < path.size() && !IsSeparator(path[end]))
            ++end;
        if (path.substr(start, end - start) == "..")
            return true;
        start = end + 1;
    }
    return false;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char a, char b) {
                          return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b);
                      });
}

bool IsBlankOrControl(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte <= ' ' || byte == 0x7F;
}

} // namespace

bool IsGameFolderPath(std::string_view path)
{
    // A colon marks a drive ("C:") or a scheme ("file:"); file names cannot hold one.
    if (path.empty() || path.find_first_of(std::string_view(":\0", 2)) != std::string_view::npos)
        return false;
    if (IsSeparator(path.front()))
        return false;
    return !HasParentComponent(path);
}

bool IsWebAddress(std::string_view address)
{
    std::size_t schemeLength = 0;
    if (StartsWithIgnoringCase(address, "https://"))
        schemeLength = 8;
    else if (StartsWithIgnoringCase(address, "http://"))
        schemeLength = 7;
    else
        return false;
    return address.size() > schemeLength &&
           std::none_of(address.begin(), address.end(), IsBlankOrControl);
}
