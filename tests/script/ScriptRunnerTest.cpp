/*
 * Exercises the harness that other script tests build on: it runs Lua source or files, reads
 * globals back with a C++ type, and advances frames so that script tasks are called. A runner also
 * installs the shared engine objects in globals for as long as it lives, so the tests treat its
 * scope as part of the behaviour. Failures are reported through a false return and an error text
 * that the next successful run clears.
 */
#include "tests/support/ScriptRunner.h"

#include "core/Globals.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

TEST(ScriptRunnerTest, RunsCodeAndReadsGlobals)
{
    ScriptRunner runner;
    ASSERT_TRUE(runner.Run("n = 2.5; i = 7; b = true; s = 'text'; t = {'x', 'y'}"))
        << runner.Error();
    EXPECT_EQ(runner.Error(), "");
    EXPECT_EQ(runner.Global<double>("n"), 2.5);
    EXPECT_EQ(runner.Global<int>("i"), 7);
    EXPECT_TRUE(runner.Global<bool>("b"));
    EXPECT_EQ(runner.Global<std::string>("s"), "text");
    EXPECT_EQ(runner.GlobalList("t"), (std::vector<std::string>{"x", "y"}));
    // A global that was never set reads as nil by type and raises no error.
    EXPECT_EQ(runner.GlobalType("missing"), LUA_TNIL);
    // The typed read does not convert: n holds the number 2.5, so asking for a string gives the
    // empty string and not "2.5".
    EXPECT_EQ(runner.Global<std::string>("n"), "");
}

TEST(ScriptRunnerTest, ReportsCompileAndRuntimeErrors)
{
    ScriptRunner runner;
    EXPECT_FALSE(runner.Run("x = = 1"));
    // The message carries the chunk name and line, so a syntax error in the first line of inline
    // code contains "script:1:".
    EXPECT_NE(runner.Error().find("script:1:"), std::string::npos) << runner.Error();
    EXPECT_FALSE(runner.Run("error('stop here')"));
    EXPECT_NE(runner.Error().find("stop here"), std::string::npos) << runner.Error();
    EXPECT_TRUE(runner.Run("y = 1"));
    EXPECT_EQ(runner.Error(), "");
}

TEST(ScriptRunnerTest, RunsFiles)
{
    TempFolder folder;
    folder.WriteFile("game.lua", "loaded = 'yes'\n");
    ScriptRunner runner;
    ASSERT_TRUE(runner.RunFile("game.lua")) << runner.Error();
    EXPECT_EQ(runner.Global<std::string>("loaded"), "yes");
    EXPECT_FALSE(runner.RunFile("missing.lua"));
    EXPECT_NE(runner.Error(), "");
}

TEST(ScriptRunnerTest, OpensTheStandardLibrariesWithFiveZeroCompatibility)
{
    ScriptRunner runner;
    // Mixes current calls with Lua 5.0 names: table.getn, math.mod and string.gfind must exist,
    // while require and debug must be absent.
    ASSERT_TRUE(runner.Run(R"(
        local t = {}
        table.insert(t, string.format('%d', math.floor(2.5)))
        n = table.getn(t)
        m = math.mod(7, 3)
        words = ''
        for w in string.gfind('a b', '%a') do words = words .. w end
        co = coroutine ~= nil and io.write ~= nil and os.time ~= nil
        absent = require == nil and debug == nil
    )")) << runner.Error();
    EXPECT_EQ(runner.Global<int>("n"), 1);
    EXPECT_EQ(runner.Global<int>("m"), 1);
    EXPECT_EQ(runner.Global<std::string>("words"), "ab");
    EXPECT_TRUE(runner.Global<bool>("co"));
    EXPECT_TRUE(runner.Global<bool>("absent"));
}

TEST(ScriptRunnerTest, CreatesTheSharedObjectsAndPutsThemBack)
{
    // The input manager may already be set before the runner exists, so its old value is kept for
    // comparison; the timer and task list must be null afterwards.
    CPInputManager* const before = g_InputManager;
    {
        ScriptRunner runner;
        EXPECT_EQ(g_InputManager, &runner.InputManager());
        EXPECT_EQ(g_GlobalTimer, &runner.GlobalTimer());
        EXPECT_EQ(g_TaskList, &runner.TaskList());
        EXPECT_EQ(g_CommandDispatcher, &runner.Dispatcher());
    }
    EXPECT_EQ(g_InputManager, before);
    EXPECT_EQ(g_GlobalTimer, nullptr);
    EXPECT_EQ(g_TaskList, nullptr);
}

TEST(ScriptRunnerTest, StepsFramesWithAFixedFrameTime)
{
    ScriptRunner runner;
    runner.StepFrames(3);
    EXPECT_EQ(g_FrameTime, ScriptRunner::kFrameTime);
    // Total time starts at zero for a new runner, so three default steps add up to exactly three
    // frame times.
    EXPECT_DOUBLE_EQ(g_TotalTime, 3.0 * ScriptRunner::kFrameTime);
    runner.StepFrames(1, 0.5f);
    EXPECT_EQ(g_FrameTime, 0.5f);
}

TEST(ScriptRunnerTest, ScriptTasksCallTheirHandlerEachFrameWithTheTask)
{
    ScriptRunner runner;
    ASSERT_TRUE(runner.Run("calls = 0; function OnFrame(task) calls = calls + 1; last = task end"));
    CPScriptTask& task = runner.AddScriptTask("OnFrame");
    EXPECT_TRUE(runner.StepFrames(4));
    EXPECT_EQ(runner.Global<int>("calls"), 4);
    // The handler receives the task as a bare pointer to its CPObject base. The cast matters
    // because a base address may differ from that of the derived object.
    EXPECT_EQ(runner.Global<void*>("last"), static_cast<CPObject*>(&task));
}

TEST(ScriptRunnerTest, HandlerErrorsAreReported)
{
    ScriptRunner runner;
    ASSERT_TRUE(runner.Run("function OnFrame() error('bad frame') end"));
    runner.AddScriptTask("OnFrame");
    EXPECT_FALSE(runner.StepFrames(2));
    EXPECT_NE(runner.Error().find("bad frame"), std::string::npos) << runner.Error();
    // An error in the first frame does not cut the run short: both frames still count towards the
    // total time.
    EXPECT_DOUBLE_EQ(g_TotalTime, 2.0 * ScriptRunner::kFrameTime);
}

TEST(ScriptRunnerTest, ShellRequestsAreRecordedNotStarted)
{
    ScriptRunner runner;
    ASSERT_TRUE(runner.Run("GoURLlink('https://example.org/')")) << runner.Error();
    // This must be an ASSERT, since the next lines index the first entry.
    ASSERT_EQ(runner.ShellStarts().size(), 1u);
    EXPECT_EQ(runner.ShellStarts()[0].program, "xdg-open");
    EXPECT_EQ(runner.ShellStarts()[0].arguments, std::vector<std::string>{"https://example.org/"});
}
