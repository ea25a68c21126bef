#pragma once
// The scripts' global timer task as the test host makes it: it only counts
// its updates.

#include "core/PTask.h"

class GlobalTimerTask : public CPTask
{
public:
    unsigned int GetInstanceSize() const override { return sizeof(GlobalTimerTask); }
    std::string GetTypeName() const override { return "GlobalTimerTask"; }
    void Update() override { ++m_updates; }
    int GetTag() const override { return 0; }

    int Updates() const { return m_updates; }

private:
    int m_updates = 0;
};
