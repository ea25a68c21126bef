#include "core/PDataFile.h"

#include "core/BinaryFile.h"
#include "core/LittleEndian.h"
#include "core/PPackArchive.h"
#include "core/Scramble.h"
#include "core/StringHelpers.h"
#include "platform/win32/PathResolver.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>

namespace
{

constexpr std::int64_t kMaxFileLength = std::numeric_limits<std::int32_t>::max();

std::string LowerCase(const std::string& text)
{
    std::string lower = text;
    ToLower(lower);
    return lower;
}

} // namespace

CPDataFile::CPDataFile(const std::string& path, bool scrambled)
    : m_path(LowerCase(path)), m_scrambled(scrambled)
{
}

HRESULT CPDataFile::Load()
{
    m_buffer.clear();
    std::ifstream file(ResolvePath(m_path), std::ios::binary);
    if (file)
        return LoadLooseFile(file);
    return LoadFromPackArchives();
}

HRESULT CPDataFile::LoadLooseFile(std::istream& file)
{
    const std::int64_t length = StreamLength(file);
    if (length < 0 || length > kMaxFileLength)
        return E_FAIL;
    const HRESULT result = ReadIntoBuffer(file, length);
    if (SUCCEEDED(result) && m_scrambled)
        UnscrambleBuffer(m_buffer);
    return result;
}

// An archive that does not open, or whose entry does not lie inside it, does
// not hold the file; the search goes on with the next archive.
HRESULT CPDataFile::LoadFromPackArchives()
{
    for (const CPPackArchive& archive : g_PackArchives())
    {
        const PackEntry* entry = archive.FindEntry(m_path);
        if (entry == nullptr)
            continue;
        std::ifstream file(ResolvePath(archive.GetPath()), std::ios::binary);
        if (file && entry->LiesWithin(StreamLength(file)))
            return LoadPackEntry(file, *entry);
    }
    return E_FAIL;
}

HRESULT CPDataFile::LoadPackEntry(std::istream& archive, const PackEntry& entry)
{
    if (!archive.seekg(entry.offset))
        return E_FAIL;
    const HRESULT result = ReadIntoBuffer(archive, entry.length);
    UnscrambleBuffer(m_buffer);
    return result;
}

// Fills the buffer with `length` bytes; on a short read the buffer keeps
// the bytes that arrived.
HRESULT CPDataFile::ReadIntoBuffer(std::istream& file, std::int64_t length)
{
    m_buffer.resize(static_cast<std::size_t>(length));
    const std::int64_t arrived = ReadBytes(file, m_buffer.data(), length);
    m_buffer.resize(static_cast<std::size_t>(arrived));
    return arrived == length ? S_OK : E_FAIL;
}

HRESULT CPDataFile::Read(void* destination, int count)
{
    if (count < 0)
        return E_FAIL;
    const int available = std::min(count, Remaining());
    auto* bytes = static_cast<char*>(destination);
    if (available > 0)
        std::memcpy(bytes, m_buffer.data() + m_position, static_cast<std::size_t>(available));
    if (count > available)
        std::memset(bytes + available, 0, static_cast<std::size_t>(count - available));
    m_position += available;
    return available == count ? S_OK : E_FAIL;
}

std::int32_t CPDataFile::ReadInt()
{
    char bytes[4];
    return SUCCEEDED(Read(bytes, 4)) ? DecodeInt32(bytes) : 0;
}

float CPDataFile::ReadFloat()
{
    char bytes[4];
    return SUCCEEDED(Read(bytes, 4)) ? DecodeFloat(bytes) : 0.0f;
}

std::string CPDataFile::ReadString()
{
    const std::int32_t length = ReadInt();
    if (length <= 0)
        return {};
    if (length > Remaining())
    {
        SkipToEnd();
        return {};
    }
    const char* first = m_buffer.data() + m_position;
    m_position += length;
    return std::string(first, std::find(first, first + length, '\0'));
}

int CPDataFile::Remaining() const
{
    return std::max(0, GetLength() - m_position);
}

void CPDataFile::SkipToEnd()
{
    m_position += Remaining();
}
