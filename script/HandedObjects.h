#pragma once
// The objects handed to scripts, by address, each with the serial it had
// when it was handed out. A script keeps only the address, so an address that
// comes back from a script names its object only while the live object there
// is the one that was handed out: once that object has ended, a later object
// made at its address is not taken for it until it is handed out itself.
// Addresses never handed out are judged by the live check alone; a host hands
// its own objects (a script's task) through PushObject as well, since a raw
// address where a handed-out object has ended names nothing.
//
// Entries of ended objects are kept to recognise their stale addresses; they
// are dropped when the table has grown to twice its size after the last such
// pruning (and at least kMinPruneSize), so the table stays within a multiple
// of the live objects handed out.

#include "core/PObject.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>

class HandedObjects
{
public:
    static constexpr std::size_t kMinPruneSize = 4096;

    // Records a live object as handed out now; null and dead objects are ignored.
    void Record(const CPObject* object);
    // True when the live object at this address is not the one handed out there.
    bool IsStale(const CPObject* liveObject) const;
    std::size_t size() const { return m_serials.size(); }

private:
    void PruneEnded();

    std::unordered_map<const CPObject*, std::uint64_t> m_serials;
    std::size_t m_pruneSize = kMinPruneSize;
};

// The table of the script function set, one for the process; built on first
// use and never destroyed.
HandedObjects& g_HandedObjects();
