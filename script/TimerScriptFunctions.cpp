/*
 * Gives scripts the global frame and total times and control of the global timer task. ClearTimer
 * and StopGlobalTimer zero the very variable that GetDeltaTime reads, so it reports 0 until the
 * frame time is next written.
 */
#include "script/TimerScriptFunctions.h"

#include "core/Globals.h"
#include "core/PRefPtr.h"
#include "core/PTask.h"
#include "core/PTaskList.h"
#include "script/ScriptBinding.h"

namespace script
{

int GetDeltaTime(lua_State* L)
{
    PushNumber(L, g_FrameTime);
    return 1;
}

int GetFullTime(lua_State* L)
{
    PushNumber(L, g_TotalTime);
    return 1;
}

int ClearTimer(lua_State*)
{
    g_FrameTime = 0.0f;
    return 0;
}

int StartGlobalTimer(lua_State*)
{
    if (g_GlobalTimer != nullptr && g_TaskList != nullptr)
        g_TaskList->AddTask(CPRefPtrT<CPTask>(g_GlobalTimer));
    return 0;
}

int StopGlobalTimer(lua_State*)
{
    if (g_GlobalTimer != nullptr)
        g_GlobalTimer->Finish();
    g_FrameTime = 0.0f;
    return 0;
}

} // namespace script
