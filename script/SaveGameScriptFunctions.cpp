/*
 * Saves, loads, lists and deletes careers in the numbered slots of CPSaveSlotFolder on behalf of
 * scripts. The game state remembers the slot its career belongs to: SaveGame and NewPlayer both go
 * through SaveIntoCareerSlot, which writes to that slot or picks one, and LoadGame sets it through
 * LoadSlot. File names from scripts pass through ReadSlotName first, so later steps work with slot
 * numbers alone.
 */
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

// What GetSaves lists for a damaged slot whose profile name cannot be read.
constexpr const char* kDamagedSlotName = "?";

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
    // An argument that is no string is refused without a log entry; only a string that names no
    // slot is reported.
    if (!ReadString(L, 1, name))
        return std::nullopt;
    const std::optional<int> slot = CPSaveSlotFolder::SlotOfFileName(name);
    if (!slot)
        GetLog().Print(0, "%s: \"%s\" names no save slot\n", function, name.c_str());
    return slot;
}

void ReportDamagedSlot(int slot)
{
    GetLog().Print(0, "Save slot %d holds no whole save; it is kept as it is\n", slot);
}

bool LoadSlot(CPGameState& state, int slot)
{
    // The file is read into a local save and applied only when it is whole, so a free or damaged
    // slot leaves the running career as it was.
    CPSaveSlot save;
    const CPSaveSlotFolder::SlotState read = CPSaveSlotFolder::Read(slot, save);
    if (read == CPSaveSlotFolder::SlotState::Damaged)
        ReportDamagedSlot(slot);
    if (read != CPSaveSlotFolder::SlotState::Saved)
        return false;
    save.ApplyTo(state);
    state.SetSaveSlot(slot);
    return true;
}

// Writes the career into its slot; a career without one takes the slot a new
// save goes to and keeps it from then on.
bool SaveIntoCareerSlot(CPGameState& state)
{
    const std::optional<int> slot = CPSaveSlotFolder::IsSlot(state.GetSaveSlot())
                                        ? std::optional<int>(state.GetSaveSlot())
                                        : CPSaveSlotFolder::SlotForNewSave();
    if (!slot)
    {
        GetLog().Print(0, "No save slot can take the career: every slot is damaged or read-only\n");
        return false;
    }
    if (!SaveCareer(state, *slot))
        return false;
    // The slot is remembered only after the write succeeded; a failed first save leaves the career
    // without a slot, and the next save chooses again.
    state.SetSaveSlot(*slot);
    return true;
}

// The profile name GetSaves lists for a slot: "" only for a free slot.
std::string ListedProfileName(int slot)
{
    CPSaveSlot save;
    switch (CPSaveSlotFolder::Read(slot, save))
    {
    case CPSaveSlotFolder::SlotState::Saved:
        return save.profileName;
    case CPSaveSlotFolder::SlotState::Damaged:
        ReportDamagedSlot(slot);
        return CPSaveSlotFolder::LegibleProfileName(slot).value_or(kDamagedSlotName);
    case CPSaveSlotFolder::SlotState::Free:
        break;
    }
    return std::string();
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
    PushBool(L, state != nullptr && SaveIntoCareerSlot(*state));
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
        profiles.push_back(ListedProfileName(slot));
    // Four values are the most held at once: the slot count, the table, and the key and string
    // being stored in it.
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
        // The name goes in before the save, because SaveCareer copies the state as it stands at
        // that moment. A state that already has a slot is written back to that slot, over its
        // earlier save.
        state->SetPlayerName(name);
        saved = SaveIntoCareerSlot(*state);
    }
    PushBool(L, saved);
    return 1;
}

} // namespace script
