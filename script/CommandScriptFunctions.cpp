/*
 * Carries commands both ways between Lua and the engine. Outgoing calls hand the script's strings
 * to the dispatcher, addressed by name, category or object. Incoming commands wait on a script
 * task: SetNextCommand must make one current before its name and parameters can be read.
 */
#include "script/CommandScriptFunctions.h"

#include "core/Globals.h"
#include "core/PCommandDispatcher.h"
#include "core/PGameObject.h"
#include "core/PScriptTask.h"
#include "core/PTaskList.h"
#include "script/ScriptBinding.h"

#include <cstdint>
#include <string>
#include <vector>

namespace script
{

namespace
{

using Send = void (CPCommandDispatcher::*)(const std::string&, const std::string&,
                                           const std::string&);

// Reads the three checked strings and sends them through the dispatcher.
int SendThrough(lua_State* L, Send send)
{
    const std::string receiver(ReadCheckedString(L, 1));
    const std::string command(ReadCheckedString(L, 2));
    const std::string parameters(ReadCheckedString(L, 3));
    if (CPCommandDispatcher* dispatcher = GetCommandDispatcher())
        (dispatcher->*send)(receiver, command, parameters);
    return 0;
}

CPRefPtrT<CPScriptTask> ReadTask(lua_State* L, int index)
{
    return ReadObject<CPScriptTask>(L, index);
}

} // namespace

int SendCommandByName(lua_State* L)
{
    return SendThrough(L, &CPCommandDispatcher::SendByName);
}

int SendCommandByCategory(lua_State* L)
{
    return SendThrough(L, &CPCommandDispatcher::SendByCategory);
}

int SendCommandByObject(lua_State* L)
{
    const CPRefPtrT<CPGameObject> object = ReadObject<CPGameObject>(L, 1);
    if (!object.IsSet())
        return 0;
    const std::string command(ReadCheckedString(L, 2));
    const std::string parameters(ReadCheckedString(L, 3));
    if (CPCommandDispatcher* dispatcher = GetCommandDispatcher())
        dispatcher->SendToObject(object->GetReceiver().Get(), command, parameters);
    return 0;
}

int SetNextCommand(lua_State* L)
{
    const CPRefPtrT<CPScriptTask> task = ReadTask(L, 1);
    // Without a task the result is false, which ends a script's polling loop.
    PushBool(L, task.IsSet() && task->SetNextCommand());
    return 1;
}

int GetCurrentCommand(lua_State* L)
{
    const CPRefPtrT<CPScriptTask> task = ReadTask(L, 1);
    // The task reference lives until the function returns, so the command pointer is used only
    // while the task is held.
    const CPCommand* command = task.IsSet() ? task->GetCurrentCommand() : nullptr;
    if (command == nullptr)
        return 0;
    PushString(L, command->GetName());
    return 1;
}

int GetCurrentParams(lua_State* L)
{
    const CPRefPtrT<CPScriptTask> task = ReadTask(L, 1);
    const CPCommand* command = task.IsSet() ? task->GetCurrentCommand() : nullptr;
    if (command == nullptr)
        return 0;
    // Lua guarantees a C function only 20 free stack slots, so room is reserved before the pushes.
    // The size is compared with INT32_MAX first because the cast to int could otherwise change the
    // number.
    const std::vector<std::string>& parameters = command->GetParams();
    if (parameters.size() > static_cast<std::size_t>(INT32_MAX) ||
        !ReserveStack(L, static_cast<int>(parameters.size())))
        return 0;
    for (const std::string& parameter : parameters)
        PushString(L, parameter);
    // Tells Lua how many of the pushed values are results; a command without parameters gives 0.
    return static_cast<int>(parameters.size());
}

int StopScript(lua_State* L)
{
    // Only marks the task, then returns normally to the calling script.
    if (const CPRefPtrT<CPScriptTask> task = ReadTask(L, 1); task.IsSet())
        task->MarkFinished();
    return 0;
}

int KillAllTasks(lua_State*)
{
    if (g_TaskList != nullptr)
        g_TaskList->KillAll();
    return 0;
}

} // namespace script
