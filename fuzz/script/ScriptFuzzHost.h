#pragma once
// The shared objects a game host creates for the script function set, made
// afresh for each fuzz input so that inputs do not depend on each other: the
// task list, the command dispatcher, the scripts' global timer task, a script
// task and two game objects, an empty game state, a scene loader (the game
// folder holds no scene, so its loads fall back and fail), and a Lua state
// with the function set registered as the engine registers it. The objects
// that scripts made (copies and loads) and the level they made end with the
// host. The input manager, whose key tables cost more to build than all the
// rest, is one for the process: it holds the bindings of the game folder's
// actions file at the start of every input. Programs that scripts ask the
// shell to open are never started.
//
// Everything it set is put back when it ends, and the log's reports are
// dropped: libFuzzer looks for leaks in an input that allocates more than it
// frees, so an input leaves nothing allocated behind.
//
// It also keeps the addresses that scripts may hand back as objects: live
// objects of each kind, objects created and destroyed again, and addresses of
// real things that are not engine objects.

#include "Render/PSceneLoader.h"
#include "career/PGameState.h"
#include "core/PCommandDispatcher.h"
#include "core/PGameObject.h"
#include "core/PInputManager.h"
#include "core/PScriptTask.h"
#include "core/PTaskList.h"

#include <lua.hpp>
#include <string>
#include <vector>

// The scripts' global timer task; it does nothing when it runs.
class FuzzTimerTask : public CPTask
{
public:
    unsigned int GetInstanceSize() const override { return sizeof(FuzzTimerTask); }
    std::string GetTypeName() const override { return "FuzzTimerTask"; }
    void Update() override {}
    int GetTag() const override { return 0; }
};

class ScriptFuzzHost
{
public:
    // Builds the objects; the game folder must be the current folder.
    ScriptFuzzHost();
    ~ScriptFuzzHost();
    ScriptFuzzHost(const ScriptFuzzHost&) = delete;
    ScriptFuzzHost& operator=(const ScriptFuzzHost&) = delete;

    lua_State* State() const { return m_state; }
    // Null first, then live objects, stale objects and addresses that name no object.
    const std::vector<const void*>& Addresses() const { return m_addresses; }

private:
    void CollectAddresses();

    CPTaskList m_taskList;
    CPCommandDispatcher m_dispatcher;
    CPInputManager& m_inputManager;
    FuzzTimerTask m_globalTimer;
    CPScriptTask m_scriptTask;
    CPGameObject m_parent{"parent"};
    CPGameObject m_child{"child"};
    CPSceneLoader m_sceneLoader;
    CPGameState m_gameState;
    std::vector<const void*> m_addresses;
    lua_State* m_state = nullptr;
};
