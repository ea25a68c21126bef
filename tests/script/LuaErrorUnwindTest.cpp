// Lua is built as C++: an error raised inside a script function unwinds its
// frame like an exception, running the destructors of what it holds, and
// reaches the script's protected call unchanged.

#include "script/ScriptBinding.h"
#include "tests/support/ScriptRunner.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

// Counts its destruction in the int named by the function's first upvalue; it
// also holds heap memory, so a skipped destructor shows as a leak too.
class DestructionCounter
{
public:
    explicit DestructionCounter(lua_State* L)
        : m_destroyed(*static_cast<int*>(lua_touserdata(L, lua_upvalueindex(1)))), m_held(64)
    {
    }
    ~DestructionCounter() { ++m_destroyed; }
    DestructionCounter(const DestructionCounter&) = delete;
    DestructionCounter& operator=(const DestructionCounter&) = delete;

private:
    int& m_destroyed;
    std::vector<int> m_held;
};

// Reads a checked number as its second argument while it holds a counter.
int CheckSecondWhileHolding(lua_State* L)
{
    const DestructionCounter counter(L);
    lua_pushnumber(L, luaL_checknumber(L, 2));
    return 1;
}

// Makes tables while it holds a counter; each one gives the collector a step.
int AllocateWhileHolding(lua_State* L)
{
    constexpr int kTables = 100000;
    const DestructionCounter counter(L);
    for (int i = 0; i < kTables; ++i)
    {
        lua_newtable(L);
        lua_pop(L, 1);
    }
    return 0;
}

// The collector steps at every allocation from here on, and the next cycle
// finds a dropped object whose finalizer raises an error. The chunk's own
// statements between the drop and the next call allocate nothing.
constexpr const char* kDropFailingFinalizer = R"(
    collectgarbage('setpause', 0)
    collectgarbage('collect')
    local function Drop()
        local proxy = newproxy(true)
        getmetatable(proxy).__gc = function() error('finalizer failed') end
    end
    Drop()
)";

class LuaErrorUnwindTest : public testing::Test
{
protected:
    void Register(const char* name, lua_CFunction function)
    {
        lua_State* L = runner.State();
        lua_pushlightuserdata(L, &destroyed);
        lua_pushcclosure(L, function, 1);
        lua_setglobal(L, name);
    }
    // Runs code that must fail with `message`, before its last statement.
    void ExpectFailure(const std::string& code, const std::string& message)
    {
        EXPECT_FALSE(runner.Run("reached = false\n" + code + "\nreached = true"));
        EXPECT_NE(runner.Error().find(message), std::string::npos) << runner.Error();
        EXPECT_FALSE(runner.Global<bool>("reached"));
    }

    ScriptRunner runner;
    int destroyed = 0;
};

} // namespace

TEST_F(LuaErrorUnwindTest, BadArgumentRunsTheDestructorsOfTheFunction)
{
    Register("CheckSecond", script::Guarded<CheckSecondWhileHolding>);
    ExpectFailure("CheckSecond('first', {})", "bad argument #2 to 'CheckSecond'");
    EXPECT_EQ(destroyed, 1);

    ASSERT_TRUE(runner.Run("second = CheckSecond('first', 7)")) << runner.Error();
    EXPECT_EQ(runner.Global<double>("second"), 7.0);
    EXPECT_EQ(destroyed, 2);
}

TEST_F(LuaErrorUnwindTest, FinalizerErrorDuringAnAllocationRunsTheDestructorsOfTheFunction)
{
    Register("Allocate", script::Guarded<AllocateWhileHolding>);
    ExpectFailure(std::string(kDropFailingFinalizer) + "Allocate()", "finalizer failed");
    EXPECT_EQ(destroyed, 1);

    ASSERT_TRUE(runner.Run("Allocate()")) << runner.Error();
    EXPECT_EQ(destroyed, 2);
}

// SplitString holds its tokenizer and the current token while it pushes the
// tokens; the sanitizer build reports them if the error skips their destructors.
TEST_F(LuaErrorUnwindTest, FinalizerErrorWhileSplitStringPushesTokensReachesTheScript)
{
    ASSERT_TRUE(runner.Run(R"(
        local numbers = {}
        for i = 1, 2000 do numbers[i] = 'token number ' .. i end
        text = table.concat(numbers, ',')
    )")) << runner.Error();
    ExpectFailure(std::string(kDropFailingFinalizer) + "SplitString(text, ',')",
                  "finalizer failed");

    ASSERT_TRUE(runner.Run("tokens = {SplitString(text, ',')}")) << runner.Error();
    const std::vector<std::string> tokens = runner.GlobalList("tokens");
    ASSERT_EQ(tokens.size(), 2000u);
    EXPECT_EQ(tokens.back(), "token number 2000");
}
