#include "weapons/PEffectPoolTask.h"

#include "core/Globals.h"
#include "weapons/PEffectPool.h"

CPEffectPoolTask::CPEffectPoolTask()
{
    SetKey(kKey);
}

unsigned int CPEffectPoolTask::GetInstanceSize() const
{
    return sizeof(CPEffectPoolTask);
}

std::string CPEffectPoolTask::GetTypeName() const
{
    return "CPEffectPoolTask";
}

void CPEffectPoolTask::Update()
{
    if (g_EffectPool != nullptr)
        g_EffectPool->Update(g_FrameTime);
}
