/*
 * Compares the three script function tables with their name lists and with the globals of a
 * running Lua state. The helpers pair each table with its list and walk its entries up to the null
 * name that ends it. The first tests look at the tables alone, and the later ones start a runner
 * to see which function a name reaches and how it behaves when called.
 */
#include "script/ScriptFunctionNames.h"
#include "script/ScriptFunctionTables.h"

#include "tests/support/ScriptRunner.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{

// The views point into the global name lists and copy no text. The name is just a label for
// failure messages.
struct Table
{
    const char* name;
    const luaL_Reg* entries;
    std::vector<std::string_view> allNames;
};

template <std::size_t N>
std::vector<std::string_view> Names(const std::array<std::string_view, N>& names)
{
    return {names.begin(), names.end()};
}

std::vector<Table> Tables()
{
    return {{"A", g_ScriptFunctions, Names(g_ScriptFunctionNames)},
            {"B", g_ScriptFunctions2, Names(g_ScriptFunctionNames2)},
            {"C", g_ScriptFunctions3, Names(g_ScriptFunctionNames3)}};
}

// The null name is the sole stop, so a table without it would be read past its end.
std::vector<std::string_view> RegisteredNames(const luaL_Reg* entries)
{
    std::vector<std::string_view> names;
    for (; entries->name != nullptr; ++entries)
        names.emplace_back(entries->name);
    return names;
}

// Gives null for an unknown name. Two unknown names would compare equal, so tests assert that one
// side exists before they compare.
lua_CFunction Registered(const luaL_Reg* entries, std::string_view name)
{
    for (; entries->name != nullptr; ++entries)
    {
        if (name == entries->name)
            return entries->func;
    }
    return nullptr;
}

} // namespace

// The lists add up to 230 + 51 + 30 = 311 names but hold 309 different ones, so two entries repeat
// a name. A new function changes its list's size and usually this total.
TEST(ScriptRegistrationTest, NameListsHoldEveryRegistration)
{
    EXPECT_EQ(g_ScriptFunctionNames.size(), 230u);
    EXPECT_EQ(g_ScriptFunctionNames2.size(), 51u);
    EXPECT_EQ(g_ScriptFunctionNames3.size(), 30u);
    std::set<std::string_view> distinct(g_ScriptFunctionNames.begin(), g_ScriptFunctionNames.end());
    distinct.insert(g_ScriptFunctionNames2.begin(), g_ScriptFunctionNames2.end());
    distinct.insert(g_ScriptFunctionNames3.begin(), g_ScriptFunctionNames3.end());
    EXPECT_EQ(distinct.size(), 309u);
}

TEST(ScriptRegistrationTest, EveryRegisteredNameBelongsToItsTableInTableOrder)
{
    for (const Table& table : Tables())
    {
        const std::vector<std::string_view> registered = RegisteredNames(table.entries);
        EXPECT_FALSE(registered.empty()) << table.name;
        // The search goes on from behind the last match, so a name that is out of order is not
        // found. Names in the list that the table does not register are skipped without complaint.
        auto next = table.allNames.begin();
        for (std::string_view name : registered)
        {
            const auto found = std::find(next, table.allNames.end(), name);
            ASSERT_NE(found, table.allNames.end())
                << name << " is not a name of table " << table.name << " or out of order";
            next = found + 1;
        }
    }
}

TEST(ScriptRegistrationTest, TablesEndWithANullPair)
{
    for (const Table& table : Tables())
    {
        // Both halves are checked: an entry with a name needs a function, and the closing entry
        // must have neither.
        const luaL_Reg* entry = table.entries;
        while (entry->name != nullptr)
        {
            EXPECT_NE(entry->func, nullptr) << entry->name;
            ++entry;
        }
        EXPECT_EQ(entry->func, nullptr) << table.name;
    }
}

TEST(ScriptRegistrationTest, SharedBodiesAreOneFunction)
{
    // Any of the four names could serve as the reference, because they must share one function. It
    // is asserted first so that the comparisons below cannot pass on null.
    const lua_CFunction empty = Registered(g_ScriptFunctions, "SetBrightness");
    ASSERT_NE(empty, nullptr);
    for (const char* name : {"DumpAIInfo", "CreateArrow", "DrawArrow"})
        EXPECT_EQ(Registered(g_ScriptFunctions, name), empty) << name;
    ASSERT_NE(Registered(g_ScriptFunctions, "ClearTimer"), nullptr);
    EXPECT_EQ(Registered(g_ScriptFunctions, "ClearTimer"),
              Registered(g_ScriptFunctions2, "ClearGlobalTimer"));
}

TEST(ScriptRegistrationTest, EveryNameIsAGlobalOfItsLastRegistration)
{
    // Later tables overwrite earlier ones here, just as a later registration replaces a global in
    // Lua. A name found in two tables is thus expected to reach the later function.
    std::map<std::string, lua_CFunction> lastRegistered;
    for (const Table& table : Tables())
    {
        for (const luaL_Reg* entry = table.entries; entry->name != nullptr; ++entry)
            lastRegistered[entry->name] = entry->func;
    }
    ScriptRunner runner;
    lua_State* L = runner.State();
    for (const auto& [name, function] : lastRegistered)
    {
        lua_getglobal(L, name.c_str());
        EXPECT_EQ(lua_tocfunction(L, -1), function) << name;
        // Keeps the stack level while hundreds of names are looked up.
        lua_pop(L, 1);
    }
}

TEST(ScriptRegistrationTest, EmptyFunctionReturnsNothingWhateverItIsGiven)
{
    ScriptRunner runner;
    // Calls each function without arguments and again with three. select('#') counts results even
    // when they are nil, so a sum of 0 means that neither call returned anything.
    ASSERT_TRUE(runner.Run(R"(
        counts = {}
        for _, name in ipairs({'SetBrightness', 'DumpAIInfo', 'CreateArrow', 'DrawArrow'}) do
            table.insert(counts, select('#', _G[name]()) + select('#', _G[name](1, 'x', {})))
        end
    )")) << runner.Error();
    EXPECT_EQ(runner.GlobalList("counts"), (std::vector<std::string>{"0", "0", "0", "0"}));
}

// Whatever a script passes, a function either does its work or raises Lua's
// standard argument error; it never fails in another way.
TEST(ScriptRegistrationTest, EveryFunctionSurvivesArgumentsOfAnyType)
{
    TempFolder folder;
    ScriptRunner runner;
    // The sets mix missing, wrong, huge, negative and path-like arguments. An error passes only if
    // its message contains 'bad argument', searched as plain text, and other errors are collected
    // so that one run names every function concerned.
    ASSERT_TRUE(runner.Run(R"(
        local argumentSets = {
            {}, {nil}, {{}}, {true, false}, {0/0, 1e300, -1e300}, {'', ''},
            {'../x', '/etc/passwd', 'C:\\x'}, {newproxy(), print}, {-1, -2, -3, -4, -5, -6, -7},
        }
        failures = {}
        function Probe(name)
            for _, arguments in ipairs(argumentSets) do
                local ok, message = pcall(_G[name], unpack(arguments))
                if not ok and not string.find(tostring(message), 'bad argument', 1, true) then
                    table.insert(failures, name .. ': ' .. tostring(message))
                end
            end
        end
    )")) << runner.Error();
    // The functions run one after another in the same Lua state, so what one leaves behind is
    // still there for the next.
    for (const Table& table : Tables())
    {
        for (const luaL_Reg* entry = table.entries; entry->name != nullptr; ++entry)
            ASSERT_TRUE(runner.Run(std::string("Probe('") + entry->name + "')")) << runner.Error();
    }
    EXPECT_EQ(runner.GlobalList("failures"), std::vector<std::string>{});
    // Even path-like texts must not make a function start an outside program.
    EXPECT_TRUE(runner.ShellStarts().empty());
}
