/*
 * Keeps each archive's entries keyed by lower-cased path; AddEntry lowers the case itself, while
 * FindEntry expects the caller to have done so.
 */
#include "core/PPackArchive.h"

#include "core/StringHelpers.h"

bool CPPackArchive::AddEntry(const std::string& path, PackEntry entry)
{
    if (entry.offset < 0 || entry.length < 0)
        return false;
    std::string key = path;
    ToLower(key);
    // A path already present keeps its first entry.
    return m_entries.emplace(std::move(key), entry).second;
}

const PackEntry* CPPackArchive::FindEntry(const std::string& lowerCasePath) const
{
    const auto found = m_entries.find(lowerCasePath);
    return found == m_entries.end() ? nullptr : &found->second;
}

std::vector<CPPackArchive>& g_PackArchives()
{
    static std::vector<CPPackArchive> archives;
    return archives;
}
