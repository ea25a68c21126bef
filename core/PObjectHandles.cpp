/*
 * Ties each live object's address to its slot handle and publishes the generation array that
 * IsCurrentHandle reads. Enter takes a slot, then records the address; Leave undoes both.
 */
#include "core/PObjectHandles.h"

namespace
{
constexpr std::uint32_t kNoSlots[] = {CPObjectSlots::kGenerationLimit};
} // namespace

const std::uint32_t* ObjectHandleDetail::g_generations = kNoSlots;

ObjectHandle CPObjectHandles::Enter(CPObject* object)
{
    const ObjectHandle handle = m_slots.Acquire(object);
    // Acquire may grow the table and move the array, so the pointer is renewed before Insert can
    // throw.
    ObjectHandleDetail::g_generations = m_slots.GenerationData();
    try
    {
        m_handles.Insert(object, handle);
    }
    catch (...)
    {
        m_slots.Free(handle);
        throw;
    }
    return handle;
}

void CPObjectHandles::Leave(const CPObject* object)
{
    const ObjectHandle* handle = m_handles.Find(object);
    if (handle == nullptr)
        return;
    // The handle is read before Erase, as it points into the map.
    m_slots.Free(*handle);
    m_handles.Erase(object);
}

ObjectHandle CPObjectHandles::HandleOf(const CPObject* object) const
{
    const ObjectHandle* handle = m_handles.Find(object);
    return handle != nullptr ? *handle : 0;
}

CPObjectHandles& g_ObjectHandles()
{
    static CPObjectHandles* const handles = new CPObjectHandles;
    return *handles;
}

std::string ObjectHandleText(const CPObject* object)
{
    return std::to_string(HandleOf(object));
}
