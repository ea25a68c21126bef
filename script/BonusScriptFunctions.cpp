/*
 * Lets scripts edit and read the bonus list of the current game state. Each call fetches the list
 * anew through Bonuses, so no pointer to it outlives a change of state. Results go back on the Lua
 * stack, and the returned int tells Lua how many there are.
 */
#include "script/BonusScriptFunctions.h"

#include "career/PBonusList.h"
#include "career/PGameState.h"
#include "core/Globals.h"
#include "core/PGameObject.h"
#include "script/ScriptBinding.h"

namespace script
{

namespace
{

CPBonusList* Bonuses()
{
    CPGameState* state = GetGameState();
    return state != nullptr ? &state->GetBonusList() : nullptr;
}

// {object, number} at the top of the stack.
void PushEntry(lua_State* L, const CPBonusList::Entry& entry)
{
    lua_newtable(L);
    lua_pushnumber(L, 1);
    PushObject(L, entry.object.Get());
    // The key and value lie above the table, which puts it at -3; settable pops both and leaves
    // the table on top.
    lua_settable(L, -3);
    lua_pushnumber(L, 2);
    PushNumber(L, entry.number);
    lua_settable(L, -3);
}

} // namespace

int AddBonus(lua_State* L)
{
    CPGameObject* object = ReadObject<CPGameObject>(L, 1);
    const std::int32_t number = ReadInt(L, 2);
    if (CPBonusList* bonuses = Bonuses())
        bonuses->Add(object, number);
    return 0;
}

int EraseBonus(lua_State* L)
{
    const CPGameObject* object = ReadObject<CPGameObject>(L, 1);
    // A null object is ignored, so null entries can be removed only with ClearBonuses.
    if (CPBonusList* bonuses = Bonuses(); bonuses != nullptr && object != nullptr)
        bonuses->Erase(object);
    return 0;
}

int GetBonusesCount(lua_State* L)
{
    const CPBonusList* bonuses = Bonuses();
    PushNumber(L, bonuses != nullptr ? static_cast<double>(bonuses->size()) : 0.0);
    return 1;
}

int ClearBonuses(lua_State*)
{
    if (CPBonusList* bonuses = Bonuses())
        bonuses->Clear();
    return 0;
}

int GetBonusList(lua_State* L)
{
    if (!ReserveStack(L, 4))
        return 0;
    // The table is made before the list is looked up, so a script gets an empty table, not
    // nothing, when there is no game state.
    lua_newtable(L);
    const CPBonusList* bonuses = Bonuses();
    if (bonuses == nullptr)
        return 1;
    double key = 1.0;
    for (const CPBonusList::Entry& entry : bonuses->Entries())
    {
        lua_pushnumber(L, key);
        PushEntry(L, entry);
        lua_settable(L, -3);
        key += 1.0;
    }
    return 1;
}

} // namespace script
