/*
 * Lets scripts browse the shop catalogues, edit the current car setup and set the player's money,
 * all through the game state that each call fetches anew. The info functions share PushItemInfo
 * and the name functions share PushOfferedNames, so a binding only chooses the catalogue and the
 * values or fitted slots that go with it. A setup crosses to Lua as eleven positional values, in
 * an order that PushCarSetup and ReadCarSetup must keep alike. SetCarInfo and AutoSetting change
 * the current setup; CommitCarSettings is the separate step after which GetRealCarInfo reports it.
 */
#include "script/ShopScriptFunctions.h"

#include "career/PGameState.h"
#include "career/SuperWeaponCount.h"
#include "core/DecimalText.h"
#include "core/Globals.h"
#include "core/PCommandDispatcher.h"
#include "core/PLog.h"
#include "script/CarDisplayNames.h"
#include "script/ScriptBinding.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace script
{

namespace
{

// Nine names, the super-weapon count and the mine: 9 + 1 + 1 = 11. PushCarSetup both reserves and
// returns this number, so it must change together with the fields pushed there.
constexpr int kCarSetupFieldCount = 11;

// Info results besides the item's own values: title, price, description, lowest mission.
constexpr int kInfoFrameCount = 4;

// Both callers store the amount in the game state first, so without a dispatcher only the message
// is lost.
void TellMoney(float money)
{
    if (g_CommandDispatcher != nullptr)
        g_CommandDispatcher->SendByName("gamemenu", "change_money", TwoDecimals(money));
}

// Pushes in list order and reserves no stack itself; PushItemInfo has made room for the values
// before this runs.
void PushNumbers(lua_State* L, std::initializer_list<double> values)
{
    for (double value : values)
        PushNumber(L, value);
}

// Pushes title, price, the values that `pushValues` pushes, description and
// lowest mission of the named item; nothing when there is no such item.
template <class Item, class Catalogue, class PushValues>
int PushItemInfo(lua_State* L, Catalogue catalogue, int valueCount, PushValues pushValues)
{
    const CPGameState* state = GetGameState();
    std::string name;
    if (state == nullptr || !ReadString(L, 1, name))
        return 0;
    const Item* item = catalogue(*state).Find(name);
    // Room is reserved before the first push, so a failure gives no results rather than some of
    // them. A weapon needs 4 + 8 = 12 slots.
    if (item == nullptr || !ReserveStack(L, kInfoFrameCount + valueCount))
        return 0;
    // The title is looked up by the item's name, the description further down by a key of its own.
    PushString(L, state->GetInfoText(item->name));
    PushNumber(L, item->price);
    // Must push exactly valueCount values. Lua takes the returned number of values from the top of
    // the stack, so a different count would shift every result the script receives.
    pushValues(L, *item);
    PushString(L, state->GetInfoText(item->descriptionKey));
    PushNumber(L, item->lowestMission);
    return kInfoFrameCount + valueCount;
}

// Goes with a value count of 0, for items that have only the four shared results.
void PushNoValues(lua_State*, const PShopItem&) {}

// Goes with a value count of 1; bumpers, equipment and armor share it.
void PushSingleValue(lua_State* L, const PSingleValueItem& item)
{
    PushNumber(L, item.value);
}

// The count and the table of names.
int PushNameList(lua_State* L, const std::vector<std::string>& names)
{
    // More than the two results, because filling a table passes its entries through the stack as
    // well.
    if (!ReserveStack(L, 4))
        return 0;
    PushNumber(L, static_cast<double>(names.size()));
    PushStringList(L, names);
    return 2;
}

// The names of the catalogue's offered items that are none of `fitted`.
template <class Item>
std::vector<std::string> OfferedNames(const CPGameState& state,
                                      const CPShopCatalogue<Item>& catalogue,
                                      std::initializer_list<const std::string*> fitted)
{
    std::vector<std::string> names;
    for (const Item& item : catalogue.Items())
    {
        // A setup stores names, not items, so the comparison is by name. With A, B and C on offer
        // and B fitted, the result is A and C, in catalogue order.
        const bool isFitted =
            std::any_of(fitted.begin(), fitted.end(),
                        [&](const std::string* name) { return *name == item.name; });
        if (state.IsOffered(item) && !isFitted)
            names.push_back(item.name);
    }
    return names;
}

// Pushes the list that `collect` makes from the game state; an empty list without one.
template <class Collect> int PushOfferedNames(lua_State* L, Collect collect)
{
    // The list is made against the current setup, not the committed one, so an item that is fitted
    // but not yet committed is already left out.
    const CPGameState* state = GetGameState();
    return PushNameList(L, state != nullptr ? collect(*state, state->GetCarSetup())
                                            : std::vector<std::string>());
}

int PushCarSetup(lua_State* L, const CPCarSetup& setup)
{
    if (!ReserveStack(L, kCarSetupFieldCount))
        return 0;
    // Scripts depend on this order: the nine names here, then the count as the tenth value and the
    // mine as the eleventh. ReadCarSetup expects the same, so the results of GetCarInfo can be
    // passed straight to SetCarInfo.
    for (const std::string* field :
         {&setup.weapon1, &setup.weapon2, &setup.weapon3, &setup.equipment1, &setup.equipment2,
          &setup.bumper, &setup.engine, &setup.armor, &setup.superWeapon})
        PushString(L, *field);
    PushNumber(L, setup.superWeaponCount);
    PushString(L, setup.mine);
    return kCarSetupFieldCount;
}

// A field that is no string reads as an empty name.
std::string ReadName(lua_State* L, int index)
{
    std::string name;
    ReadString(L, index, name);
    return name;
}

CPCarSetup ReadCarSetup(lua_State* L)
{
    CPCarSetup setup;
    int index = 1;
    for (std::string* field :
         {&setup.weapon1, &setup.weapon2, &setup.weapon3, &setup.equipment1, &setup.equipment2,
          &setup.bumper, &setup.engine, &setup.armor, &setup.superWeapon})
        *field = ReadName(L, index++);
    // The nine names have moved index from 1 to 10, so the count is argument 10 and the mine
    // argument 11.
    setup.superWeaponCount = ReadInt(L, index++);
    setup.mine = ReadName(L, index);
    return setup;
}

// The highest preset index AutoSetting looks at, 3 x mission - 1, within the list.
std::int64_t LastPresetIndex(std::int32_t mission, std::size_t presetCount)
{
    // Widened before the multiplication so that a large mission number cannot overflow. Mission 2
    // gives 5, which ten presets leave at 5 and four presets lower to 3. Mission 0 or an empty
    // list gives a negative index, and AutoSetting's loop then does not run.
    const std::int64_t last = 3 * static_cast<std::int64_t>(mission) - 1;
    return std::min<std::int64_t>(last, static_cast<std::int64_t>(presetCount) - 1);
}

} // namespace

int GetWeaponInfo(lua_State* L)
{
    return PushItemInfo<PWeaponItem>(
        L, [](const CPGameState& state) -> const auto& { return state.Weapons(); }, 8,
        [](lua_State* L, const PWeaponItem& item)
        {
            // Eight values, matching the count of 8 passed above. The casts are written out
            // because a braced list of double refuses an implicit conversion from an integer
            // variable.
            PushNumbers(L, {static_cast<double>(item.value1), item.value2,
                            static_cast<double>(item.value3), item.value4, item.value5,
                            static_cast<double>(item.value6), item.value7, item.value8});
        });
}

int GetMineInfo(lua_State* L)
{
    return PushItemInfo<PMineItem>(
        L, [](const CPGameState& state) -> const auto& { return state.Mines(); }, 7,
        [](lua_State* L, const PMineItem& item)
        {
            // Seven values, matching the count of 7 passed above; adding one here means raising
            // that count too.
            PushNumbers(L,
                        {static_cast<double>(item.value1), item.value2, item.value3,
                         static_cast<double>(item.value4), item.value5, item.value6, item.value7});
        });
}

int GetSuperWeaponInfo(lua_State* L)
{
    // With no values of its own, a super weapon returns title, price, description and lowest
    // mission directly after one another.
    return PushItemInfo<PSuperWeaponItem>(
        L, [](const CPGameState& state) -> const auto& { return state.SuperWeapons(); }, 0,
        PushNoValues);
}

int GetBumperInfo(lua_State* L)
{
    return PushItemInfo<PSingleValueItem>(
        L, [](const CPGameState& state) -> const auto& { return state.Bumpers(); }, 1,
        PushSingleValue);
}

int GetEquipmentInfo(lua_State* L)
{
    return PushItemInfo<PSingleValueItem>(
        L, [](const CPGameState& state) -> const auto& { return state.Equipment(); }, 1,
        PushSingleValue);
}

int GetArmorInfo(lua_State* L)
{
    return PushItemInfo<PSingleValueItem>(
        L, [](const CPGameState& state) -> const auto& { return state.Armor(); }, 1,
        PushSingleValue);
}

int GetEngineInfo(lua_State* L)
{
    return PushItemInfo<PEngineItem>(
        L, [](const CPGameState& state) -> const auto& { return state.Engines(); }, 5,
        [](lua_State* L, const PEngineItem& item) {
            PushNumbers(L, {item.value1, item.value2, item.value3, item.value4, item.value5});
        });
}

int GetWeaponNames(lua_State* L)
{
    return PushOfferedNames(L,
                            [](const CPGameState& state, const CPCarSetup& setup) {
                                // A weapon fitted in one of the three slots is left out whichever
                                // slot the script is filling.
                                return OfferedNames(
                                    state, state.Weapons(),
                                    {&setup.weapon1, &setup.weapon2, &setup.weapon3});
                            });
}

int GetMineNames(lua_State* L)
{
    return PushOfferedNames(L, [](const CPGameState& state, const CPCarSetup& setup)
                            { return OfferedNames(state, state.Mines(), {&setup.mine}); });
}

int GetSuperWeaponNames(lua_State* L)
{
    return PushOfferedNames(L,
                            [](const CPGameState& state, const CPCarSetup& setup)
                            {
                                // At the limit the list is empty, whatever the current mission
                                // offers.
                                if (setup.superWeaponCount >= kMaxSuperWeaponCount)
                                    return std::vector<std::string>();
                                // Nothing counts as fitted here, so the super weapon already in
                                // the setup stays listed while its count is below the limit.
                                return OfferedNames(state, state.SuperWeapons(), {});
                            });
}

int GetBumperNames(lua_State* L)
{
    return PushOfferedNames(L, [](const CPGameState& state, const CPCarSetup& setup)
                            { return OfferedNames(state, state.Bumpers(), {&setup.bumper}); });
}

int GetEquipmentNames(lua_State* L)
{
    return PushOfferedNames(
        L,
        [](const CPGameState& state, const CPCarSetup& setup) {
            return OfferedNames(state, state.Equipment(), {&setup.equipment1, &setup.equipment2});
        });
}

int GetArmorNames(lua_State* L)
{
    return PushOfferedNames(L, [](const CPGameState& state, const CPCarSetup& setup)
                            { return OfferedNames(state, state.Armor(), {&setup.armor}); });
}

int GetEngineNames(lua_State* L)
{
    return PushOfferedNames(L, [](const CPGameState& state, const CPCarSetup& setup)
                            { return OfferedNames(state, state.Engines(), {&setup.engine}); });
}

int GetCarInfo(lua_State* L)
{
    const CPGameState* state = GetGameState();
    // Without a game state a default setup is pushed, so the script still receives eleven values.
    return PushCarSetup(L, state != nullptr ? state->GetCarSetup() : CPCarSetup());
}

int SetCarInfo(lua_State* L)
{
    CPGameState* state = GetGameState();
    if (state == nullptr)
        return 0;
    // The whole setup is read and its count checked before anything is stored, so a refused call
    // leaves the current setup as it was.
    const CPCarSetup setup = ReadCarSetup(L);
    if (!IsSuperWeaponCount(setup.superWeaponCount))
    {
        GetLog().Print(0, "SetCarInfo: a super-weapon count of %d is refused\n",
                       static_cast<int>(setup.superWeaponCount));
        return 0;
    }
    state->SetCarSetup(setup);
    return 0;
}

int SetMoney(lua_State* L)
{
    const float amount = ReadFloat(L, 1);
    CPGameState* state = GetGameState();
    if (state == nullptr)
        return 0;
    state->SetMoney(amount);
    // Sent after the state is updated, so a receiver that asks for the money finds the new amount.
    TellMoney(amount);
    return 0;
}

int GetMoney(lua_State* L)
{
    const CPGameState* state = GetGameState();
    PushNumber(L, state != nullptr ? state->GetMoney() : 0.0f);
    return 1;
}

int IsValidGameDataName(lua_State* L)
{
    const CPGameState* state = GetGameState();
    std::string name;
    // The tests run from left to right: the name is read only when there is a state, and looked up
    // only when it could be read. A failure of either gives false.
    PushBool(L, state != nullptr && ReadString(L, 1, name) && state->IsCatalogueItem(name));
    return 1;
}

int CommitCarSettings(lua_State*)
{
    CPGameState* state = GetGameState();
    if (state != nullptr)
        state->CommitCarSetup();
    return 0;
}

int AutoSetting(lua_State*)
{
    CPGameState* state = GetGameState();
    if (state == nullptr)
        return 0;
    // The current setup counts at its full price, as if it were handed back. With 500 in money and
    // a setup worth 300 the budget is 800; a preset of 650 is then affordable and leaves 150.
    const float budget = state->GetMoney() + state->GetCarSetupPrice(state->GetCarSetup());
    const std::vector<CPCarSetup>& presets = state->CarSetupPresets();
    // Goes down from the highest index the mission allows, so the first affordable preset wins
    // even if one further down costs more. The index is signed so that the loop can end below 0.
    for (std::int64_t i = LastPresetIndex(state->GetCurrentMission(), presets.size()); i >= 0; --i)
    {
        const CPCarSetup& preset = presets[static_cast<std::size_t>(i)];
        const float price = state->GetCarSetupPrice(preset);
        if (price > budget)
            continue;
        // Budget and price are both fixed before this line; pricing the current setup after it
        // would count the new setup instead of the old one.
        state->SetCarSetup(preset);
        state->SetMoney(budget - price);
        TellMoney(state->GetMoney());
        return 0;
    }
    // No preset was affordable: setup and money stay as they were and no message is sent.
    return 0;
}

int GetActiveCar(lua_State* L)
{
    const CPGameState* state = GetGameState();
    PushString(L, state != nullptr ? CarDisplayName(state->GetPlayerName()) : std::string());
    return 1;
}

int GetRealCarInfo(lua_State* L)
{
    const CPGameState* state = GetGameState();
    return PushCarSetup(L, state != nullptr ? state->GetCommittedCarSetup() : CPCarSetup());
}

} // namespace script
