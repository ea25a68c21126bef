#include "core/PObjUpdater.h"

void CPObjUpdater::Update()
{
    if (!m_operation)
        return;
    if (!IsLiveObject(m_target))
    {
        Finish();
        return;
    }
    m_operation();
}
