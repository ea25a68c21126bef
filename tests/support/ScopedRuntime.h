#pragma once
// Plays the host's part for the engine's repeating work: creates a task list
// and a command dispatcher, sets g_TaskList and g_CommandDispatcher, and starts
// the frame time, total time and frame counters at 0. Everything is put back
// when the object ends.

#include "core/Globals.h"
#include "core/PCommandDispatcher.h"
#include "core/PTaskList.h"

class ScopedRuntime
{
public:
    ScopedRuntime() : m_previousTaskList(g_TaskList), m_previousDispatcher(g_CommandDispatcher)
    {
        g_TaskList = &m_taskList;
        g_CommandDispatcher = &m_dispatcher;
        ResetTimes();
    }
    ~ScopedRuntime()
    {
        g_TaskList = m_previousTaskList;
        g_CommandDispatcher = m_previousDispatcher;
        ResetTimes();
    }
    ScopedRuntime(const ScopedRuntime&) = delete;
    ScopedRuntime& operator=(const ScopedRuntime&) = delete;

    CPTaskList& TaskList() { return m_taskList; }
    CPCommandDispatcher& Dispatcher() { return m_dispatcher; }

private:
    static void ResetTimes()
    {
        g_FrameTime = 0.0f;
        g_TotalTime = 0.0;
        g_FrameCounter = 0;
        g_ShortParticleCount = 0;
    }

    CPTaskList* m_previousTaskList;
    CPCommandDispatcher* m_previousDispatcher;
    CPTaskList m_taskList;
    CPCommandDispatcher m_dispatcher;
};
