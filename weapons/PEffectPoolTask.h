#pragma once
// The effect pool's frame pass as a task: each update runs the pool's pass
// (CPEffectPool::Update) with g_FrameTime on g_EffectPool. The host adds it
// to the task list; kKey places it after the level's tick.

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
