#pragma once
// Finds the first file that matches a wildcard pattern ("Data\Saves\*.sav")
// inside the game folder; a pattern that leaves it finds nothing.

#include "platform/win32/Win32Types.h"

#include <string>

class CPFileFinder
{
public:
    explicit CPFileFinder(const std::string& pattern);
    virtual ~CPFileFinder() = default;

    // S_OK and the first match's name (without folder), or E_FAIL and an
    // empty name when nothing matches. The search is closed before returning.
    HRESULT FindFirst();
    const std::string& GetFileName() const { return m_fileName; }

private:
    std::string m_pattern;
    std::string m_fileName;
};
