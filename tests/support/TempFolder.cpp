/*
 * Creates a uniquely named folder, makes it the current directory and deletes it with its contents
 * at the end. File names passed to the methods are resolved against the stored path, so they work
 * even after the current directory changes.
 */
#include "tests/support/TempFolder.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <stdlib.h>

TempFolder::TempFolder() : m_previous(std::filesystem::current_path())
{
    std::string pattern = (std::filesystem::temp_directory_path() / "engine-test-XXXXXX").string();
    // Replaces the X characters in place, so afterwards the string holds the real folder name.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary folder");
    m_path = pattern;
    std::filesystem::current_path(m_path);
}

TempFolder::~TempFolder()
{
    // The overloads taking an error code keep the destructor from throwing. The current directory
    // is left before it is removed.
    std::error_code ignored;
    std::filesystem::current_path(m_previous, ignored);
    std::filesystem::remove_all(m_path, ignored);
}

std::filesystem::path TempFolder::WriteFile(const std::string& relative,
                                            const std::string& bytes) const
{
    const std::filesystem::path full = m_path / relative;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return full;
}

std::string TempFolder::ReadFile(const std::string& relative) const
{
    // A file that cannot be opened reads as "", the same as an empty one; Exists tells them apart.
    std::ifstream in(m_path / relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool TempFolder::Exists(const std::string& relative) const
{
    return std::filesystem::exists(m_path / relative);
}
