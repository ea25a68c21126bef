/*
 * Judges names purely by their text, without looking at the disk.
 */
#include "core/GameFolderPath.h"

#include "platform/win32/AsciiCase.h"
#include "platform/win32/PathResolver.h"

#include <algorithm>
#include <iterator>

namespace
{

constexpr std::string_view kProgramExtensions[] = {".exe", ".com", ".bat", ".cmd", ".pif",
                                                   ".scr", ".lnk", ".msi", ".vbs", ".js"};

bool HasParentComponent(std::string_view path)
{
    std::size_t start = 0;
    // The end itself is a valid start: it stands for the empty component after a trailing
    // separator. For "a/../b" the components are "a", ".." and "b"; "a..b" is one component and
    // passes.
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

// The explicit length 2 keeps the zero byte in the searched set. The empty test must precede
// front(), which needs a character.
bool IsGameFolderPath(std::string_view path)
{
    // A colon marks a drive ("C:") or a scheme ("file:"); file names cannot hold one.
    if (path.empty() || path.find_first_of(std::string_view(":\0", 2)) != std::string_view::npos)
        return false;
    if (IsPathSeparator(path.front()))
        return false;
    return !HasParentComponent(path);
}

bool IsProgramFileName(std::string_view name)
{
    const std::size_t end = name.find_last_not_of(". ");
    // "setup.exe. ." is cut to "setup.exe"; a name of only dots and blanks becomes empty and
    // matches nothing.
    const std::string_view trimmed = name.substr(0, end == std::string_view::npos ? 0 : end + 1);
    return std::any_of(std::begin(kProgramExtensions), std::end(kProgramExtensions),
                       [trimmed](std::string_view extension)
                       { return EndsWithIgnoringCase(trimmed, extension); });
}
