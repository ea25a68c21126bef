/*
 * Finds the real spelling of a path whose case or separators may differ from the disk. ResolvePath
 * first tries the path as written and only then walks it part by part, listing a folder when a
 * part has no exact match. The wildcard matcher stands apart from this and works on plain strings.
 * Nothing is cached, so each call sees the disk as it is.
 */
#include "platform/win32/PathResolver.h"

#include "platform/win32/AsciiCase.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>
#include <vector>

namespace
{

bool Exists(const std::string& path)
{
    struct stat info;
    return ::stat(path.empty() ? "." : path.c_str(), &info) == 0;
}

std::vector<std::string> ListFolder(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr)
        return names;
    while (const dirent* entry = ::readdir(dir))
        names.emplace_back(entry->d_name);
    ::closedir(dir);
    // Makes the choice repeatable when two entries differ only in case: the one that sorts first
    // wins.
    std::sort(names.begin(), names.end());
    return names;
}

std::string Join(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    if (folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

// The spelling of `component` as it exists inside `folder`, or the component
// unchanged when no entry matches.
std::string MatchComponent(const std::string& folder, const std::string& component)
{
    // An exact match wins over one that differs in case, and spares listing the folder.
    if (component == "." || component == ".." || Exists(Join(folder, component)))
        return component;
    for (const std::string& name : ListFolder(folder))
    {
        if (EqualsIgnoringCase(name, component))
            return name;
    }
    return component;
}

// Empty parts vanish, so "a\\b/" gives "a" and "b"; the caller must restore a leading or trailing
// separator.
std::vector<std::string> SplitComponents(const std::string& path)
{
    std::vector<std::string> parts;
    std::string current;
    for (char c : path)
    {
        if (IsPathSeparator(c))
        {
            if (!current.empty())
                parts.push_back(current);
            current.clear();
        }
        else
        {
            current += c;
        }
    }
    if (!current.empty())
        parts.push_back(current);
    return parts;
}

} // namespace

bool IsPathSeparator(char c)
{
    return c == '/' || c == '\\';
}

// Goes through the name once and remembers only the latest star. On a mismatch it lets that star
// take one more character and tries again: "*ab" on "aab" first fails at the second "a", then
// matches with the star holding one "a".
bool MatchesWildcard(const std::string& pattern, const std::string& name)
{
    // Matches names without a dot too, as Win32 does.
    if (pattern == "*.*")
        return true;
    size_t p = 0;
    size_t n = 0;
    size_t starPattern = std::string::npos;
    size_t starName = 0;
    while (n < name.size())
    {
        if (p < pattern.size() &&
            (pattern[p] == '?' || ToLowerAscii(pattern[p]) == ToLowerAscii(name[n])))
        {
            ++p;
            ++n;
        }
        else if (p < pattern.size() && pattern[p] == '*')
        {
            starPattern = p++;
            starName = n;
        }
        else if (starPattern != std::string::npos)
        {
            // Back to just after the star, with the name one character further on.
            p = starPattern + 1;
            n = ++starName;
        }
        else
        {
            return false;
        }
    }
    // Stars left over match nothing, so "ab*" fits "ab".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

namespace
{

// The components joined as they are written, when that path exists: then
// every component already has the spelling the folder entries have.
bool ExistsAsWritten(const std::string& path, std::string& joined)
{
    joined = IsPathSeparator(path.front()) ? "/" : "";
    for (const std::string& component : SplitComponents(path))
        joined = Join(joined, component);
    // joined is not empty here: a non-empty path has a leading separator or at least one part.
    if (IsPathSeparator(path.back()) && joined.back() != '/')
        joined += '/';
    return Exists(joined);
}

} // namespace

// Does not fail for a missing path. With only "data" on disk, "DATA\New\a.txt" gives
// "data/New/a.txt", so a file about to be created still lands in the right folder.
std::string ResolvePath(const std::string& path)
{
    if (path.empty())
        return path;
    if (std::string joined; ExistsAsWritten(path, joined))
        return joined;
    std::string resolved = IsPathSeparator(path.front()) ? "/" : "";
    bool folderExists = true;
    for (const std::string& component : SplitComponents(path))
    {
        // Below a missing folder there is nothing to match, so the remaining parts stay as
        // written.
        const std::string name = folderExists ? MatchComponent(resolved, component) : component;
        resolved = Join(resolved, name);
        folderExists = folderExists && Exists(resolved);
    }
    if (IsPathSeparator(path.back()) && resolved.back() != '/')
        resolved += '/';
    return resolved;
}
