/*
 * Makes a checkpoint object visible and remembers it weakly, so a later null call can hide it.
 */
#include "level/PCheckpointMarker.h"

#include "core/PGameObject.h"

void CPCheckpointMarker::Show(CPGameObject* object)
{
    if (object == nullptr)
    {
        m_current = nullptr;
        if (CPGameObject* second = m_second.Get())
            second->SetVisible(false);
        return;
    }
    m_current = object;
    m_second = object;
    object->SetVisible(true);
}
