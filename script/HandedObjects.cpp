/*
 * Keeps each handed-out object's serial under its address, so that a later live object at a reused
 * address is told apart by its different serial.
 */
#include "script/HandedObjects.h"

#include <algorithm>

void HandedObjects::Record(const CPObject* object)
{
    if (!IsLiveObject(object))
        return;
    m_serials[object] = object->GetSerial();
    if (m_serials.size() >= m_pruneSize)
        PruneEnded();
}

bool HandedObjects::IsStale(const CPObject* liveObject) const
{
    const auto found = m_serials.find(liveObject);
    return found != m_serials.end() && found->second != liveObject->GetSerial();
}

void HandedObjects::PruneEnded()
{
    std::erase_if(m_serials,
                  [](const auto& entry) { return !IsLiveObject(entry.first, entry.second); });
    // With 5000 entries left the next pruning comes at 10000; with 100 left, at 4096.
    m_pruneSize = std::max(kMinPruneSize, 2 * m_serials.size());
}

HandedObjects& g_HandedObjects()
{
    static HandedObjects* const table = new HandedObjects;
    return *table;
}
