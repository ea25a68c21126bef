#pragma once
// The game folder of the career fuzz targets: a private folder into which
// each input is written as one game-data file. It is the current folder only
// while an input runs (Enter), so libFuzzer's relative paths keep their
// meaning.

#include "fuzz/script/FuzzGameFolder.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

class CareerFuzzFolder
{
public:
    // Writes the bytes to `relative` (a path with '/' under the folder),
    // making its folders.
    void WriteFile(const std::string& relative, const std::uint8_t* data, std::size_t size) const
    {
        const std::filesystem::path path = m_folder.Path() / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    FolderScope Enter() const { return FolderScope(m_folder.Path()); }

private:
    FuzzGameFolder m_folder;
};
