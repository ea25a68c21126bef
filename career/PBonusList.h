#pragma once
// The bonuses known to the race: game objects with a number each, in the
// order added. Each entry holds a reference to its object and keeps it by
// serial, so an object that ends while listed reads as null and is never
// released after its end.

#include "core/PWeakRef.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CPGameObject;

class CPBonusList
{
public:
    struct Entry
    {
        CPWeakRef<CPGameObject> object;
        std::int32_t number = 0;
    };

    // Scripts fill the list; it holds at most this many entries.
    static constexpr std::size_t kMaxEntries = 4096;

    CPBonusList() = default;
    ~CPBonusList();
    CPBonusList(const CPBonusList&) = delete;
    CPBonusList& operator=(const CPBonusList&) = delete;

    // Appends the object (null allowed) and adds a reference to it; false,
    // with nothing added, when the list is full.
    bool Add(CPGameObject* object, std::int32_t number);
    // Removes the first entry of that object and drops its reference; false
    // when the object is not listed.
    bool Erase(const CPGameObject* object);
    // Drops every entry's reference and empties the list.
    void Clear();

    const std::vector<Entry>& Entries() const { return m_entries; }
    std::size_t size() const { return m_entries.size(); }

private:
    static void ReleaseEntry(const Entry& entry);

    std::vector<Entry> m_entries;
};
