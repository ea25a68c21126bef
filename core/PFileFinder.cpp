#include "core/PFileFinder.h"

#include "platform/win32/FileSearch.h"

CPFileFinder::CPFileFinder(const std::string& pattern) : m_pattern(pattern) {}

HRESULT CPFileFinder::FindFirst()
{
    m_fileName.clear();
    WIN32_FIND_DATAA findData;
    const HANDLE search = FindFirstFileA(m_pattern.c_str(), &findData);
    if (search == INVALID_HANDLE_VALUE)
        return E_FAIL;
    m_fileName = findData.cFileName;
    FindClose(search);
    return S_OK;
}
