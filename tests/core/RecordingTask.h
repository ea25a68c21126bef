#pragma once
// A test task that writes its name to a shared log on every update and may run
// an extra action there.

#include "core/PTask.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class RecordingTask : public CPTask
{
public:
    RecordingTask(std::string name, std::vector<std::string>* log, int key = DefaultKey)
        : m_name(std::move(name)), m_log(log)
    {
        SetKey(key);
    }

    unsigned int GetInstanceSize() const override { return sizeof(RecordingTask); }
    std::string GetTypeName() const override { return "RecordingTask"; }
    int GetTag() const override { return 7; }
    void Update() override
    {
        if (m_log != nullptr)
            m_log->push_back(m_name);
        if (onUpdate)
            onUpdate();
    }

    const std::string& Name() const { return m_name; }

    // Runs after the task has logged its update.
    std::function<void()> onUpdate;

private:
    std::string m_name;
    std::vector<std::string>* m_log;
};
