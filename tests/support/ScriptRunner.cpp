/*
 * Runs Lua code and brings every outcome back as a bool and a message. Run and RunFile only load a
 * chunk; Call executes it and stores the error. The ResultTexts and ResultCount helpers build on
 * that by wrapping an expression in a chunk that leaves its outcome in a global, which is then
 * read back. Script tasks take another path: the frame loop updates them, and CallHandler records
 * failures for StepFrames to report. Each helper leaves the Lua stack as it found it.
 */
#include "tests/support/ScriptRunner.h"

#include "core/FrameLoop.h"
#include "core/Globals.h"
#include "core/Int32Conversion.h"
#include "platform/win32/Shell.h"
#include "script/ScriptBinding.h"
#include "script/ScriptFunctionTables.h"

#include <stdexcept>

namespace
{

// Opens the standard libraries and registers the script functions; runs
// under lua_cpcall, so a memory error is reported instead of ending the
// process.
int OpenState(lua_State* L)
{
    const luaL_Reg libraries[] = {
        {"", luaopen_base},
        {LUA_TABLIBNAME, luaopen_table},
        {LUA_STRLIBNAME, luaopen_string},
        {LUA_MATHLIBNAME, luaopen_math},
        {LUA_IOLIBNAME, luaopen_io},
        {LUA_OSLIBNAME, luaopen_os},
    };
    for (const luaL_Reg& library : libraries)
    {
        // Library openers have to be called through Lua rather than as plain C functions; the name
        // is their one argument and their results are dropped.
        lua_pushcfunction(L, library.func);
        lua_pushstring(L, library.name);
        lua_call(L, 1, 0);
    }
    RegisterScriptFunctions(L);
    return 0;
}

std::string PopMessage(lua_State* L)
{
    // Null for an error value that is neither a string nor a number, such as a table. The text is
    // copied before the pop, since Lua may free the string afterwards.
    const char* message = lua_tostring(L, -1);
    std::string text = message != nullptr ? message : "(error without a message)";
    lua_pop(L, 1);
    return text;
}

} // namespace

ScriptRunner::ScriptRunner()
    : m_previousInputManager(g_InputManager), m_previousGlobalTimer(g_GlobalTimer)
{
    m_state = luaL_newstate();
    if (m_state == nullptr)
        throw std::runtime_error("cannot create a Lua state");
    // No destructor runs when a constructor throws, so the state is closed here by hand. The input
    // manager, timer and process starter are set only after this point and need no undoing.
    if (lua_cpcall(m_state, OpenState, nullptr) != 0)
    {
        const std::string message = PopMessage(m_state);
        lua_close(m_state);
        throw std::runtime_error("cannot open the Lua state: " + message);
    }
    g_InputManager = &m_inputManager;
    g_GlobalTimer = &m_globalTimer;
    // The callback captures this, so the destructor has to remove it before the runner goes away.
    SetProcessStarter(
        [this](const std::string& program, const std::vector<std::string>& arguments)
        {
            m_shellStarts.push_back({program, arguments});
            return true;
        });
}

// The member m_runtime puts the task list and dispatcher back after this body, so finalizers run
// by lua_close still find all the runner's objects in place.
ScriptRunner::~ScriptRunner()
{
    SetProcessStarter({});
    lua_close(m_state);
    g_InputManager = m_previousInputManager;
    g_GlobalTimer = m_previousGlobalTimer;
}

// Takes the status of a load: 0 means the chunk is on the stack and can be run, anything else
// means an error message is there instead. Both ways the stack ends up without it.
bool ScriptRunner::Call(int status)
{
    if (status == 0)
        status = lua_pcall(m_state, 0, 0, 0);
    m_error = status == 0 ? "" : PopMessage(m_state);
    return status == 0;
}

bool ScriptRunner::Run(const std::string& code)
{
    // The leading "=" makes Lua use the name as it stands, so messages begin like "script:1:".
    return Call(luaL_loadbuffer(m_state, code.data(), code.size(), "=script"));
}

bool ScriptRunner::RunFile(const std::string& path)
{
    return Call(luaL_loadfile(m_state, path.c_str()));
}

bool ScriptRunner::StepFrames(int count, float frameSeconds)
{
    // Only the flag is cleared: without a failure Error() keeps its earlier text, and with several
    // failures the last message wins.
    m_handlerFailed = false;
    for (int frame = 0; frame < count; ++frame)
        RunFrame(frameSeconds);
    return !m_handlerFailed;
}

CPScriptTask& ScriptRunner::AddScriptTask(const std::string& handler)
{
    // The handler name is captured by value because the task outlives this call.
    auto task = std::make_unique<CPScriptTask>([this, handler](CPScriptTask& self)
                                               { CallHandler(handler, self); });
    CPScriptTask& added = *task;
    m_scriptTasks.push_back(std::move(task));
    TaskList().AddTask(CPRefPtrT<CPTask>(&added));
    return added;
}

void ScriptRunner::CallHandler(const std::string& handler, CPScriptTask& task)
{
    // Looked up by name at each update, so a script may redefine the function between frames. An
    // undefined name pushes nil, and the call below then fails like any other error.
    PushGlobal(handler);
    script::PushObject(m_state, &task);
    const int status = lua_pcall(m_state, 1, 0, 0);
    if (status != 0)
    {
        m_error = PopMessage(m_state);
        m_handlerFailed = true;
    }
}

void ScriptRunner::PushGlobal(const std::string& name)
{
    lua_getglobal(m_state, name.c_str());
}

int ScriptRunner::GlobalType(const std::string& name)
{
    PushGlobal(name);
    const int type = lua_type(m_state, -1);
    lua_pop(m_state, 1);
    return type;
}

void ScriptRunner::SetGlobalObject(const std::string& name, const CPObject* object)
{
    script::PushObject(m_state, object);
    lua_setglobal(m_state, name.c_str());
}

template <> double ScriptRunner::Global<double>(const std::string& name)
{
    PushGlobal(name);
    // The type test comes first because lua_tonumber would also convert strings: "12" reads as 0
    // here, not 12.
    const double value = lua_type(m_state, -1) == LUA_TNUMBER ? lua_tonumber(m_state, -1) : 0.0;
    lua_pop(m_state, 1);
    return value;
}

template <> float ScriptRunner::Global<float>(const std::string& name)
{
    return static_cast<float>(Global<double>(name));
}

template <> int ScriptRunner::Global<int>(const std::string& name)
{
    return TruncateToInt32(Global<double>(name));
}

template <> bool ScriptRunner::Global<bool>(const std::string& name)
{
    PushGlobal(name);
    // Lua's own truth rule applies: nil and false give false, while the number 0 and an empty
    // string give true.
    const bool value = lua_toboolean(m_state, -1) != 0;
    lua_pop(m_state, 1);
    return value;
}

template <> std::string ScriptRunner::Global<std::string>(const std::string& name)
{
    PushGlobal(name);
    std::string value;
    if (lua_type(m_state, -1) == LUA_TSTRING)
    {
        std::size_t length = 0;
        // Taking the length as well keeps strings with embedded zero bytes whole.
        const char* chars = lua_tolstring(m_state, -1, &length);
        value.assign(chars, length);
    }
    lua_pop(m_state, 1);
    return value;
}

template <> void* ScriptRunner::Global<void*>(const std::string& name)
{
    PushGlobal(name);
    void* value = script::ReadObject(m_state, -1);
    lua_pop(m_state, 1);
    return value;
}

bool ScriptRunner::ResultTexts(const std::string& call, std::vector<std::string>& texts)
{
    texts.clear();
    // Turning every result into text leaves no holes in the table, so its length is exact: results
    // 1, nil, "a" become "1", "nil", "a". The chunk overwrites the global `results`.
    if (!Run("local function Texts(...)\n"
             "    local texts = {}\n"
             "    for i = 1, select('#', ...) do texts[i] = tostring((select(i, ...))) end\n"
             "    return texts\n"
             "end\n"
             "results = Texts(" +
             call + ")"))
        return false;
    texts = GlobalList("results");
    return true;
}

int ScriptRunner::ResultCount(const std::string& call)
{
    // select('#') counts nils too, so a call returning nil, nil gives 2 and one returning nothing
    // gives 0.
    if (!Run("count = select('#', " + call + ")"))
        return -1;
    return Global<int>("count");
}

std::vector<std::string> ScriptRunner::GlobalList(const std::string& name)
{
    std::vector<std::string> values;
    PushGlobal(name);
    if (lua_type(m_state, -1) == LUA_TTABLE)
    {
        const int count = static_cast<int>(lua_objlen(m_state, -1));
        for (int i = 1; i <= count; ++i)
        {
            lua_rawgeti(m_state, -1, i);
            // Works on the pushed copy, so a number is converted without changing the table.
            // Values such as booleans or nested tables give null and are listed as "".
            const char* text = lua_tostring(m_state, -1);
            values.emplace_back(text != nullptr ? text : "");
            lua_pop(m_state, 1);
        }
    }
    lua_pop(m_state, 1);
    return values;
}
