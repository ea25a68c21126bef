#include "script/ScriptFunctionTables.h"

#include "script/InputScriptFunctions.h"
#include "script/ObjectScriptFunctions.h"
#include "script/ProfileScriptFunctions.h"
#include "script/SaveGameScriptFunctions.h"
#include "script/ScriptBinding.h"
#include "script/ShopScriptFunctions.h"
#include "script/TimerScriptFunctions.h"
#include "script/UtilityScriptFunctions.h"

using script::Guarded;

const luaL_Reg g_ScriptFunctions[] = {
    {"SetPlayerName", Guarded<script::SetPlayerName>},
    {"GetPlayerName", Guarded<script::GetPlayerName>},
    {"SetKills", Guarded<script::SetKills>},
    {"InitPlayer", Guarded<script::InitPlayer>},
    {"ClearTimer", Guarded<script::ClearTimer>},
    {"SetActions", Guarded<script::SetActions>},
    {"GetWeaponInfo", Guarded<script::GetWeaponInfo>},
    {"GetMineInfo", Guarded<script::GetMineInfo>},
    {"GetSuperWeaponInfo", Guarded<script::GetSuperWeaponInfo>},
    {"GetBumperInfo", Guarded<script::GetBumperInfo>},
    {"GetEquipmentInfo", Guarded<script::GetEquipmentInfo>},
    {"GetArmorInfo", Guarded<script::GetArmorInfo>},
    {"GetEngineInfo", Guarded<script::GetEngineInfo>},
    {"GetWeaponNames", Guarded<script::GetWeaponNames>},
    {"GetMineNames", Guarded<script::GetMineNames>},
    {"GetSuperWeaponNames", Guarded<script::GetSuperWeaponNames>},
    {"GetBumperNames", Guarded<script::GetBumperNames>},
    {"GetEquipmentNames", Guarded<script::GetEquipmentNames>},
    {"GetArmorNames", Guarded<script::GetArmorNames>},
    {"GetEngineNames", Guarded<script::GetEngineNames>},
    {"SaveLog", Guarded<script::SaveLog>},
    {"GetCarInfo", Guarded<script::GetCarInfo>},
    {"SetCarInfo", Guarded<script::SetCarInfo>},
    {"SetMoney", Guarded<script::SetMoney>},
    {"GetMoney", Guarded<script::GetMoney>},
    {"IsValidGameDataName", Guarded<script::IsValidGameDataName>},
    {"CommitCarSettings", Guarded<script::CommitCarSettings>},
    {"SetBrightness", Guarded<script::DoNothing>},
    {"GetActionNames", Guarded<script::GetActionNames>},
    {"SetAssignKey", Guarded<script::SetAssignKey>},
    {"SetAction", Guarded<script::SetAction>},
    {"GetCurrentMission", Guarded<script::GetCurrentMission>},
    {"SetCurrentMission", Guarded<script::SetCurrentMission>},
    {"SaveGame", Guarded<script::SaveGame>},
    {"LoadGame", Guarded<script::LoadGame>},
    {"GetSaves", Guarded<script::GetSaves>},
    {"DeleteSave", Guarded<script::DeleteSave>},
    {"AutoSetting", Guarded<script::AutoSetting>},
    {"DumpAIInfo", Guarded<script::DoNothing>},
    {"SetDifficulty", Guarded<script::SetDifficulty>},
    {"GetDifficult", Guarded<script::GetDifficult>},
    {"GetActiveCar", Guarded<script::GetActiveCar>},
    {"NewPlayer", Guarded<script::NewPlayer>},
    {"CreateArrow", Guarded<script::DoNothing>},
    {"DrawArrow", Guarded<script::DoNothing>},
    {"SaveActions", Guarded<script::SaveActions>},
    {"LoadActions", Guarded<script::LoadActions>},
    {"SetProfileName", Guarded<script::SetProfileName>},
    {"GetProfileName", Guarded<script::GetProfileName>},
    {"SetPlayerType", Guarded<script::SetPlayerType>},
    {"GetNumRacesPassed", Guarded<script::GetNumRacesPassed>},
    {"SetNumRacesPassed", Guarded<script::SetNumRacesPassed>},
    {"ClearGameData", Guarded<script::ClearGameData>},
    {"GetRecords", Guarded<script::GetRecords>},
    {"GetCurrentRace", Guarded<script::GetCurrentMission>},
    {"SetCurrentRace", Guarded<script::SetCurrentMission>},
    {"CheckPlayerRecords", Guarded<script::CheckPlayerRecords>},
    {"SaveScore", Guarded<script::SaveScore>},
    {"SetMaxAbilityCount", Guarded<script::SetMaxAbilityCount>},
    {"GetPlayerMana", Guarded<script::GetPlayerMana>},
    {"SetPlayerMana", Guarded<script::SetPlayerMana>},
    {"GetFullTime", Guarded<script::GetFullTime>},
    {"UpdateActions", Guarded<script::UpdateActions>},
    {"GetPoints", Guarded<script::GetPoints>},
    {"SetPoints", Guarded<script::SetPoints>},
    {"IsFileExists", Guarded<script::IsFileExists>},
    {"GetTextureSize", Guarded<script::GetTextureSize>},
    {"GoURL", Guarded<script::GoURL>},
    {"GoURLlink", Guarded<script::GoURLlink>},
    {nullptr, nullptr},
};

const luaL_Reg g_ScriptFunctions2[] = {
    {"AddScore", Guarded<script::AddScore>},
    {"GetScore", Guarded<script::GetScore>},
    {"IsInTable", Guarded<script::IsInTable>},
    {"SetScoreLine", Guarded<script::SetScoreLine>},
    {"GetScoreLine", Guarded<script::GetScoreLine>},
    {"GetRealCarInfo", Guarded<script::GetRealCarInfo>},
    {"StopGlobalTimer", Guarded<script::StopGlobalTimer>},
    {"StartGlobalTimer", Guarded<script::StartGlobalTimer>},
    {"ClearGlobalTimer", Guarded<script::ClearTimer>},
    {"SetDifficult", Guarded<script::SetDifficult>},
    {"GetDifficulty", Guarded<script::GetDifficulty>},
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
