/*
 * Publishes a cache through a thread-local pointer, which the first instance on the thread sets
 * and clears again when destroyed, so that loaders reach it by Current().
 */
#include "core/PDataFileCache.h"

namespace
{

thread_local CPDataFileCache* t_current = nullptr;

} // namespace

CPDataFileCache::CPDataFileCache()
{
    if (t_current != nullptr)
        return;
    t_current = this;
    m_open = true;
}

CPDataFileCache::~CPDataFileCache()
{
    if (m_open)
        t_current = nullptr;
}

CPDataFileCache* CPDataFileCache::Current()
{
    return t_current;
}

const std::string* CPDataFileCache::Find(const std::string& key) const
{
    const auto found = m_files.find(key);
    return found != m_files.end() ? &found->second : nullptr;
}

void CPDataFileCache::Keep(const std::string& key, const char* bytes, std::size_t size)
{
    // m_totalBytes never passes kMaxTotalBytes, so the subtraction cannot wrap.
    if (size > kMaxFileBytes || size > kMaxTotalBytes - m_totalBytes)
        return;
    // A key already present keeps its old bytes and is not counted twice.
    const auto [entry, added] = m_files.try_emplace(key, bytes, size);
    if (added)
        m_totalBytes += size;
}
