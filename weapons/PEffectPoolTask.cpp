/*
 * Advances the pool's shots before queuing them, so a shot that finished in this pass is not
 * drawn. Without a pool nothing happens; without a renderer or queue the shots still advance,
 * undrawn.
 */
#include "weapons/PEffectPoolTask.h"

#include "Render/PRender.h"
#include "Render/PRenderQueue.h"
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
    CPEffectPool* pool = g_EffectPool;
    if (pool == nullptr)
        return;
    pool->Update(g_FrameTime);
    const CPRefPtrT<CPRenderQueue> queue =
        g_Render != nullptr ? g_Render->GetRenderQueue() : CPRefPtrT<CPRenderQueue>();
    if (queue.IsSet())
        pool->Draw(*queue);
}
