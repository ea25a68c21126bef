#include "script/ScriptFunctionTables.h"

#include "script/InputScriptFunctions.h"
#include "script/ObjectScriptFunctions.h"
#include "script/ScriptBinding.h"
#include "script/TimerScriptFunctions.h"
#include "script/UtilityScriptFunctions.h"

using script::Guarded;

const luaL_Reg g_ScriptFunctions[] = {
    {"ClearTimer", Guarded<script::ClearTimer>},
    {"SetActions", Guarded<script::SetActions>},
    {"SaveLog", Guarded<script::SaveLog>},
    {"SetBrightness", Guarded<script::DoNothing>},
    {"GetActionNames", Guarded<script::GetActionNames>},
    {"SetAssignKey", Guarded<script::SetAssignKey>},
    {"SetAction", Guarded<script::SetAction>},
    {"DumpAIInfo", Guarded<script::DoNothing>},
    {"CreateArrow", Guarded<script::DoNothing>},
    {"DrawArrow", Guarded<script::DoNothing>},
    {"SaveActions", Guarded<script::SaveActions>},
    {"LoadActions", Guarded<script::LoadActions>},
    {"GetFullTime", Guarded<script::GetFullTime>},
    {"UpdateActions", Guarded<script::UpdateActions>},
    {"IsFileExists", Guarded<script::IsFileExists>},
    {"GetTextureSize", Guarded<script::GetTextureSize>},
    {"GoURL", Guarded<script::GoURL>},
    {"GoURLlink", Guarded<script::GoURLlink>},
    {nullptr, nullptr},
};

const luaL_Reg g_ScriptFunctions2[] = {
    {"StopGlobalTimer", Guarded<script::StopGlobalTimer>},
    {"StartGlobalTimer", Guarded<script::StartGlobalTimer>},
    {"ClearGlobalTimer", Guarded<script::ClearTimer>},
    {nullptr, nullptr},
};

const luaL_Reg g_ScriptFunctions3[] = {
    {"GetDeltaTime", Guarded<script::GetDeltaTime>},
    {"PointerToString", Guarded<script::PointerToString>},
    {"StringToPointer", Guarded<script::StringToPointer>},
    {"CheckString", Guarded<script::CheckString>},
    {"SplitString", Guarded<script::SplitString>},
    {"ToInt", Guarded<script::ToInt>},
    {nullptr, nullptr},
};

namespace
{

void RegisterTable(lua_State* L, const luaL_Reg* table)
{
    for (const luaL_Reg* entry = table; entry->name != nullptr; ++entry)
        lua_register(L, entry->name, entry->func);
}

} // namespace

void RegisterScriptFunctions(lua_State* L)
{
    RegisterTable(L, g_ScriptFunctions);
    RegisterTable(L, g_ScriptFunctions2);
    RegisterTable(L, g_ScriptFunctions3);
}
