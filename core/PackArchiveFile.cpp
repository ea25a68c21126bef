/*
 * Turns a pack archive's header and directory into a CPPackArchive, and writes such archives from
 * files held in memory. AddPackArchive reads the header and directory but not the file bytes, has
 * ParsePackArchive decode them and registers the result in g_PackArchives() only once all of it
 * has parsed. WritePackArchive checks the total length first, then writes the directory with
 * offsets worked out in advance, then the scrambled contents in the same order. Both directions
 * share the length constants below, so a layout change must touch both.
 */
#include "core/PackArchiveFile.h"

#include "core/BinaryFile.h"
#include "core/LittleEndian.h"
#include "core/PDataFileWriter.h"
#include "core/Scramble.h"
#include "platform/win32/PathResolver.h"

#include <cstring>
#include <fstream>
#include <limits>

namespace
{

constexpr char kMagic[4] = {'P', 'P', 'A', 'K'};
constexpr std::int64_t kHeaderLength = 8;
constexpr std::int64_t kEntryFixedLength = 12; // path length, offset, length
constexpr std::int64_t kMaxLength = std::numeric_limits<std::int32_t>::max();

// Bounded little-endian reads over a byte span.
class ByteCursor
{
public:
    explicit ByteCursor(std::span<const char> bytes) : m_bytes(bytes) {}

    bool ReadInt(std::int32_t& value)
    {
        if (m_bytes.size() - m_position < 4)
            return false;
        value = DecodeInt32(m_bytes.data() + m_position);
        m_position += 4;
        return true;
    }

    bool ReadText(std::int32_t length, std::string& text)
    {
        // A negative length is refused before the cast, which would turn -1 into a huge size.
        if (length < 0 || m_bytes.size() - m_position < static_cast<std::size_t>(length))
            return false;
        text.assign(m_bytes.data() + m_position, static_cast<std::size_t>(length));
        m_position += static_cast<std::size_t>(length);
        return true;
    }

private:
    std::span<const char> m_bytes;
    // Never exceeds m_bytes.size(), as it moves only after a length check has passed; the unsigned
    // subtractions above therefore cannot wrap.
    std::size_t m_position = 0;
};

bool ReadDirectorySize(std::span<const char> head, std::int32_t& directorySize)
{
    if (static_cast<std::int64_t>(head.size()) < kHeaderLength ||
        std::memcmp(head.data(), kMagic, sizeof kMagic) != 0)
        return false;
    directorySize = DecodeInt32(head.data() + sizeof kMagic);
    return directorySize >= 0 &&
           directorySize <= static_cast<std::int64_t>(head.size()) - kHeaderLength;
}

// False only when the directory ends inside an entry. An entry that points outside the archive is
// dropped but still returns true, so the entries after it are read.
bool ReadEntry(ByteCursor& cursor, std::int64_t archiveLength, CPPackArchive& archive)
{
    std::int32_t pathLength = 0;
    std::string path;
    PackEntry entry;
    if (!cursor.ReadInt(pathLength) || !cursor.ReadText(pathLength, path) ||
        !cursor.ReadInt(entry.offset) || !cursor.ReadInt(entry.length))
        return false;
    if (entry.LiesWithin(archiveLength))
        archive.AddEntry(path, entry);
    return true;
}

// Reads the header and the directory it announces, checked against the
// archive's length before anything is allocated.
bool ReadHead(std::istream& file, std::int64_t archiveLength, std::vector<char>& head)
{
    head.resize(kHeaderLength);
    // A file that did not open arrives with length -1 and stops here, before any read. The magic
    // is left to ParsePackArchive.
    if (archiveLength < kHeaderLength ||
        ReadBytes(file, head.data(), kHeaderLength) != kHeaderLength)
        return false;
    const std::int64_t directorySize = DecodeInt32(head.data() + sizeof kMagic);
    // Bounds the resize below: a 100-byte archive may announce at most 92 directory bytes.
    if (directorySize < 0 || directorySize > archiveLength - kHeaderLength)
        return false;
    head.resize(static_cast<std::size_t>(kHeaderLength + directorySize));
    return ReadBytes(file, head.data() + kHeaderLength, directorySize) == directorySize;
}

// Counts the entry count's 4 bytes too: files "a" and "bc" give 4 + 13 + 14 = 31.
std::int64_t DirectoryLength(const std::vector<PackFile>& files)
{
    std::int64_t length = 4;
    for (const PackFile& file : files)
        length += kEntryFixedLength + static_cast<std::int64_t>(file.path.size());
    return length;
}

std::int64_t ArchiveLength(const std::vector<PackFile>& files)
{
    std::int64_t length = kHeaderLength + DirectoryLength(files);
    for (const PackFile& file : files)
        length += static_cast<std::int64_t>(file.bytes.size());
    return length;
}

void WriteDirectory(CPDataFileWriter& writer, const std::vector<PackFile>& files)
{
    writer.Write(kMagic, sizeof kMagic);
    writer.WriteInt(static_cast<std::int32_t>(DirectoryLength(files)));
    writer.WriteInt(static_cast<std::int32_t>(files.size()));
    // Contents start right after the directory. With "a" (3 bytes) and "bc" (5 bytes) the offsets
    // are 8 + 31 = 39 and 42, and the archive is 47 bytes long.
    std::int64_t offset = kHeaderLength + DirectoryLength(files);
    for (const PackFile& file : files)
    {
        writer.WriteString(file.path);
        writer.WriteInt(static_cast<std::int32_t>(offset));
        writer.WriteInt(static_cast<std::int32_t>(file.bytes.size()));
        offset += static_cast<std::int64_t>(file.bytes.size());
    }
}

void WriteScrambledContents(CPDataFileWriter& writer, const std::vector<PackFile>& files)
{
    for (const PackFile& file : files)
    {
        // Scrambles a copy, since the caller's files are const. Each call starts at key index 0,
        // so a file can be unscrambled without its neighbours.
        std::vector<char> bytes(file.bytes.begin(), file.bytes.end());
        ScrambleBuffer(bytes);
        writer.Write(bytes.data(), static_cast<int>(bytes.size()));
    }
}

} // namespace

bool ParsePackArchive(std::span<const char> head, std::int64_t archiveLength,
                      CPPackArchive& archive)
{
    std::int32_t directorySize = 0;
    if (!ReadDirectorySize(head, directorySize))
        return false;
    ByteCursor cursor(head.subspan(kHeaderLength, static_cast<std::size_t>(directorySize)));
    std::int32_t count = 0;
    if (!cursor.ReadInt(count) || count < 0)
        return false;
    // Entries collect in a local archive that replaces the caller's only at the end, so a failure
    // halfway leaves the caller's untouched.
    CPPackArchive parsed(archive.GetPath());
    for (std::int32_t i = 0; i < count; ++i)
    {
        if (!ReadEntry(cursor, archiveLength, parsed))
            return false;
    }
    archive = std::move(parsed);
    return true;
}

HRESULT AddPackArchive(const std::string& path)
{
    std::ifstream file(ResolvePath(path), std::ios::binary);
    const std::int64_t archiveLength = file ? StreamLength(file) : -1;
    std::vector<char> head;
    CPPackArchive archive(path);
    if (!ReadHead(file, archiveLength, head) || !ParsePackArchive(head, archiveLength, archive))
        return E_FAIL;
    g_PackArchives().push_back(std::move(archive));
    return S_OK;
}

HRESULT WritePackArchive(const std::string& path, const std::vector<PackFile>& files)
{
    // Must come before writing: once the whole length fits in 32 signed bits, so do the offsets,
    // sizes and count that WriteDirectory casts.
    if (ArchiveLength(files) > kMaxLength)
        return E_FAIL;
    CPDataFileWriter writer(path);
    WriteDirectory(writer, files);
    WriteScrambledContents(writer, files);
    return writer.Save();
}
