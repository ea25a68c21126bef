#pragma once
// A script host for tests. It creates the shared objects a game host would
// (task list, command dispatcher, input manager, the scripts' global timer),
// opens a Lua state with the libraries base, table, string, math, io and os,
// registers the script function tables, runs code in protected mode and steps
// frames with a fixed frame time through the frame loop. Programs that scripts
// ask the shell to open are recorded, never started.
//
//   ScriptRunner runner;
//   ASSERT_TRUE(runner.Run("x = GetDeltaTime()")) << runner.Error();
//   EXPECT_EQ(runner.Global<double>("x"), 0.0);
//
// Everything it set is put back when it ends. The current folder is left
// alone: tests that read or write files pair it with a TempFolder.

#include "core/PInputManager.h"
#include "core/PScriptTask.h"
#include "tests/support/GlobalTimerTask.h"
#include "tests/support/ScopedRuntime.h"

#include <lua.hpp>
#include <memory>
#include <string>
#include <vector>

class CPObject;

struct ShellStart
{
    std::string program;
    std::vector<std::string> arguments;
};

class ScriptRunner
{
public:
    static constexpr float kFrameTime = 1.0f / 60.0f;

    ScriptRunner();
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // Runs a chunk of Lua code or a Lua file; false with Error() set when it
    // does not compile or raises an error.
    bool Run(const std::string& code);
    bool RunFile(const std::string& path);
    // The message of the last failure ("" after a success).
    const std::string& Error() const { return m_error; }

    // Runs `count` frames of `frameSeconds` each; false when a script task's
    // handler failed (Error() tells how), though every frame still runs.
    bool StepFrames(int count, float frameSeconds = kFrameTime);

    // Adds a script task to the task list whose update calls the global Lua
    // function `handler` with the task (a light userdata). The runner owns it.
    CPScriptTask& AddScriptTask(const std::string& handler);

    // A global variable read as T: double, float, int, bool, std::string or
    // void* (light userdata). Values of another type read as 0, false, "" or
    // null.
    template <class T> T Global(const std::string& name);
    // Runs `call` (an expression) and sets `texts` to its results, each
    // turned into a string by tostring; false with Error() set when it fails.
    bool ResultTexts(const std::string& call, std::vector<std::string>& texts);
    // How many results `call` returns; -1 with Error() set when it fails.
    int ResultCount(const std::string& call);
    // The values 1..n of a global table, as strings.
    std::vector<std::string> GlobalList(const std::string& name);
    // The Lua type (LUA_TNIL, LUA_TNUMBER, ...) of a global.
    int GlobalType(const std::string& name);
    // Sets a global to the object as a light userdata, handed out as the
    // script functions hand out objects.
    void SetGlobalObject(const std::string& name, const CPObject* object);

    lua_State* State() { return m_state; }
    CPTaskList& TaskList() { return m_runtime.TaskList(); }
    CPCommandDispatcher& Dispatcher() { return m_runtime.Dispatcher(); }
    CPInputManager& InputManager() { return m_inputManager; }
    GlobalTimerTask& GlobalTimer() { return m_globalTimer; }
    // What scripts asked the shell to start, in order.
    const std::vector<ShellStart>& ShellStarts() const { return m_shellStarts; }

private:
    bool Call(int status);
    void PushGlobal(const std::string& name);
    void CallHandler(const std::string& handler, CPScriptTask& task);

    ScopedRuntime m_runtime;
    CPInputManager m_inputManager;
    GlobalTimerTask m_globalTimer;
    CPInputManager* m_previousInputManager;
    CPTask* m_previousGlobalTimer;
    std::vector<ShellStart> m_shellStarts;
    std::vector<std::unique_ptr<CPScriptTask>> m_scriptTasks;
    lua_State* m_state = nullptr;
    std::string m_error;
    bool m_handlerFailed = false;
};

template <> double ScriptRunner::Global<double>(const std::string& name);
template <> float ScriptRunner::Global<float>(const std::string& name);
template <> int ScriptRunner::Global<int>(const std::string& name);
template <> bool ScriptRunner::Global<bool>(const std::string& name);
template <> std::string ScriptRunner::Global<std::string>(const std::string& name);
template <> void* ScriptRunner::Global<void*>(const std::string& name);
