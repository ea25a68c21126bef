#pragma once
// The handles of the live objects: every CPObject holds a slot of one slot
// table (see PObjectSlots.h) from its construction to its destruction, and
// its handle names it and nothing else for the life of the process, whatever
// is made later at its address. Handles are how objects are named to scripts,
// and what weak references check: IsCurrentHandle is one load of the slot's
// generation and one compare, with no lookup by address.

#include "core/PAddressMap.h"
#include "core/PObjectSlots.h"

#include <cstdint>
#include <string>

class CPObject;

class CPObjectHandles
{
public:
    // Gives a new object its slot and returns its handle. Throws
    // std::length_error when every slot is taken.
    ObjectHandle Enter(CPObject* object);
    // The object ends: its handle names nothing from now on.
    void Leave(const CPObject* object);

    // The handle of a live object; 0 for null or an address of no live object.
    ObjectHandle HandleOf(const CPObject* object) const;
    // The live object any number names, or null.
    CPObject* Resolve(ObjectHandle handle) const { return m_slots.Resolve(handle); }

private:
    CPObjectSlots m_slots;
    CPAddressMap<ObjectHandle> m_handles;
};

// The table of the process; built on first use and never destroyed, so
// objects made or ended during static initialisation or at exit find it.
CPObjectHandles& g_ObjectHandles();

namespace ObjectHandleDetail
{
// The slot generations of the process's table; until the table is built, a
// table of the retired slot 0 alone, so that handle 0 is never current.
extern const std::uint32_t* g_generations;
} // namespace ObjectHandleDetail

// True while the object `handle` was made for lives; false for 0. The handle
// must be 0 or one an object held: its slot is not range-checked.
inline bool IsCurrentHandle(ObjectHandle handle)
{
    return ObjectHandleDetail::g_generations[CPObjectSlots::SlotOf(handle)] ==
           CPObjectSlots::GenerationOf(handle);
}

// Shorthands of the process's table.
inline ObjectHandle HandleOf(const CPObject* object)
{
    return g_ObjectHandles().HandleOf(object);
}
inline CPObject* ObjectOfHandle(ObjectHandle handle)
{
    return g_ObjectHandles().Resolve(handle);
}
// The object's handle as decimal text, "0" for null: its identity as scripts
// receive it, in command parameters too.
std::string ObjectHandleText(const CPObject* object);
