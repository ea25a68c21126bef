/*
 * Sets the shared frame values first, so the tasks see those of the current frame, and empties the
 * delete queue only after the tasks have run.
 */
#include "core/FrameLoop.h"

#include "core/Globals.h"
#include "core/PObject.h"
#include "core/PTaskList.h"

void RunFrame(float frameSeconds)
{
    g_FrameTime = frameSeconds;
    g_TotalTime += frameSeconds;
    // Wraps around instead of overflowing.
    g_FrameCounter = static_cast<int>(static_cast<unsigned int>(g_FrameCounter) + 1u);
    g_ShortParticleCount = 0;
    if (g_TaskList != nullptr)
    {
        g_TaskList->UpdateAll();
        g_TaskList->RemoveFinished();
    }
    DeleteQueuedObjects();
}
