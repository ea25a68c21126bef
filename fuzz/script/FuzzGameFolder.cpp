/*
 * Builds a throwaway folder from a table of fixtures held in memory and brings it back to that
 * table on demand. The constructor makes a uniquely named folder and calls Reset, which clears
 * foreign entries one folder level at a time, then compares each fixture with its bytes on disk. A
 * fixture in a new subfolder also needs that subfolder in Reset and in IsFixtureEntry. FolderScope
 * separately switches the process's current folder and back.
 */
#include "fuzz/script/FuzzGameFolder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdlib.h>
#include <unistd.h>
#include <vector>

namespace
{

constexpr const char* kDataFolder = "Data";
constexpr const char* kInterfaceFolder = "Data/Interface";

struct Fixture
{
    const char* path;
    std::string bytes;
};

// An uncompressed 2 x 2 true-colour TGA image.
std::string TgaImage()
{
    // The 18-byte header holds the image type at offset 2, width and height from 12 and 14, and 24
    // bits per pixel at 16; with four 3-byte pixels the file has 30 bytes.
    std::string bytes(18, '\0');
    bytes[2] = 2;
    bytes[12] = 2;
    bytes[14] = 2;
    bytes[16] = 24;
    return bytes + std::string(2 * 2 * 3, '\x7f');
}

const std::vector<Fixture>& Fixtures()
{
    static const std::vector<Fixture> fixtures = {
        {FuzzGameFolder::kActionsFile, "Jump;Jump label;Space;false\r\n"
                                       "Fire;Fire label;3;true\r\n"
                                       "Brake;\"Brake;label\";B;false\r\n"},
        {"Data/Image.tga", TgaImage()},
        {"Data/Readme.txt", "text"},
        {"Data/Interface/menu1024.int", "menu\nmenu.tga,256,256\nlight,on,0,0,-1,1,1,1,smooth\n"
                                        "window\ncursor 0,0,16,16,0,0,16,16\n"
                                        "button\nok 100,100,50,20,0,0,50,20,true,center\n"
                                        "ok 100,100,50,20,0,20,50,20\nok 100,100,50,20,0,40,50,20\n"
                                        "window\nlife 900,700,60,40,0,60,60,40,true,rd\n"
                                        "textedit\nname 10,10,f,8,lu,Joe\n"
                                        "text\nscore f,20,20,key,cu\n"},
        {"Data/Interface/lensflare2.int", "flare.tga\t0\t1\t1\t4294967295\t64\t64\t0\t0\n"
                                          "flare.tga\t50\t0.5\t0.5\t-1\t64\t64\t64\t0\n"},
    };
    return fixtures;
}

// True for the data folder and the fixture files, as the fixtures made them.
bool IsFixtureEntry(const std::filesystem::directory_entry& entry,
                    const std::filesystem::path& relative)
{
    // The type counts as well as the name: a plain file called Data is a stray and must go, or the
    // folder could not be made in its place.
    if (relative == kDataFolder || relative == kInterfaceFolder)
        return entry.is_directory();
    return entry.is_regular_file() &&
           std::any_of(Fixtures().begin(), Fixtures().end(),
                       [&](const Fixture& fixture) { return relative == fixture.path; });
}

std::string ReadFile(const std::filesystem::path& path)
{
    // A file that cannot be opened reads as empty, so Reset notices a missing fixture as long as
    // the fixture's own bytes are not empty.
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    // Write errors are not reported here; the stream closes on return and Reset reads the file
    // back.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Shared memory when the system has it: scripts write the actions file, and
// writing to a disk costs milliseconds where memory costs microseconds.
std::filesystem::path ParentFolder()
{
    const std::filesystem::path sharedMemory = "/dev/shm";
    if (::access(sharedMemory.c_str(), W_OK) == 0)
        return sharedMemory;
    return std::filesystem::temp_directory_path();
}

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz_script: %s\n", what);
    std::abort();
}

} // namespace

FuzzGameFolder::FuzzGameFolder()
{
    // mkdtemp overwrites the six X characters in place, so pattern holds the real name afterwards.
    std::string pattern = (ParentFolder() / "fuzz_script-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        Fail("cannot create the game folder");
    m_path = pattern;
    Reset();
}

FuzzGameFolder::~FuzzGameFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

// Only what differs from the fixtures is removed or written again: removing
// and making folders costs milliseconds on some file systems.
void FuzzGameFolder::Reset() const
{
    // The order matters: a stray file named Data must be gone before the folder is created, and a
    // folder must exist before it can be listed.
    RemoveStrayEntries(m_path);
    std::filesystem::create_directory(m_path / kDataFolder);
    RemoveStrayEntries(m_path / kDataFolder);
    std::filesystem::create_directory(m_path / kInterfaceFolder);
    RemoveStrayEntries(m_path / kInterfaceFolder);
    for (const Fixture& fixture : Fixtures())
    {
        const std::filesystem::path path = m_path / fixture.path;
        if (ReadFile(path) == fixture.bytes)
            continue;
        WriteFile(path, fixture.bytes);
        if (ReadFile(path) != fixture.bytes)
            Fail("cannot write a file of the game folder");
    }
}

void FuzzGameFolder::RemoveStrayEntries(const std::filesystem::path& folder) const
{
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        // For example, Data/new.txt below m_path matches no fixture and is removed; a stray folder
        // goes with its contents.
        if (!IsFixtureEntry(entry, entry.path().lexically_relative(m_path)))
            std::filesystem::remove_all(entry.path());
    }
}

FolderScope::FolderScope(const std::filesystem::path& folder)
    : m_previous(std::filesystem::current_path())
{
    // The old folder is already saved in m_previous. The current folder belongs to the whole
    // process, so nested scopes must end in reverse order.
    std::filesystem::current_path(folder);
}

FolderScope::~FolderScope()
{
    std::error_code ignored;
    std::filesystem::current_path(m_previous, ignored);
}
