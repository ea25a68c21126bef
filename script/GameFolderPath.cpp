#include "script/GameFolderPath.h"

#include "platform/win32/PathResolver.h"

namespace
{

bool HasParentComponent(std::string_view path)
{
    std::size_t start = 0;
    while (start <= path.size())
    {
        std::size_t end = start;
        while (end < path.size() && !IsPathSeparator(path[end]))
            ++end;
        if (path.substr(start, end - start) == "..")
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace

bool IsGameFolderPath(std::string_view path)
{
    // A colon marks a drive ("C:") or a scheme ("file:"); file names cannot hold one.
    if (path.empty() || path.find_first_of(std::string_view(":\0", 2)) != std::string_view::npos)
        return false;
    if (IsPathSeparator(path.front()))
        return false;
    return !HasParentComponent(path);
}
