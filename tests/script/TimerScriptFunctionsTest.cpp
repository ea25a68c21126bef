/*
 * Checks the script functions that read the clock and that start and stop the global timer. Each
 * test runs Lua code in a ScriptRunner, steps frames by hand, and then compares script globals
 * with the runner's own timer and task list. Starting puts the timer in the list, stepping frames
 * updates it, and stopping marks it finished and zeroes the frame time.
 */
#include "core/Globals.h"
#include "core/PTaskList.h"
#include "tests/support/ScriptRunner.h"

#include <gtest/gtest.h>

namespace
{

class TimerScriptFunctionsTest : public testing::Test
{
protected:
    void Run(const std::string& code) { ASSERT_TRUE(runner.Run(code)) << runner.Error(); }
    bool TimerListed() { return runner.TaskList().Contains(&runner.GlobalTimer()); }

    ScriptRunner runner;
};

} // namespace

TEST_F(TimerScriptFunctionsTest, ClockValuesFollowTheFrames)
{
    runner.StepFrames(3);
    Run("dt = GetDeltaTime(); total = GetFullTime()");
    EXPECT_EQ(runner.Global<double>("dt"), static_cast<double>(ScriptRunner::kFrameTime));
    // The total is compared with a small tolerance because adding up frame times may round.
    EXPECT_DOUBLE_EQ(runner.Global<double>("total"), 3.0 * ScriptRunner::kFrameTime);
}

TEST_F(TimerScriptFunctionsTest, ClearTimersSetOnlyTheFrameTimeToZero)
{
    for (const char* clear : {"ClearTimer()", "ClearGlobalTimer()"})
    {
        // A frame is stepped in each round, so the frame time is set again before the second
        // function clears it.
        runner.StepFrames(1);
        const double total = g_TotalTime;
        Run(std::string(clear) + "; dt = GetDeltaTime(); total = GetFullTime()");
        EXPECT_EQ(runner.Global<double>("dt"), 0.0) << clear;
        EXPECT_EQ(runner.Global<double>("total"), total) << clear;
    }
}

TEST_F(TimerScriptFunctionsTest, StartedTimerRunsEachFrameAndIsListedOnce)
{
    Run("StartGlobalTimer(); StartGlobalTimer()");
    EXPECT_EQ(runner.TaskList().size(), 1u);
    EXPECT_TRUE(TimerListed());
    runner.StepFrames(5);
    // Five updates for five frames: a second entry in the list would have raised the count.
    EXPECT_EQ(runner.GlobalTimer().Updates(), 5);
}

TEST_F(TimerScriptFunctionsTest, StoppedTimerLeavesTheListAndClearsTheFrameTime)
{
    Run("StartGlobalTimer()");
    runner.StepFrames(2);
    Run("StopGlobalTimer(); dt = GetDeltaTime()");
    EXPECT_EQ(runner.Global<double>("dt"), 0.0);
    EXPECT_TRUE(runner.GlobalTimer().IsFinished());
    // The finished flag is checked right after the stop, the list only after more frames. The
    // count stays at 2, so no update ran after the stop.
    runner.StepFrames(3);
    EXPECT_FALSE(TimerListed());
    EXPECT_EQ(runner.GlobalTimer().Updates(), 2);
}

TEST_F(TimerScriptFunctionsTest, TimerStartsAgainAfterStopping)
{
    Run("StartGlobalTimer(); StopGlobalTimer(); StartGlobalTimer()");
    EXPECT_EQ(runner.TaskList().size(), 1u);
    runner.StepFrames(2);
    EXPECT_EQ(runner.GlobalTimer().Updates(), 2);
}

TEST_F(TimerScriptFunctionsTest, WithoutATimerOnlyTheFrameTimeChanges)
{
    // The runner still owns its timer; only the global the script functions use is cleared.
    g_GlobalTimer = nullptr;
    runner.StepFrames(1);
    Run("StartGlobalTimer(); StopGlobalTimer(); dt = GetDeltaTime()");
    EXPECT_TRUE(runner.TaskList().empty());
    EXPECT_EQ(runner.Global<double>("dt"), 0.0);
}

TEST_F(TimerScriptFunctionsTest, WithoutATaskListStartDoesNothing)
{
    g_TaskList = nullptr;
    Run("StartGlobalTimer()");
    EXPECT_FALSE(runner.GlobalTimer().IsActive());
}
