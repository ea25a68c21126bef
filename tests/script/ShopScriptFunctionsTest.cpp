/*
 * Drives the shop's Lua functions against catalogues, car setups and money placed directly in the
 * game state, then checks what the scripts return and what the state holds afterwards. Small
 * builders create items and presets with only the fields a test needs. Results of a call are
 * compared as texts, while lists of names are read back from Lua globals. Changes of money are
 * also checked through the commands sent to the game menu. The last tests cover a missing game
 * state and arguments of unsuitable types.
 */
#include "tests/script/CareerScriptTest.h"

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

// Works for every catalogue type that has these four fields. The type's own value fields keep
// their defaults, and the description is looked up under the name plus "_desc", so "mgun" needs an
// info text called "mgun_desc".
template <class Item>
Item ShopItem(const std::string& name, std::int32_t price, std::int32_t lowestMission = 1)
{
    Item item;
    item.name = name;
    item.price = price;
    item.descriptionKey = name + "_desc";
    item.lowestMission = lowestMission;
    return item;
}

// Only the engine is named, so the price of such a preset is the price of that one engine.
CPCarSetup Preset(const std::string& engine)
{
    CPCarSetup setup;
    setup.engine = engine;
    return setup;
}

class ShopScriptFunctionsTest : public CareerScriptTest
{
protected:
    void AddWeapons(std::initializer_list<std::pair<const char*, std::int32_t>> weapons)
    {
        for (const auto& [name, lowestMission] : weapons)
            state.Weapons().Add(ShopItem<PWeaponItem>(name, 10, lowestMission));
    }
};

// One Lua call and the texts it must return, in order; an empty list means that the call returns
// nothing.
struct InfoCase
{
    const char* call;
    std::vector<std::string> results;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of InfoCase. Failures then show the Lua call instead of raw bytes.
void PrintTo(const InfoCase& info, std::ostream* out)
{
    *out << info.call;
}

// Puts one item in each catalogue. Within an item every value differs, so two swapped results
// would fail the comparison, and the fractions are exact in binary, so their texts stay short.
class ItemInfo : public ShopScriptFunctionsTest, public testing::WithParamInterface<InfoCase>
{
protected:
    ItemInfo()
    {
        PWeaponItem weapon = ShopItem<PWeaponItem>("mgun", 150, 2);
        weapon.value1 = 1;
        weapon.value2 = 0.5f;
        weapon.value3 = 3;
        weapon.value4 = 4.25f;
        weapon.value5 = 5.5f;
        weapon.value6 = 6;
        weapon.value7 = 7.75f;
        weapon.value8 = 8.5f;
        state.Weapons().Add(weapon);
        PMineItem mine = ShopItem<PMineItem>("spike", 20, 3);
        mine.value1 = 1;
        mine.value2 = 2.5f;
        mine.value3 = 3.5f;
        mine.value4 = 4;
        mine.value5 = 5.5f;
        mine.value6 = 6.5f;
        mine.value7 = 7.5f;
        state.Mines().Add(mine);
        state.SuperWeapons().Add(ShopItem<PSuperWeaponItem>("bomb", 500, 4));
        // Bumpers, equipment and armor share one item type, which lets the loop fill all three
        // through pointers. The same name in each is deliberate test data: a lookup has to go to
        // the catalogue its function stands for.
        for (auto* catalogue : {&state.Bumpers(), &state.Equipment(), &state.Armor()})
        {
            PSingleValueItem item = ShopItem<PSingleValueItem>("part", 30, 5);
            item.value = 0.75f;
            catalogue->Add(item);
        }
        PEngineItem engine = ShopItem<PEngineItem>("v8", 900, 6);
        engine.value1 = 1.5f;
        engine.value2 = 2.5f;
        engine.value3 = 3.5f;
        engine.value4 = 4.5f;
        engine.value5 = 5.5f;
        state.Engines().Add(engine);
        // Each item needs two info texts, one under its name for the title and one under its
        // description key.
        for (const char* name : {"mgun", "spike", "bomb", "part", "v8"})
        {
            state.SetInfoText(name, std::string("Title ") + name);
            state.SetInfoText(std::string(name) + "_desc", std::string("About ") + name);
        }
    }
};

// Results come as title, price, the item's values, description and lowest mission. The closing
// cases return nothing: a name from another catalogue, a name in the wrong case, no argument, and
// a table.
INSTANTIATE_TEST_SUITE_P(
    Catalogues, ItemInfo,
    testing::Values(
        InfoCase{"GetWeaponInfo('mgun')",
                 {"Title mgun", "150", "1", "0.5", "3", "4.25", "5.5", "6", "7.75", "8.5",
                  "About mgun", "2"}},
        InfoCase{
            "GetMineInfo('spike')",
            {"Title spike", "20", "1", "2.5", "3.5", "4", "5.5", "6.5", "7.5", "About spike", "3"}},
        InfoCase{"GetSuperWeaponInfo('bomb')", {"Title bomb", "500", "About bomb", "4"}},
        InfoCase{"GetBumperInfo('part')", {"Title part", "30", "0.75", "About part", "5"}},
        InfoCase{"GetEquipmentInfo('part')", {"Title part", "30", "0.75", "About part", "5"}},
        InfoCase{"GetArmorInfo('part')", {"Title part", "30", "0.75", "About part", "5"}},
        InfoCase{"GetEngineInfo('v8')",
                 {"Title v8", "900", "1.5", "2.5", "3.5", "4.5", "5.5", "About v8", "6"}},
        InfoCase{"GetWeaponInfo('spike')", {}}, InfoCase{"GetEngineInfo('V8')", {}},
        InfoCase{"GetWeaponInfo()", {}}, InfoCase{"GetMineInfo({})", {}}));

TEST_P(ItemInfo, ListsTitlePriceValuesDescriptionAndLowestMission)
{
    EXPECT_EQ(Results(GetParam().call), GetParam().results);
}

TEST_F(ShopScriptFunctionsTest, ItemWithoutInfoTextsHasEmptyTitleAndDescription)
{
    state.Armor().Add(ShopItem<PSingleValueItem>("plate", 40));
    // The title and description are empty without texts, but they keep their places, so the price
    // stays second. The 0 is the default value and the 1 is the builder's default lowest mission.
    EXPECT_EQ(Results("GetArmorInfo('plate')"), (Texts{"", "40", "0", "", "1"}));
}

TEST_F(ShopScriptFunctionsTest, NameListsHoldItemsOfferedUpToTheCurrentMission)
{
    // At mission 2, "a" (1) and "c" (2) qualify while "b" (3) and "d" (4) do not. The names keep
    // the order in which they were added, not that of their missions.
    AddWeapons({{"a", 1}, {"b", 3}, {"c", 2}, {"d", 4}});
    state.SetCurrentMission(2);
    Run("count, names = GetWeaponNames()");
    EXPECT_EQ(runner.Global<int>("count"), 2);
    EXPECT_EQ(runner.GlobalList("names"), (Texts{"a", "c"}));
}

TEST_F(ShopScriptFunctionsTest, EasyModeOffersEverythingUpToMissionFifteen)
{
    AddWeapons({{"early", 1}, {"late", 10}, {"last", 15}, {"beyond", 16}});
    // Without easy mode, mission 2 would offer only "early". With it the limit is 15 inclusive, so
    // "last" is listed and "beyond" at 16 is not.
    state.SetCurrentMission(2);
    state.SetEasy(true);
    Run("count, names = GetWeaponNames()");
    EXPECT_EQ(runner.GlobalList("names"), (Texts{"early", "late", "last"}));
}

TEST_F(ShopScriptFunctionsTest, FittedWeaponsAreLeftOutEvenWhenFittedTwice)
{
    AddWeapons({{"a", 1}, {"b", 1}, {"c", 1}, {"d", 1}});
    state.SetCurrentMission(1);
    CPCarSetup setup;
    setup.weapon1 = "a";
    setup.weapon2 = "c";
    // The same weapon in two slots must remove one name only: four weapons less "a" and "c" leave
    // two.
    setup.weapon3 = "a";
    state.SetCarSetup(setup);
    Run("count, names = GetWeaponNames()");
    EXPECT_EQ(runner.Global<int>("count"), 2);
    EXPECT_EQ(runner.GlobalList("names"), (Texts{"b", "d"}));
}

TEST_F(ShopScriptFunctionsTest, EachListLeavesOutItsOwnFittedItems)
{
    state.SetCurrentMission(1);
    // All catalogues hold the same three names, so a list that checked the wrong slot of the setup
    // would leave out the wrong name.
    for (const char* name : {"x", "y", "z"})
    {
        state.Mines().Add(ShopItem<PMineItem>(name, 1));
        state.Bumpers().Add(ShopItem<PSingleValueItem>(name, 1));
        state.Equipment().Add(ShopItem<PSingleValueItem>(name, 1));
        state.Armor().Add(ShopItem<PSingleValueItem>(name, 1));
        state.Engines().Add(ShopItem<PEngineItem>(name, 1));
        state.SuperWeapons().Add(ShopItem<PSuperWeaponItem>(name, 1));
    }
    CPCarSetup setup;
    setup.mine = "x";
    setup.bumper = "y";
    setup.equipment1 = "z";
    setup.equipment2 = "x";
    setup.armor = "z";
    setup.engine = "y";
    setup.superWeapon = "x";
    // Two charges are still below the three at which sales stop, so the fitted super weapon "x"
    // stays on its list, unlike fitted items of the other kinds.
    setup.superWeaponCount = 2;
    state.SetCarSetup(setup);
    Run(R"(
        _, mines = GetMineNames()
        _, bumpers = GetBumperNames()
        _, equipment = GetEquipmentNames()
        _, armor = GetArmorNames()
        _, engines = GetEngineNames()
        _, superWeapons = GetSuperWeaponNames()
    )");
    EXPECT_EQ(runner.GlobalList("mines"), (Texts{"y", "z"}));
    EXPECT_EQ(runner.GlobalList("bumpers"), (Texts{"x", "z"}));
    // Both equipment slots count: "z" and "x" are fitted, which leaves only "y".
    EXPECT_EQ(runner.GlobalList("equipment"), (Texts{"y"}));
    EXPECT_EQ(runner.GlobalList("armor"), (Texts{"x", "y"}));
    EXPECT_EQ(runner.GlobalList("engines"), (Texts{"x", "z"}));
    EXPECT_EQ(runner.GlobalList("superWeapons"), (Texts{"x", "y", "z"}));
}

TEST_F(ShopScriptFunctionsTest, NoSuperWeaponsOnSaleWithThreeCharges)
{
    state.SetCurrentMission(1);
    state.SuperWeapons().Add(ShopItem<PSuperWeaponItem>("bomb", 1));
    CPCarSetup setup;
    setup.superWeaponCount = 3;
    state.SetCarSetup(setup);
    Run("count, names = GetSuperWeaponNames()");
    EXPECT_EQ(runner.Global<int>("count"), 0);
    // Scripts can iterate over the second result without a check, because it is an empty table and
    // not nil.
    EXPECT_EQ(runner.GlobalType("names"), LUA_TTABLE);
    EXPECT_EQ(runner.GlobalList("names"), Texts{});
}

TEST_F(ShopScriptFunctionsTest, ValidNamesAreExactNamesOfAnyCatalogue)
{
    state.Engines().Add(ShopItem<PEngineItem>("v8", 1));
    state.Mines().Add(ShopItem<PMineItem>("spike", 1));
    // The whole name must match, case included, so the prefix "v" fails. A missing or table
    // argument gives false and not a Lua error.
    EXPECT_EQ(Results("IsValidGameDataName('v8'), IsValidGameDataName('spike'), "
                      "IsValidGameDataName('V8'), IsValidGameDataName('v'), "
                      "IsValidGameDataName(''), IsValidGameDataName(), IsValidGameDataName({})"),
              (Texts{"true", "true", "false", "false", "false", "false", "false"}));
}

TEST_F(ShopScriptFunctionsTest, CarInfoComesBackAsSetWithTheCountTruncated)
{
    // The count 2.7 is cut to 2, not rounded to 3.
    Run("SetCarInfo('w1', 'w2', 'w3', 'e1', 'e2', 'bump', 'eng', 'arm', 'bomb', 2.7, 'mine')");
    EXPECT_EQ(Results("GetCarInfo()"),
              (Texts{"w1", "w2", "w3", "e1", "e2", "bump", "eng", "arm", "bomb", "2", "mine"}));
    EXPECT_EQ(state.GetCarSetup().superWeaponCount, 2);
    // SetCarInfo changes only the working setup. The real one stays empty until CommitCarSettings
    // copies the working setup over.
    EXPECT_EQ(Results("GetRealCarInfo()"), (Texts{"", "", "", "", "", "", "", "", "", "0", ""}));
    Run("CommitCarSettings()");
    EXPECT_EQ(Results("GetRealCarInfo()"),
              (Texts{"w1", "w2", "w3", "e1", "e2", "bump", "eng", "arm", "bomb", "2", "mine"}));
}

TEST_F(ShopScriptFunctionsTest, SuperWeaponCountsOutOfRangeAreRefused)
{
    state.SuperWeapons().Add(ShopItem<PSuperWeaponItem>("bomb", 200));
    state.Engines().Add(ShopItem<PEngineItem>("eng", 50));
    state.CarSetupPresets() = {Preset("eng")};
    state.SetCurrentMission(1);
    // Three charges are the top of the accepted range, and this setup is the one that the refused
    // calls below must leave as it is.
    Run("SetCarInfo('', '', '', '', '', '', '', '', 'bomb', 3, '')");
    const CPCarSetup fitted = state.GetCarSetup();
    // The values lie just outside the range at 4 and -1, far beyond 32 bits at 1e12, and at
    // infinity with 1/0. Each call also names the weapon 'w', so comparing the whole setup shows
    // that a bad count rejects every field and not just the count.
    for (const char* count : {"1e12", "4", "-1", "-1e12", "1/0"})
    {
        Run(std::string("SetCarInfo('w', '', '', '', '', '', '', '', 'bomb', ") + count + ", '')");
        EXPECT_EQ(state.GetCarSetup(), fitted) << count;
    }
    // With no cash at the start, the money checked below can come only from trading in the fitted
    // setup.
    state.SetMoney(0.0f);
    Run("AutoSetting()");
    // The three fitted charges are worth 600: the preset costs 50 of them.
    EXPECT_EQ(state.GetCarSetup().engine, "eng");
    EXPECT_EQ(state.GetMoney(), 550.0f);
}

TEST_F(ShopScriptFunctionsTest, CarInfoFieldsOfOtherTypesAreEmpty)
{
    // The number 1 turns into the text "1", whereas tables, nil and booleans become empty. A count
    // that is not a number becomes 0, and the mine that was not passed is empty.
    Run("SetCarInfo(1, {}, nil, true, 'e2', nil, nil, nil, 'bomb', 'many')");
    EXPECT_EQ(Results("GetCarInfo()"), (Texts{"1", "", "", "", "e2", "", "", "", "bomb", "0", ""}));
}

TEST_F(ShopScriptFunctionsTest, SetMoneyStoresASingleAndTellsTheMenuWithTwoDecimals)
{
    Run("SetMoney(12.345) money = GetMoney()");
    // Lua holds a double but the state keeps a float, so GetMoney returns the float nearest to
    // 12.345. That lies slightly above it, and the menu text rounds to 12.35.
    EXPECT_EQ(state.GetMoney(), 12.345f);
    EXPECT_EQ(runner.Global<double>("money"), static_cast<double>(12.345f));
    EXPECT_EQ(GameMenuCommands(), Texts{"change_money(12.35)"});
    // Text that is no number sets the money to 0, and the menu is still told.
    Run("SetMoney('lots')");
    EXPECT_EQ(state.GetMoney(), 0.0f);
    EXPECT_EQ(GameMenuCommands(), Texts{"change_money(0.00)"});
}

TEST_F(ShopScriptFunctionsTest, AutoSettingFitsTheBestAffordablePresetOfTheMission)
{
    state.Engines().Add(ShopItem<PEngineItem>("old", 5));
    state.Engines().Add(ShopItem<PEngineItem>("cheap", 10));
    state.Engines().Add(ShopItem<PEngineItem>("mid", 20));
    state.Engines().Add(ShopItem<PEngineItem>("dear", 1000));
    state.Engines().Add(ShopItem<PEngineItem>("later", 1));
    state.CarSetupPresets() = {Preset("cheap"), Preset("mid"), Preset("dear"), Preset("later")};
    state.SetCarSetup(Preset("old"));
    // The fitted engine counts towards the budget: 25 plus 5 gives 30. "dear" at 1000 is out of
    // reach, "mid" at 20 beats "cheap" and leaves 10. "later" would be affordable at 1 but is not
    // chosen at mission 1.
    state.SetMoney(25.0f);
    state.SetCurrentMission(1);
    Run("AutoSetting()");
    EXPECT_EQ(state.GetCarSetup().engine, "mid");
    EXPECT_EQ(state.GetMoney(), 10.0f);
    EXPECT_EQ(GameMenuCommands(), Texts{"change_money(10.00)"});
}

TEST_F(ShopScriptFunctionsTest, AutoSettingChangesNothingWhenNoPresetIsAffordable)
{
    state.Engines().Add(ShopItem<PEngineItem>("dear", 1000));
    state.CarSetupPresets() = {Preset("dear")};
    // No catalogue holds an engine called "none", so the 3 in cash stays far short of the 1000
    // needed. The setup, the money and the menu must all remain untouched.
    state.SetCarSetup(Preset("none"));
    state.SetMoney(3.0f);
    state.SetCurrentMission(1);
    Run("AutoSetting()");
    EXPECT_EQ(state.GetCarSetup().engine, "none");
    EXPECT_EQ(state.GetMoney(), 3.0f);
    EXPECT_EQ(GameMenuCommands(), Texts{});
}

TEST_F(ShopScriptFunctionsTest, AutoSettingWithMissionsBeyondThePresetsStartsAtTheLast)
{
    state.Engines().Add(ShopItem<PEngineItem>("a", 1));
    state.Engines().Add(ShopItem<PEngineItem>("b", 2));
    state.CarSetupPresets() = {Preset("a"), Preset("b")};
    state.SetMoney(100.0f);
    // Covers both ends of the 32-bit range and zero. The lowest value is written as a subtraction
    // because 2147483648 does not fit an int literal. Missions above the number of presets use the
    // last one, while zero and negative missions fit nothing.
    for (std::int32_t mission : {2147483647, 0, -2147483647 - 1})
    {
        state.SetCurrentMission(mission);
        // Clears the engine from the pass before, so that "b" from the first mission cannot be
        // mistaken for a result of the next.
        state.SetCarSetup(Preset(""));
        Run("AutoSetting()");
        EXPECT_EQ(state.GetCarSetup().engine, mission > 0 ? "b" : "") << mission;
    }
}

TEST_F(ShopScriptFunctionsTest, ActiveCarIsTheDisplayNameOfThePlayersModel)
{
    // Pairs of model and display name. Models with no special display name, such as "viper", come
    // back unchanged, and so does a name that already is a display name, such as "bmw_i745".
    const std::pair<const char*, const char*> names[] = {
        {"audi_tt", "audi_tt"},
        {"bmw", "bmw_i745"},
        {"gaz_3110_main", "gaz_z110"},
        {"volswagen_toureg", "volk_t"},
        {"uaz", "uaz_469"},
        {"zil_130_", "zil_130"},
        {"viper", "viper"},
        {"bmw_i745", "bmw_i745"},
        {"", ""},
    };
    for (const auto& [model, display] : names)
    {
        state.SetPlayerName(model);
        EXPECT_EQ(Results("GetActiveCar()"), Texts{display}) << model;
    }
}

TEST_F(ShopScriptFunctionsTest, WithoutGameStateEverythingIsEmpty)
{
    // With the pointer null, getters return defaults of the usual shape, so GetCarInfo still gives
    // eleven results, while the item info gives none.
    g_GameState = nullptr;
    Run("count, names = GetEngineNames()");
    EXPECT_EQ(runner.Global<int>("count"), 0);
    EXPECT_EQ(runner.GlobalList("names"), Texts{});
    EXPECT_EQ(Results("GetCarInfo()"), (Texts{"", "", "", "", "", "", "", "", "", "0", ""}));
    EXPECT_EQ(Results("GetMoney(), GetActiveCar(), IsValidGameDataName('x')"),
              (Texts{"0", "", "false"}));
    EXPECT_EQ(ResultCount("GetWeaponInfo('x')"), 0);
    // The functions that change state must do nothing here: Run would fail on a Lua error, and no
    // menu command may follow.
    Run("SetMoney(5) SetCarInfo('a') CommitCarSettings() AutoSetting()");
    EXPECT_EQ(GameMenuCommands(), Texts{});
}

} // namespace

// With a game state, a shop and save slots in place, no argument of any type
// makes one of the career functions fail, and no file outside the saves
// folder is made.
TEST_F(ShopScriptFunctionsTest, CareerFunctionsSurviveArgumentsOfAnyType)
{
    AddWeapons({{"a", 1}});
    // One empty preset gives AutoSetting something to work through instead of an empty list.
    state.CarSetupPresets() = {CPCarSetup()};
    folder.WriteFile("DATA/Saves/save0.sav", "");
    // Every function is called under pcall with every argument set, and failures are collected so
    // that one run shows them all. A name that is not registered is also caught, since calling nil
    // fails. The sets include NaN, numbers far beyond 32 bits, names with path parts, userdata, a
    // function, and twelve arguments, one more than SetCarInfo takes.
    Run(R"(
        local names = {
            'GetWeaponInfo', 'GetMineInfo', 'GetSuperWeaponInfo', 'GetBumperInfo',
            'GetEquipmentInfo', 'GetArmorInfo', 'GetEngineInfo', 'GetWeaponNames', 'GetMineNames',
            'GetSuperWeaponNames', 'GetBumperNames', 'GetEquipmentNames', 'GetArmorNames',
            'GetEngineNames', 'GetCarInfo', 'SetCarInfo', 'SetMoney', 'GetMoney',
            'IsValidGameDataName', 'CommitCarSettings', 'AutoSetting', 'GetActiveCar',
            'GetRealCarInfo', 'SaveGame', 'LoadGame', 'GetSaves', 'DeleteSave', 'NewPlayer',
            'InitPlayer', 'SetPlayerName', 'GetPlayerName', 'SetProfileName', 'GetProfileName',
            'SetCurrentMission', 'GetCurrentMission', 'SetCurrentRace', 'GetCurrentRace',
            'SetNumRacesPassed', 'GetNumRacesPassed', 'SetPoints', 'GetPoints', 'SetKills',
            'GetScore', 'SetPlayerType', 'SetPlayerMana', 'GetPlayerMana', 'SetMaxAbilityCount',
            'ClearGameData', 'SetDifficult', 'GetDifficult', 'SetDifficulty', 'GetDifficulty',
            'GetRecords', 'CheckPlayerRecords', 'SaveScore', 'AddScore', 'IsInTable',
            'SetScoreLine', 'GetScoreLine',
        }
        local argumentSets = {
            {}, {nil}, {{}}, {true, false}, {0/0, 1e300, -1e300}, {'', ''},
            {'../save0.sav', '/etc/passwd', 'C:\\save0.sav'}, {newproxy(), print},
            {-1, -2, -3, -4, -5, -6, -7, -8, -9, -10, -11, -12},
        }
        failures = {}
        for _, name in ipairs(names) do
            for _, arguments in ipairs(argumentSets) do
                local ok, message = pcall(_G[name], unpack(arguments))
                if not ok then table.insert(failures, name .. ': ' .. tostring(message)) end
            end
        end
    )");
    EXPECT_EQ(runner.GlobalList("failures"), Texts{});
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path()))
    {
        const std::string relative = entry.path().lexically_relative(folder.Path()).string();
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix. The score file is the one further file allowed beside the saves.
        const bool allowed = relative == "DATA" || relative.rfind("DATA/Saves", 0) == 0 ||
                             relative == "DATA/scores.dat";
        EXPECT_TRUE(allowed) << relative;
    }
}
