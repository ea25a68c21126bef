// Data files and pack archives over arbitrary bytes. Each input is written
// to "input.bin" in a private temporary folder (the current directory), then
// read as a data file with a mix of typed reads, scrambled and unscrambled
// again, and parsed as a pack archive whose entries are then loaded.

#include "core/PDataFile.h"
#include "core/PPackArchive.h"
#include "core/PackArchiveFile.h"
#include "core/Scramble.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace
{

const char* const kInputName = "input.bin";

class PrivateFolder
{
public:
    PrivateFolder()
        : m_path(std::filesystem::temp_directory_path() /
                 ("fuzz_datafile-" + std::to_string(std::random_device{}())))
    {
        std::filesystem::create_directories(m_path);
        std::filesystem::current_path(m_path);
    }
    ~PrivateFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }

private:
    std::filesystem::path m_path;
};

void WriteInput(const std::uint8_t* data, std::size_t size)
{
    std::ofstream out(kInputName, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Reads the file with typed reads chosen by its own bytes until the end.
void ReadTyped(bool scrambled)
{
    CPDataFile file(kInputName, scrambled);
    if (FAILED(file.Load()))
        std::abort();
    char bytes[64];
    while (file.GetPosition() < file.GetLength())
    {
        switch (file.ReadInt() & 3)
        {
        case 0:
            file.ReadInt();
            break;
        case 1:
            file.ReadFloat();
            break;
        case 2:
            file.ReadString();
            break;
        default:
            file.Read(bytes, file.ReadInt() % 65);
            break;
        }
    }
}

void CheckScrambleRoundTrip(const std::uint8_t* data, std::size_t size)
{
    const std::vector<char> original(data, data + size);
    std::vector<char> bytes = original;
    UnscrambleBuffer(bytes);
    ScrambleBuffer(bytes);
    if (bytes != original)
        std::abort();
}

// Only plain names, so that looking for a loose file never leaves the folder.
bool IsPlainName(const std::string& path)
{
    return !path.empty() && path != "." && path != ".." &&
           std::all_of(path.begin(), path.end(),
                       [](char c) {
                           return std::isalnum(static_cast<unsigned char>(c)) || c == '.' ||
                                  c == '_';
                       });
}

void LoadPackEntries(const std::uint8_t* data, std::size_t size)
{
    CPPackArchive archive(kInputName);
    const auto* bytes = reinterpret_cast<const char*>(data);
    if (!ParsePackArchive({bytes, size}, static_cast<std::int64_t>(size), archive))
        return;
    g_PackArchives().assign(1, archive);
    for (const auto& [path, entry] : archive.GetEntries())
    {
        if (!IsPlainName(path))
            continue;
        CPDataFile file(path);
        if (SUCCEEDED(file.Load()) && path != kInputName && file.GetLength() != entry.length)
            std::abort();
    }
    g_PackArchives().clear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static PrivateFolder folder;
    WriteInput(data, size);
    ReadTyped(false);
    ReadTyped(true);
    CheckScrambleRoundTrip(data, size);
    LoadPackEntries(data, size);
    return 0;
}
