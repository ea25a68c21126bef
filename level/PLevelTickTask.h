#pragma once
// The task that runs the level's tick once per frame (key 500, after the
// opponents' manager and the physics world). The level owns it and detaches
// it before it ends, so the task never calls into an ended level.

#include "core/PTask.h"

#include <string>

class CPLevel;

class CPLevelTickTask : public CPTask
{
public:
    explicit CPLevelTickTask(CPLevel* level) : m_level(level) {}

    unsigned int GetInstanceSize() const override { return sizeof(CPLevelTickTask); }
    std::string GetTypeName() const override { return "CPLevelTickTask"; }
    int GetTag() const override { return 0; }
    void Update() override;

    // The level lets go of the task: its updates do nothing from now on.
    void Detach() { m_level = nullptr; }

private:
    CPLevel* m_level;
};
