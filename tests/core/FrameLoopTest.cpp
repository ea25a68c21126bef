/*
 * Checks what one RunFrame call does and in which order: it moves the global time and counters on,
 * runs the listed tasks, drops the finished ones and empties the delete queue. Most tests hang a
 * hook on a RecordingTask that changes the task list or the queue in the middle of a frame, then
 * compare the shared log with the expected run order. The number given to a task sets its place,
 * lower ones first. The runtime is declared before the tasks, so tasks on the stack are destroyed
 * while it still exists.
 */
#include "core/FrameLoop.h"
#include "core/Globals.h"
#include "tests/core/RecordingTask.h"
#include "tests/support/ScopedRuntime.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

using Log = std::vector<std::string>;

TEST(FrameLoop, AdvancesTimesAndCounters)
{
    ScopedRuntime runtime;
    // Any value other than 0 will do; it makes the reset by RunFrame visible.
    g_ShortParticleCount = 17;
    RunFrame(0.25f);
    EXPECT_EQ(g_FrameTime, 0.25f);
    EXPECT_DOUBLE_EQ(g_TotalTime, 0.25);
    EXPECT_EQ(g_FrameCounter, 1);
    EXPECT_EQ(g_ShortParticleCount, 0);
    RunFrame(0.5f);
    EXPECT_EQ(g_FrameTime, 0.5f);
    EXPECT_DOUBLE_EQ(g_TotalTime, 0.75);
    EXPECT_EQ(g_FrameCounter, 2);
}

TEST(FrameLoop, FrameCounterWrapsAround)
{
    ScopedRuntime runtime;
    // One more frame has to wrap to INT_MIN. A frame time of 0 still counts as a frame.
    g_FrameCounter = INT_MAX;
    RunFrame(0.0f);
    EXPECT_EQ(g_FrameCounter, INT_MIN);
}

TEST(FrameLoop, TasksSeeTheNewFrameTimeAndCounters)
{
    ScopedRuntime runtime;
    float seenTime = -1.0f;
    int seenCounter = -1;
    int seenParticles = -1;
    RecordingTask task("t", nullptr);
    task.onUpdate = [&]
    {
        seenTime = g_FrameTime;
        seenCounter = g_FrameCounter;
        seenParticles = g_ShortParticleCount;
        // Left over for the second frame, which must see 0 again. That shows the reset happens
        // before the tasks run, not after them.
        g_ShortParticleCount = 40;
    };
    runtime.TaskList().AddTask(&task);
    RunFrame(0.125f);
    RunFrame(0.125f);
    EXPECT_EQ(seenTime, 0.125f);
    // The second frame already reads 2, so the counter goes up before the tasks run.
    EXPECT_EQ(seenCounter, 2);
    EXPECT_EQ(seenParticles, 0);
}

TEST(FrameLoop, RunsTasksAndTakesOutFinishedOnes)
{
    ScopedRuntime runtime;
    Log log;
    RecordingTask once("once", &log, 1), always("always", &log, 2);
    once.onUpdate = [&] { once.Finish(); };
    runtime.TaskList().AddTask(&once);
    runtime.TaskList().AddTask(&always);

    RunFrame(0.1f);
    // The task that finished itself in its own update is gone by the end of the same frame.
    EXPECT_EQ(runtime.TaskList().size(), 1u);
    RunFrame(0.1f);
    EXPECT_EQ(log, (Log{"once", "always", "always"}));
    EXPECT_TRUE(runtime.TaskList().AddTask(&once));
}

TEST(FrameLoop, KilledTasksLeaveInactiveAndCanBeAddedAgain)
{
    ScopedRuntime runtime;
    Log log;
    RecordingTask killer("killer", &log, 1), victim("victim", &log, 2);
    // The killer runs first and clears the list while the frame is still going through it, so the
    // victim's turn must be skipped.
    killer.onUpdate = [&] { runtime.TaskList().KillAll(); };
    runtime.TaskList().AddTask(&killer);
    runtime.TaskList().AddTask(&victim);

    RunFrame(0.1f);
    EXPECT_EQ(log, (Log{"killer"}));
    EXPECT_TRUE(runtime.TaskList().empty());
    EXPECT_FALSE(victim.IsActive());

    // Without this the killer would clear the list again and the victim would not run.
    killer.onUpdate = nullptr;
    // Added in the reverse of the run order: the log below still has the killer first, because 1
    // sorts before 2.
    EXPECT_TRUE(runtime.TaskList().AddTask(&victim));
    EXPECT_TRUE(runtime.TaskList().AddTask(&killer));
    RunFrame(0.1f);
    EXPECT_EQ(log, (Log{"killer", "killer", "victim"}));
}

TEST(FrameLoop, TasksAddedDuringAFrameFirstRunInTheNext)
{
    ScopedRuntime runtime;
    Log log;
    RecordingTask adder("adder", &log, 200);
    // One sorts before the running task and one after it. The late one is the harder case, since
    // its place in the order has not been reached when it is added.
    RecordingTask early("early", &log, 100), late("late", &log, 300);
    adder.onUpdate = [&]
    {
        runtime.TaskList().AddTask(&early);
        runtime.TaskList().AddTask(&late);
    };
    runtime.TaskList().AddTask(&adder);

    RunFrame(0.1f);
    EXPECT_EQ(log, (Log{"adder"}));
    EXPECT_EQ(runtime.TaskList().size(), 3u);
    log.clear();
    RunFrame(0.1f);
    // The hook adds both tasks again in this frame, although they are already listed. They must
    // still run once.
    EXPECT_EQ(log, (Log{"early", "adder", "late"}));
}

TEST(FrameLoop, TaskFinishedAndReaddedDuringAFrameIsListedOnce)
{
    ScopedRuntime runtime;
    Log log;
    RecordingTask restarter("restarter", &log, 100), target("target", &log, 200);
    restarter.onUpdate = [&]
    {
        // The target is finished and added back before its turn. It counts as newly added, so it
        // waits for the next frame, and the size of 2 shows that no second entry was made.
        target.Finish();
        runtime.TaskList().AddTask(&target);
    };
    runtime.TaskList().AddTask(&restarter);
    runtime.TaskList().AddTask(&target);

    RunFrame(0.1f);
    EXPECT_EQ(log, (Log{"restarter"}));
    EXPECT_EQ(runtime.TaskList().size(), 2u);
    log.clear();
    restarter.onUpdate = nullptr;
    RunFrame(0.1f);
    EXPECT_EQ(log, (Log{"restarter", "target"}));
}

TEST(FrameLoop, TaskFinishedByAnEarlierOneDoesNotRun)
{
    ScopedRuntime runtime;
    Log log;
    RecordingTask first("first", &log, 1), second("second", &log, 2), third("third", &log, 3);
    // Two directions are covered: the second task is finished before its turn and must not run,
    // while the first is finished after it has run. Only the third remains.
    first.onUpdate = [&] { second.Finish(); };
    third.onUpdate = [&] { first.Finish(); };
    for (RecordingTask* task : {&first, &second, &third})
        runtime.TaskList().AddTask(task);

    RunFrame(0.1f);
    EXPECT_EQ(log, (Log{"first", "third"}));
    EXPECT_EQ(runtime.TaskList().size(), 1u);
    EXPECT_TRUE(runtime.TaskList().Contains(&third));
}

TEST(FrameLoop, TaskDeletedDuringAFrameLeavesTheList)
{
    ScopedRuntime runtime;
    Log log;
    // On the heap, because DeleteQueuedObjects deletes it.
    auto* doomed = new RecordingTask("doomed", &log, 2);
    RecordingTask deleter("deleter", &log, 1), after("after", &log, 3);
    deleter.onUpdate = [&]
    {
        // Deletes a task that is still due in this frame. The loop must not touch it afterwards
        // and must still reach the task behind it.
        g_DeleteQueue().push_back(doomed);
        DeleteQueuedObjects();
    };
    runtime.TaskList().AddTask(&deleter);
    runtime.TaskList().AddTask(doomed);
    runtime.TaskList().AddTask(&after);

    RunFrame(0.1f);
    EXPECT_EQ(log, (Log{"deleter", "after"}));
    EXPECT_EQ(runtime.TaskList().size(), 2u);
}

TEST(FrameLoop, TaskRestartingItselfRunsOncePerFrame)
{
    ScopedRuntime runtime;
    Log log;
    RecordingTask restarter("restarter", &log, 1), after("after", &log, 2);
    restarter.onUpdate = [&]
    {
        restarter.Finish();
        // Adding itself back must not give the task a second turn in the same frame, nor lose it
        // for the next one.
        runtime.TaskList().AddTask(&restarter);
    };
    runtime.TaskList().AddTask(&restarter);
    runtime.TaskList().AddTask(&after);

    RunFrame(0.1f);
    RunFrame(0.1f);
    EXPECT_EQ(log, (Log{"restarter", "after", "restarter", "after"}));
    EXPECT_EQ(runtime.TaskList().size(), 2u);
}

TEST(FrameLoop, TaskDeletingItselfDuringItsUpdate)
{
    ScopedRuntime runtime;
    Log log;
    auto* doomed = new RecordingTask("doomed", &log, 1);
    RecordingTask after("after", &log, 2);
    doomed->onUpdate = [doomed]
    {
        // The task is destroyed inside its own hook, so neither the hook nor the frame loop may
        // use it after this call.
        g_DeleteQueue().push_back(doomed);
        DeleteQueuedObjects();
    };
    runtime.TaskList().AddTask(doomed);
    runtime.TaskList().AddTask(&after);

    RunFrame(0.1f);
    EXPECT_EQ(log, (Log{"doomed", "after"}));
    EXPECT_EQ(runtime.TaskList().GetTasks(), std::vector<CPTask*>{&after});
}

TEST(FrameLoop, EmptiesTheDeleteQueueAfterTheTasks)
{
    ScopedRuntime runtime;
    Log log;
    auto* queued = new RecordingTask("queued", &log);
    runtime.TaskList().AddTask(queued);
    // Queued before the frame starts, yet the log shows that it still runs once: the queue is
    // emptied after the tasks.
    g_DeleteQueue().push_back(queued);

    RunFrame(0.1f);
    EXPECT_EQ(log, (Log{"queued"}));
    EXPECT_TRUE(g_DeleteQueue().empty());
    EXPECT_FALSE(IsLiveObject(queued));
    EXPECT_TRUE(runtime.TaskList().empty());
}

TEST(FrameLoop, RunsWithoutATaskList)
{
    ScopedRuntime runtime;
    // Takes away the list that the runtime provided. The frame must still count and still empty
    // the delete queue.
    g_TaskList = nullptr;
    g_DeleteQueue().push_back(new RecordingTask("queued", nullptr));
    RunFrame(0.5f);
    EXPECT_EQ(g_FrameCounter, 1);
    EXPECT_TRUE(g_DeleteQueue().empty());
}
