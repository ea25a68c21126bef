/*
 * Sets up the engine globals, a Lua state and a list of addresses for one input, and undoes it all
 * in the destructor. The globals point at members of the host, so two hosts must not be alive at
 * once. The input manager outlives the hosts: scripts change a shared copy, which is overwritten
 * from an untouched one when a host ends.
 */
#include "fuzz/script/ScriptFuzzHost.h"

#include "core/Globals.h"
#include "core/PLog.h"
#include "fuzz/script/FuzzGameFolder.h"
#include "level/PLevel.h"
#include "platform/win32/Shell.h"
#include "script/ScriptFunctionTables.h"
#include "script/ScriptObjectOwner.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

namespace
{

// Runs under lua_cpcall, so a memory error is reported instead of ending the process.
int OpenState(lua_State* L)
{
    RegisterScriptFunctions(L);
    return 0;
}

lua_State* NewScriptState()
{
    lua_State* L = luaL_newstate();
    if (L == nullptr || lua_cpcall(L, OpenState, nullptr) != 0)
    {
        std::fprintf(stderr, "fuzz_script: cannot open the Lua state\n");
        std::abort();
    }
    return L;
}

// The address an object had before it was destroyed.
template <class T, class... Arguments> const void* StaleAddress(Arguments&&... arguments)
{
    // The object dies on return, so the address may be compared but not read, and a later
    // allocation may reuse it.
    const auto object = std::make_unique<T>(std::forward<Arguments>(arguments)...);
    const CPObject* const address = object.get();
    return address;
}

void ResetTimes()
{
    g_FrameTime = 0.0f;
    g_TotalTime = 0.0;
    g_FrameCounter = 0;
    g_ShortParticleCount = 0;
}

// The input manager with the actions file loaded, read once.
const CPInputManager& LoadedInputManager()
{
    // The file name is relative, so the first host must be built inside the game folder; later
    // changes to the file have no effect here.
    static const CPInputManager manager = []
    {
        CPInputManager loaded;
        loaded.LoadActions(FuzzGameFolder::kActionsFile);
        return loaded;
    }();
    return manager;
}

// The input manager of every host; each host gives it the loaded bindings
// back when it ends.
CPInputManager& SharedInputManager()
{
    static CPInputManager manager = LoadedInputManager();
    return manager;
}

bool StartNothing(const std::string&, const std::vector<std::string>&)
{
    // Reports success, so the caller carries on as if the program had started.
    return true;
}

} // namespace

ScriptFuzzHost::ScriptFuzzHost() : m_inputManager(SharedInputManager())
{
    ResetTimes();
    g_TaskList = &m_taskList;
    g_CommandDispatcher = &m_dispatcher;
    g_InputManager = &m_inputManager;
    g_GlobalTimer = &m_globalTimer;
    g_SceneLoader = &m_sceneLoader;
    g_GameState = &m_gameState;
    SetProcessStarter(StartNothing);
    m_dispatcher.RegisterName("Script", &m_scriptTask);
    m_taskList.AddTask(CPRefPtrT<CPTask>(&m_scriptTask));
    m_parent.AddChild(&m_child);
    m_state = NewScriptState();
    // Comes last because the list includes m_state, which is null until the state is open.
    CollectAddresses();
}

ScriptFuzzHost::~ScriptFuzzHost()
{
    // Closing the state can run finalizers, so it happens while the globals still point at live
    // objects.
    lua_close(m_state);
    delete g_CurrentLevel;
    g_ScriptObjectOwner().EndAll();
    DeleteQueuedObjects();
    SetProcessStarter({});
    g_GameState = nullptr;
    g_SceneLoader = nullptr;
    g_TaskList = nullptr;
    g_CommandDispatcher = nullptr;
    g_InputManager = nullptr;
    g_GlobalTimer = nullptr;
    ResetTimes();
    // The member is a reference, so this copies the loaded bindings into the shared manager.
    m_inputManager = LoadedInputManager();
    GetLog().ClearReports();
}

void ScriptFuzzHost::CollectAddresses()
{
    const auto* parent = static_cast<const CPObject*>(&m_parent);
    // Null stays first, so a spent input, which picks index 0, names no object. Engine objects are
    // converted to CPObject before the type is lost, as ScriptValueOf expects.
    m_addresses = {
        nullptr,
        static_cast<const CPObject*>(&m_globalTimer),
        static_cast<const CPObject*>(&m_scriptTask),
        parent,
        static_cast<const CPObject*>(&m_child),
        StaleAddress<CPGameObject>("stale"),
        StaleAddress<CPScriptTask>(),
        StaleAddress<FuzzTimerTask>(),
        reinterpret_cast<const char*>(parent) + sizeof(void*),
        &m_inputManager,
        &m_taskList,
        &m_dispatcher,
        &m_addresses,
        m_state,
    };
}
