/*
 * Calls the stored operation each update; without one it idles, unfinished.
 */
#include "core/PObjUpdater.h"

void CPObjUpdater::Update()
{
    if (!m_operation)
        return;
    if (m_target.Get() == nullptr)
    {
        Finish();
        return;
    }
    m_operation();
}
