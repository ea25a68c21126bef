/*
 * Keeps counted references to game objects: Add takes one per non-null entry, and Erase, Clear and
 * the destructor give them back through ReleaseEntry. Entries leave the list before their objects
 * are released, so a release that reaches back into the list does not meet them there.
 */
#include "career/PBonusList.h"

#include "core/PGameObject.h"

#include <algorithm>

CPBonusList::~CPBonusList()
{
    Clear();
}

bool CPBonusList::Add(CPGameObject* object, std::int32_t number)
{
    if (m_entries.size() >= kMaxEntries)
        return false;
    m_entries.push_back({object, number});
    if (object != nullptr)
        object->AddRef();
    return true;
}

bool CPBonusList::Erase(const CPGameObject* object)
{
    const auto found =
        std::find_if(m_entries.begin(), m_entries.end(),
                     [object](const Entry& entry) { return entry.object.RefersTo(object); });
    if (found == m_entries.end())
        return false;
    // Copied first, because erase invalidates `found`.
    const Entry entry = *found;
    m_entries.erase(found);
    ReleaseEntry(entry);
    return true;
}

void CPBonusList::Clear()
{
    const std::vector<Entry> entries = std::move(m_entries);
    m_entries.clear();
    for (const Entry& entry : entries)
        ReleaseEntry(entry);
}

void CPBonusList::ReleaseEntry(const Entry& entry)
{
    if (CPGameObject* object = entry.object.Get())
        object->Release();
}
