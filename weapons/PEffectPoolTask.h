#pragma once
// The effect pool's frame pass as a task: each update runs the pool's pass
// (CPEffectPool::Update) with g_FrameTime on g_EffectPool, then queues the
// running shots in the renderer's render queue (CPEffectPool::Draw) when there
// is one. The host adds it to the task list; kKey places it after the level's
// tick, which queues the level's objects and cars, and before the frame draw.

#include "core/PTask.h"

class CPEffectPoolTask : public CPTask
{
public:
    static constexpr int kKey = 600;
    static constexpr int kTag = 0;

    CPEffectPoolTask();

    unsigned int GetInstanceSize() const override;
    std::string GetTypeName() const override;
    void Update() override;
    int GetTag() const override { return kTag; }
};
