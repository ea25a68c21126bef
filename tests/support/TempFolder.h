#pragma once
// A fresh temporary folder that becomes the current directory for the life of
// the object (the engine reads its data relative to the game folder).

#include <filesystem>
#include <string>

class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

    // Writes `bytes` to `relative` (creating folders), returns the full path.
    std::filesystem::path WriteFile(const std::string& relative, const std::string& bytes) const;
    std::string ReadFile(const std::string& relative) const;
    bool Exists(const std::string& relative) const;

private:
    std::filesystem::path m_path;
    std::filesystem::path m_previous;
};
