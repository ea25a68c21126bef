#include "core/PObjectSlots.h"

#include <stdexcept>

// Slot 0 is reserved and retired, so the handle 0 names nothing. Generations
// start at 1 in every other slot.
CPObjectSlots::CPObjectSlots() : m_generations{kGenerationLimit}, m_objects{nullptr} {}

ObjectHandle CPObjectSlots::Acquire(CPObject* object)
{
    const std::uint32_t slot = TakeSlot();
    m_objects[slot] = object;
    return MakeHandle(slot, m_generations[slot]);
}

std::uint32_t CPObjectSlots::TakeSlot()
{
    if (!m_free.empty())
    {
        const std::uint32_t slot = m_free.back();
        m_free.pop_back();
        return slot;
    }
    if (m_generations.size() >= kSlotLimit)
        throw std::length_error("every object slot is taken");
    // Room for every slot on the free list, so that ending an object never allocates.
    if (m_free.capacity() < m_generations.size() + 1)
        m_free.reserve(2 * (m_generations.size() + 1));
    m_objects.push_back(nullptr);
    try
    {
        m_generations.push_back(1);
    }
    catch (...)
    {
        m_objects.pop_back();
        throw;
    }
    return static_cast<std::uint32_t>(m_generations.size() - 1);
}

void CPObjectSlots::Free(ObjectHandle handle)
{
    if (handle == 0 || Resolve(handle) == nullptr)
        return;
    const std::uint32_t slot = SlotOf(handle);
    m_objects[slot] = nullptr;
    if (++m_generations[slot] < kGenerationLimit)
        m_free.push_back(slot);
}

CPObject* CPObjectSlots::Resolve(ObjectHandle handle) const
{
    const std::uint32_t slot = SlotOf(handle);
    if (slot >= m_generations.size() || handle >> kSlotBits >= kGenerationLimit ||
        m_generations[slot] != GenerationOf(handle))
        return nullptr;
    return m_objects[slot];
}
