#include "script/SaveGameScriptFunctions.h"

#include "career/PGameState.h"
#include "career/PSaveSlotFolder.h"
#include "core/Globals.h"
#include "core/PLog.h"
#include "platform/win32/LocalTime.h"
#include "script/ScriptBinding.h"

#include <optional>
#include <string>
#include <vector>

namespace script
{

namespace
{

bool SaveCareer(const CPGameState& state, int slot)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    return CPSaveSlotFolder::Write(slot, CPSaveSlot::FromGameState(state, now));
}

// The slot the script names by its file name; nothing (and logged) for any other name.
std::optional<int> ReadSlotName(lua_State* L, const char* function)
{
    std::string name;
    if (!ReadString(L, 1, name))
        return std::nullopt;
    const std::optional<int> slot = CPSaveSlotFolder::SlotOfFileName(name);
    if (!slot)
        GetLog().Print(0, "%s: \"%s\" names no save slot\n", function, name.c_str());
    return slot;
}

bool IsSlot(std::int32_t slot)
{
    return slot >= 0 && slot < CPSaveSlotFolder::kSlotCount;
}

bool LoadSlot(CPGameState& state, int slot)
{
    CPSaveSlot save;
    if (CPSaveSlotFolder::Read(slot, save) != CPSaveSlotFolder::SlotState::Saved)
        return false;
    save.ApplyTo(state);
    state.SetSaveSlot(slot);
    return true;
}

} // namespace

int InitPlayer(lua_State*)
{
    if (CPGameState* state = GetGameState())
        state->LoadPlayerProfile();
    return 0;
}

int SaveGame(lua_State* L)
{
    CPGameState* state = GetGameState();
    bool saved = false;
    if (state != nullptr)
    {
        const int slot = IsSlot(state->GetSaveSlot()) ? state->GetSaveSlot()
                                                      : CPSaveSlotFolder::SlotForNewSave();
        saved = SaveCareer(*state, slot);
        if (saved)
            state->SetSaveSlot(slot);
    }
    PushBool(L, saved);
    return 1;
}

int LoadGame(lua_State* L)
{
    CPGameState* state = GetGameState();
    const std::optional<int> slot = ReadSlotName(L, "LoadGame");
    PushBool(L, state != nullptr && slot && LoadSlot(*state, *slot));
    return 1;
}

int GetSaves(lua_State* L)
{
    std::vector<std::string> profiles;
    for (int slot = 0; slot < CPSaveSlotFolder::kSlotCount; ++slot)
    {
        CPSaveSlot save;
        const bool saved = CPSaveSlotFolder::Read(slot, save) == CPSaveSlotFolder::SlotState::Saved;
        profiles.push_back(saved ? save.profileName : std::string());
    }
    if (!ReserveStack(L, 4))
        return 0;
    PushNumber(L, CPSaveSlotFolder::kSlotCount);
    PushStringList(L, profiles);
    return 2;
}

int DeleteSave(lua_State* L)
{
    const std::optional<int> slot = ReadSlotName(L, "DeleteSave");
    PushBool(L, slot && CPSaveSlotFolder::Clear(*slot));
    return 1;
}

int NewPlayer(lua_State* L)
{
    CPGameState* state = GetGameState();
    std::string name;
    bool saved = false;
    if (state != nullptr && ReadString(L, 1, name))
    {
        state->SetPlayerName(name);
        saved = SaveCareer(*state, CPSaveSlotFolder::FirstFreeSlot().value_or(0));
    }
    PushBool(L, saved);
    return 1;
}

} // namespace script
