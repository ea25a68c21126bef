/*
 * Forwards each task update to the level until detached.
 */
#include "level/PLevelTickTask.h"

#include "level/PLevel.h"

void CPLevelTickTask::Update()
{
    if (m_level != nullptr)
        m_level->Tick();
}
