/*
 * Publishes the engine's script functions to Lua as global functions. Three constant tables pair
 * each Lua name with a function wrapped in Guarded, and RegisterScriptFunctions hands them one
 * after the other to RegisterTable, which sets one global per entry. Because Guarded takes the
 * function as a template argument, each entry is a plain lua_CFunction with no upvalues. When a
 * function throws a std::exception, the wrapper logs it and returns no results, so a script that
 * stores the result gets nil.
 */
#include "script/ScriptFunctionTables.h"

#include "script/CommandScriptFunctions.h"
#include "script/InputScriptFunctions.h"
#include "script/MediaScriptFunctions.h"
#include "script/ObjectScriptFunctions.h"
#include "script/ProfileScriptFunctions.h"
#include "script/SaveGameScriptFunctions.h"
#include "script/ScriptBinding.h"
#include "script/SettingsScriptFunctions.h"
#include "script/ShopScriptFunctions.h"
#include "script/SoundScriptFunctions.h"
#include "script/TimerScriptFunctions.h"
#include "script/UtilityScriptFunctions.h"

using script::Guarded;

// A Lua name need not match the C++ function behind it. DeactivateInterface runs DeactivateObject,
// and GetCurrentRace and SetCurrentRace run the mission functions, so race and mission are one
// value to scripts. SetKills writes the score that GetScore, in the second table, reads.
// SetBrightness, DumpAIInfo, CreateArrow and DrawArrow go to DoNothing, which keeps scripts that
// call them running, where calling a missing global would raise an error. A new entry goes above
// the null pair, since entries after it are never reached.
const luaL_Reg g_ScriptFunctions[] = {
    {"SetPlayerName", Guarded<script::SetPlayerName>},
    {"GetPlayerName", Guarded<script::GetPlayerName>},
    {"SetKills", Guarded<script::SetKills>},
    {"InitPlayer", Guarded<script::InitPlayer>},
    {"StopScript", Guarded<script::StopScript>},
    {"ClearTimer", Guarded<script::ClearTimer>},
    {"SetActions", Guarded<script::SetActions>},
    {"PlaySpecialSound3D", Guarded<script::PlaySpecialSound3D>},
    {"PlaySpecialSound", Guarded<script::PlaySpecialSound>},
    {"DeactivateInterface", Guarded<script::DeactivateObject>},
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
    {"StopSounds", Guarded<script::StopSounds>},
    {"PlayMusicNoLoop", Guarded<script::PlayMusicNoLoop>},
    {"GetSoundVolume", Guarded<script::GetSoundVolume>},
    {"SetSoundVolume", Guarded<script::SetSoundVolume>},
    {"GetMusicVolume", Guarded<script::GetMusicVolume>},
    {"SetMusicVolume", Guarded<script::SetMusicVolume>},
    {"GetMouse", Guarded<script::GetMouse>},
    {"SetMouse", Guarded<script::SetMouse>},
    {"GetBrightness", Guarded<script::GetBrightness>},
    {"SetBrightness", Guarded<script::DoNothing>},
    {"GetMusicName", Guarded<script::GetMusicName>},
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
    {"GetCurrentResolution", Guarded<script::GetCurrentResolution>},
    {"DumpAIInfo", Guarded<script::DoNothing>},
    {"SetDifficulty", Guarded<script::SetDifficulty>},
    {"GetDifficult", Guarded<script::GetDifficult>},
    {"GetActiveCar", Guarded<script::GetActiveCar>},
    {"NewPlayer", Guarded<script::NewPlayer>},
    {"CreateArrow", Guarded<script::DoNothing>},
    {"DrawArrow", Guarded<script::DoNothing>},
    {"SaveActions", Guarded<script::SaveActions>},
    {"LoadActions", Guarded<script::LoadActions>},
    {"SetPosition", Guarded<script::SetPosition>},
    {"GetPosition", Guarded<script::GetPosition>},
    {"SetRotation", Guarded<script::SetRotation>},
    {"GetBBoxInfo", Guarded<script::GetBBoxInfo>},
    {"SetProfileName", Guarded<script::SetProfileName>},
    {"GetProfileName", Guarded<script::GetProfileName>},
    {"UpdateSoundPosition", Guarded<script::UpdateSoundPosition>},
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
    {"Clone", Guarded<script::Clone>},
    {"GetFullTime", Guarded<script::GetFullTime>},
    {"GetObjectSpeed", Guarded<script::GetObjectSpeed>},
    {"StopSpecialSound", Guarded<script::StopSpecialSound>},
    {"IsSpecialSoundPlaying", Guarded<script::IsSpecialSoundPlaying>},
    {"IsWeather", Guarded<script::IsWeather>},
    {"StopPlayingMusic", Guarded<script::StopPlayingMusic>},
    {"UpdateActions", Guarded<script::UpdateActions>},
    {"GetPoints", Guarded<script::GetPoints>},
    {"SetPoints", Guarded<script::SetPoints>},
    {"IsFileExists", Guarded<script::IsFileExists>},
    {"GetTextureSize", Guarded<script::GetTextureSize>},
    {"GoURL", Guarded<script::GoURL>},
    {"GoURLlink", Guarded<script::GoURLlink>},
    {nullptr, nullptr},
};

// Some names here complete pairs begun in the first table, and the spelling matters. SetDifficult
// belongs with GetDifficult and works on the easy flag of the game state, while GetDifficulty
// belongs with SetDifficulty and works on g_CamSpeed. ClearGlobalTimer is a second name for
// ClearTimer, and SetObjectVisible one for SetVisible in the third table, so a change to either
// function shows under both of its names.
const luaL_Reg g_ScriptFunctions2[] = {
    {"AddScore", Guarded<script::AddScore>},
    {"GetScore", Guarded<script::GetScore>},
    {"IsInTable", Guarded<script::IsInTable>},
    {"SetScoreLine", Guarded<script::SetScoreLine>},
    {"GetScoreLine", Guarded<script::GetScoreLine>},
    {"PlayVideo", Guarded<script::PlayVideo>},
    {"PlayVideoNoSound", Guarded<script::PlayVideoNoSound>},
    {"PlayVideo1", Guarded<script::PlayVideo1>},
    {"StopVideo", Guarded<script::StopVideo>},
    {"StopVideo1", Guarded<script::StopVideo1>},
    {"IsRigid", Guarded<script::IsRigid>},
    {"StartAnimation", Guarded<script::StartAnimation>},
    {"FindObject", Guarded<script::FindObject>},
    {"GetRealCarInfo", Guarded<script::GetRealCarInfo>},
    {"StopGlobalTimer", Guarded<script::StopGlobalTimer>},
    {"StartGlobalTimer", Guarded<script::StartGlobalTimer>},
    {"ClearGlobalTimer", Guarded<script::ClearTimer>},
    {"SetDifficult", Guarded<script::SetDifficult>},
    {"GetDifficulty", Guarded<script::GetDifficulty>},
    {"SetObjectVisible", Guarded<script::SetVisible>},
    {nullptr, nullptr},
};

// DeactivateObject and SetVisible are also reachable from the other tables, as DeactivateInterface
// and SetObjectVisible. DumpObjects goes to DoNothing and so returns no value. This table needs
// its own closing null pair, because RegisterTable gets a bare pointer and cannot know the array's
// length.
const luaL_Reg g_ScriptFunctions3[] = {
    {"GetDeltaTime", Guarded<script::GetDeltaTime>},
    {"AddRef", Guarded<script::AddRef>},
    {"DumpObjects", Guarded<script::DoNothing>},
    {"Release", Guarded<script::Release>},
    {"SendCommandByName", Guarded<script::SendCommandByName>},
    {"SendCommandByObject", Guarded<script::SendCommandByObject>},
    {"SendCommandByCategory", Guarded<script::SendCommandByCategory>},
    {"SetNextCommand", Guarded<script::SetNextCommand>},
    {"GetCurrentCommand", Guarded<script::GetCurrentCommand>},
    {"GetCurrentParams", Guarded<script::GetCurrentParams>},
    {"PointerToString", Guarded<script::PointerToString>},
    {"StringToPointer", Guarded<script::StringToPointer>},
    {"SetPTransformation", Guarded<script::SetPTransformation>},
    {"CheckString", Guarded<script::CheckString>},
    {"GetChildObject", Guarded<script::GetChildObject>},
    {"SetVisible", Guarded<script::SetVisible>},
    {"SetCollision", Guarded<script::SetCollision>},
    {"SplitString", Guarded<script::SplitString>},
    {"LoadRenderObject", Guarded<script::LoadRenderObject>},
    {"DrawDynamicObject", Guarded<script::DrawDynamicObject>},
    {"SetAnimation", Guarded<script::SetAnimation>},
    {"GetParentObject", Guarded<script::GetParentObject>},
    {"ActivateObject", Guarded<script::ActivateObject>},
    {"DeactivateObject", Guarded<script::DeactivateObject>},
    {"KillAllTasks", Guarded<script::KillAllTasks>},
    {"ToInt", Guarded<script::ToInt>},
    {"PlayMusic", Guarded<script::PlayMusic>},
    {nullptr, nullptr},
};

namespace
{

// Walks the table up to the first entry with a null name, so the table must end in one; without it
// the loop would read past the array. A table holding only that entry registers nothing.
void RegisterTable(lua_State* L, const luaL_Reg* table)
{
    // lua_register pushes the function and pops it again into a global, so the stack height is the
    // same after each entry. A global that already has the name is replaced without notice.
    for (const luaL_Reg* entry = table; entry->name != nullptr; ++entry)
        lua_register(L, entry->name, entry->func);
}

} // namespace

// Needs an open Lua state and must run before a script calls one of these functions, because Lua
// looks a global up when the call is executed. Running it again on the same state only stores the
// same functions once more.
void RegisterScriptFunctions(lua_State* L)
{
    // The order has no effect while the names differ between the tables; if one name stood in two
    // of them, the later table would win.
    RegisterTable(L, g_ScriptFunctions);
    RegisterTable(L, g_ScriptFunctions2);
    RegisterTable(L, g_ScriptFunctions3);
}
