#include "core/PDataFile.h"

#include "core/GameFileName.h"
#include "core/LittleEndian.h"
#include "core/PDataFileCache.h"
#include "core/PPackArchive.h"
#include "core/Scramble.h"
#include "core/StringHelpers.h"
#include "platform/win32/FileView.h"
#include "platform/win32/PathResolver.h"

#include <algorithm>
#include <cstring>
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

// The key of a file in the data-file cache: the scramble flag and the
// lower-cased path.
std::string CacheKey(const std::string& path, bool scrambled)
{
    return (scrambled ? "1" : "0") + path;
}

PageBuffer CopiedBuffer(const std::string& bytes)
{
    PageBuffer buffer(bytes.size());
    if (!bytes.empty())
        std::memcpy(buffer.Data(), bytes.data(), bytes.size());
    return buffer;
}

} // namespace

CPDataFile::CPDataFile(const std::string& path, bool scrambled)
    : m_path(LowerCase(path)), m_diskPath(path), m_scrambled(scrambled)
{
}

// Data files are named by the game's own files and scripts: a name that
// leaves the game folder (absolute, with a drive, or climbing out through
// "..") opens nothing. While a data-file cache is open on the thread, a file
// it keeps is copied from there, and a file read is kept there.
HRESULT CPDataFile::Load()
{
    m_buffer = PageBuffer();
    if (!IsGameFileName(m_diskPath))
        return E_FAIL;
    CPDataFileCache* cache = CPDataFileCache::Current();
    const std::string key = cache != nullptr ? CacheKey(m_path, m_scrambled) : std::string();
    if (const std::string* kept = cache != nullptr ? cache->Find(key) : nullptr)
    {
        m_buffer = CopiedBuffer(*kept);
        return S_OK;
    }
    HRESULT hr = S_OK;
    FileView view;
    if (view.Open(ResolvePath(m_diskPath), kMaxFileLength))
        CopyIntoBuffer(view, m_scrambled);
    else
        hr = LoadFromPackArchives();
    if (SUCCEEDED(hr) && cache != nullptr)
        cache->Keep(key, m_buffer.Data(), m_buffer.Size());
    return hr;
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
        FileView view;
        if (view.Open(ResolvePath(archive.GetPath()), entry->offset, entry->length))
        {
            CopyIntoBuffer(view, true);
            return S_OK;
        }
    }
    return E_FAIL;
}

void CPDataFile::CopyIntoBuffer(const FileView& view, bool scrambled)
{
    m_buffer = PageBuffer(view.Size());
    if (scrambled)
        UnscrambleCopy({view.Data(), view.Size()}, m_buffer.Data());
    else if (view.Size() > 0)
        std::memcpy(m_buffer.Data(), view.Data(), view.Size());
}

HRESULT CPDataFile::Read(void* destination, int count)
{
    if (count < 0)
        return E_FAIL;
    const int available = std::min(count, Remaining());
    auto* bytes = static_cast<char*>(destination);
    if (available > 0)
        std::memcpy(bytes, m_buffer.Data() + m_position, static_cast<std::size_t>(available));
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
    const char* first = m_buffer.Data() + m_position;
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
