// Data files and pack archives over arbitrary bytes. Each input is written
// to a file in a private temporary folder, the current directory while the
// target runs (data files are named relative to the game folder), then read
// as a data file with a mix of typed reads, scrambled and unscrambled again,
// and parsed as a pack archive whose entries are then loaded. libFuzzer's
// relative corpus and artifact paths are made absolute first.

#include "core/PDataFile.h"
#include "core/PPackArchive.h"
#include "core/PackArchiveFile.h"
#include "core/Scramble.h"
#include "core/StringHelpers.h"
#include "fuzz/script/FuzzerArguments.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{

class PrivateFolder
{
public:
    PrivateFolder()
        : m_previous(std::filesystem::current_path()),
          m_path(std::filesystem::temp_directory_path() /
                 ("fuzz_datafile-" + std::to_string(std::random_device{}())))
    {
        std::filesystem::create_directories(m_path);
        std::filesystem::current_path(m_path);
    }
    ~PrivateFolder()
    {
        std::error_code ignored;
        std::filesystem::current_path(m_previous, ignored);
        std::filesystem::remove_all(m_path, ignored);
    }

    static std::string InputPath() { return "input.bin"; }

private:
    std::filesystem::path m_previous;
    std::filesystem::path m_path;
};

const std::string& InputPath()
{
    static const PrivateFolder folder;
    static const std::string path = folder.InputPath();
    return path;
}

void WriteInput(const std::uint8_t* data, std::size_t size)
{
    std::ofstream out(InputPath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Reads the file with typed reads chosen by its own bytes until the end.
void ReadTyped(bool scrambled)
{
    CPDataFile file(InputPath(), scrambled);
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

bool IsPlainNameCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_';
}

// Lower-cased names in the current folder, read once.
const std::set<std::string>& LooseNames()
{
    static const std::set<std::string> names = []
    {
        std::set<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator("."))
        {
            std::string name = entry.path().filename().string();
            ToLower(name);
            found.insert(name);
        }
        return found;
    }();
    return names;
}

// Only plain names that no loose file answers to, so that every load comes
// from the archive and no path leaves the current folder.
bool IsArchiveOnlyName(const std::string& path)
{
    return !path.empty() && path != "." && path != ".." &&
           std::all_of(path.begin(), path.end(), IsPlainNameCharacter) &&
           !LooseNames().contains(path);
}

void LoadPackEntries(const std::uint8_t* data, std::size_t size)
{
    CPPackArchive archive(InputPath());
    const auto* bytes = reinterpret_cast<const char*>(data);
    if (!ParsePackArchive({bytes, size}, static_cast<std::int64_t>(size), archive))
        return;
    g_PackArchives().assign(1, archive);
    for (const auto& [path, entry] : archive.GetEntries())
    {
        if (!IsArchiveOnlyName(path))
            continue;
        CPDataFile file(path);
        if (FAILED(file.Load()) || file.GetLength() != entry.length)
            std::abort();
    }
    g_PackArchives().clear();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    AnchorArtifactPaths(*argc, *argv);
    InputPath();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    WriteInput(data, size);
    ReadTyped(false);
    ReadTyped(true);
    CheckScrambleRoundTrip(data, size);
    LoadPackEntries(data, size);
    return 0;
}
