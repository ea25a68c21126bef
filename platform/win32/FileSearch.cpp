/*
 * Runs a Win32 file search over a list of names taken once at the start. FindFirstFileA splits the
 * pattern, resolves the folder, collects the matching names and returns the first; the handle is a
 * heap object that holds the list and the position. FindNextFileA steps through that list, and
 * FindClose must free it.
 */
#include "platform/win32/FileSearch.h"

#include "platform/win32/PathResolver.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{

// Files created after the search began do not appear in the list.
struct FileSearch
{
    std::string folder;
    std::vector<std::string> names;
    size_t next = 0;
};

// A folder that cannot be opened gives an empty list, the same as no match.
std::vector<std::string> MatchingNames(const std::string& folder, const std::string& pattern)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr)
        return names;
    while (const dirent* entry = ::readdir(dir))
    {
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && MatchesWildcard(pattern, name))
            names.push_back(name);
    }
    ::closedir(dir);
    // readdir has no fixed order, so sorting makes the results repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

void Fill(const FileSearch& search, const std::string& name, WIN32_FIND_DATAA* findData)
{
    *findData = WIN32_FIND_DATAA{};
    const std::string full = search.folder.empty() ? name : search.folder + "/" + name;
    struct stat info;
    // If the file has gone since the listing, its name is still returned, with size and attributes
    // left at 0.
    if (::stat(full.c_str(), &info) == 0)
    {
        const auto size = static_cast<std::uint64_t>(info.st_size);
        // 5 GiB is 0x140000000: the low half is 0x40000000 and the high half 1.
        findData->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
        findData->nFileSizeHigh = static_cast<DWORD>(size >> 32);
        findData->dwFileAttributes =
            S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    }
    // Longer names are cut to leave room for the terminator.
    const size_t length = std::min<size_t>(name.size(), MAX_PATH - 1);
    std::memcpy(findData->cFileName, name.data(), length);
    findData->cFileName[length] = '\0';
}

bool AdvanceInto(FileSearch& search, WIN32_FIND_DATAA* findData)
{
    // The position stays at the end, so further calls keep returning false.
    if (search.next >= search.names.size())
        return false;
    Fill(search, search.names[search.next++], findData);
    return true;
}

} // namespace

HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* findData)
{
    if (pattern == nullptr || findData == nullptr)
        return INVALID_HANDLE_VALUE;
    const std::string text = pattern;
    const size_t slash = text.find_last_of("/\\");
    const std::string folderPart = slash == std::string::npos ? "" : text.substr(0, slash + 1);
    const std::string namePart = slash == std::string::npos ? text : text.substr(slash + 1);

    auto* search = new FileSearch;
    search->folder = ResolvePath(folderPart);
    // Fill adds its own slash; a lone "/" is kept, as without it the folder would be empty.
    if (!search->folder.empty() && search->folder.size() > 1 && search->folder.back() == '/')
        search->folder.pop_back();
    search->names = MatchingNames(search->folder, namePart);
    if (!AdvanceInto(*search, findData))
    {
        // The caller gets no handle here, so nobody else could free the search.
        delete search;
        return INVALID_HANDLE_VALUE;
    }
    return search;
}

BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* findData)
{
    if (search == nullptr || search == INVALID_HANDLE_VALUE || findData == nullptr)
        return FALSE;
    return AdvanceInto(*static_cast<FileSearch*>(search), findData) ? TRUE : FALSE;
}

BOOL FindClose(HANDLE search)
{
    if (search == nullptr || search == INVALID_HANDLE_VALUE)
        return FALSE;
    delete static_cast<FileSearch*>(search);
    return TRUE;
}
