#pragma once
// The slot table of the live objects. Every object holds one slot while it
// lives; each slot counts generations, and ending an object advances its
// slot's generation, so the pair (slot, generation) names that one object for
// the life of the process: once it has ended, no object made later, at its
// address or in its slot, is ever taken for it. Checking a handle is one load
// of the slot's generation and one compare.
//
// A handle packs the generation above kSlotBits bits of slot into one number
// below 2^53, so a script that keeps it as a Lua number keeps it exact. 0 is
// no handle. A slot whose generation reaches kGenerationLimit is retired and
// never handed out again, so generations never wrap.

#include <cstddef>
#include <cstdint>
#include <vector>

class CPObject;

using ObjectHandle = std::uint64_t;

class CPObjectSlots
{
public:
    static constexpr int kSlotBits = 24;
    static constexpr std::uint32_t kSlotLimit = 1u << kSlotBits;
    static constexpr std::uint32_t kGenerationLimit = 1u << 29;

    CPObjectSlots();

    // A slot for the object, and the handle that names it while it lives.
    // Throws std::length_error when kSlotLimit objects live.
    ObjectHandle Acquire(CPObject* object);
    // The object of `handle` has ended: every handle to it names nothing from
    // now on. A handle that is not current changes nothing.
    void Free(ObjectHandle handle);

    // True while the object `handle` was made for lives. The handle must come
    // from Acquire (or be 0): its slot is not range-checked.
    bool IsCurrent(ObjectHandle handle) const
    {
        return m_generations[SlotOf(handle)] == GenerationOf(handle);
    }
    // The live object any number names, or null: for handles from outside
    // (scripts), checked against the table's bounds.
    CPObject* Resolve(ObjectHandle handle) const;

    // Slots ever used, retired and reserved ones included.
    std::size_t size() const { return m_generations.size(); }
    // The generation of every slot, in slot order; moves when the table grows.
    const std::uint32_t* GenerationData() const { return m_generations.data(); }

    static std::uint32_t SlotOf(ObjectHandle handle)
    {
        return static_cast<std::uint32_t>(handle & (kSlotLimit - 1));
    }
    static std::uint32_t GenerationOf(ObjectHandle handle)
    {
        return static_cast<std::uint32_t>(handle >> kSlotBits);
    }

private:
    static ObjectHandle MakeHandle(std::uint32_t slot, std::uint32_t generation)
    {
        return (static_cast<ObjectHandle>(generation) << kSlotBits) | slot;
    }
    std::uint32_t TakeSlot();

    // Generation of each slot; the live object's generation while it holds it.
    std::vector<std::uint32_t> m_generations;
    std::vector<CPObject*> m_objects;
    std::vector<std::uint32_t> m_free;
};
