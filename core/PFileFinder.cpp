#include "core/PFileFinder.h"

#include "core/GameFileName.h"
#include "platform/win32/FileSearch.h"

CPFileFinder::CPFileFinder(const std::string& pattern) : m_pattern(pattern) {}

// Patterns come from the game's files: one that leaves the game folder
// (absolute, with a drive, or climbing out through "..") finds nothing.
HRESULT CPFileFinder::FindFirst()
{
    m_fileName.clear();
    if (!IsGameFileName(m_pattern))
        return E_FAIL;
    WIN32_FIND_DATAA findData;
    const HANDLE search = FindFirstFileA(m_pattern.c_str(), &findData);
    if (search == INVALID_HANDLE_VALUE)
        return E_FAIL;
    m_fileName = findData.cFileName;
    FindClose(search);
    return S_OK;
}
