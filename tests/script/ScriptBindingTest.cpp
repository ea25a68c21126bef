/*
 * Checks the conversions between the Lua stack and C++: numbers become finite values within range,
 * missing or unfit arguments become defaults, and objects travel as handles that must name a live
 * object. The parameterised suites let Lua evaluate an expression and read the result from the
 * stack top, while other tests push several values and read them by position. The last group
 * covers handles as text or numbers and the wrapper that keeps C++ exceptions out of Lua.
 */
#include "script/ScriptBinding.h"
#include "core/PObjectHandles.h"

#include "core/PLog.h"
#include "tests/script/LuaStack.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>

namespace
{

class PlainObject : public CPObject
{
public:
    unsigned int GetInstanceSize() const override { return sizeof(PlainObject); }
    std::string GetTypeName() const override { return "PlainObject"; }
};

// No object of this type is created. It serves as the wrong kind when a live PlainObject is read
// with a type.
class OtherObject : public CPObject
{
public:
    unsigned int GetInstanceSize() const override { return sizeof(OtherObject); }
    std::string GetTypeName() const override { return "OtherObject"; }
};

// Pushes a Lua value given as an expression, e.g. "0/0" or "{}".
void PushValue(lua_State* L, const std::string& expression)
{
    // The added "return" turns an expression into a chunk with one result. The call replaces the
    // loaded chunk by that result, so the stack grows by one value.
    const std::string chunk = "return " + expression;
    // A failed assertion leaves only this helper, not the calling test, which would then read
    // whatever lies on the stack.
    ASSERT_EQ(luaL_loadstring(L, chunk.c_str()), 0);
    ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
}

// The expression is Lua source, so "'12.9'" is a string holding a number and "nil" is a real nil.
struct IntCase
{
    const char* expression;
    std::int32_t value;
};

class ReadIntCases : public testing::TestWithParam<IntCase>
{
};

struct FloatCase
{
    const char* expression;
    float value;
};

// Makes the test framework name a failing case by its expression instead of by the raw bytes of
// the struct.
void PrintTo(const FloatCase& c, std::ostream* out)
{
    *out << c.expression;
}

class ReadFloatCases : public testing::TestWithParam<FloatCase>
{
};

struct NumberCase
{
    const char* expression;
    double value;
};

void PrintTo(const NumberCase& c, std::ostream* out)
{
    *out << c.expression;
}

class ReadNumberCases : public testing::TestWithParam<NumberCase>
{
};

// The value is pushed before the throw, so the wrapper has something on the stack that it must not
// hand over as a result.
int Throwing(lua_State* L)
{
    lua_pushnumber(L, 1);
    throw std::runtime_error("broken");
}

} // namespace

TEST_P(ReadIntCases, TruncateTowardZeroAndClamp)
{
    LuaStack L;
    PushValue(L, GetParam().expression);
    EXPECT_EQ(script::ReadInt(L, -1), GetParam().value);
}

// -2.7 gives -2, so the fraction is dropped and not rounded down. 1e12 and infinity stop at the
// largest 32-bit value. NaN has no place in the order, so clamping alone cannot handle it and it
// needs its own way to 0.
INSTANTIATE_TEST_SUITE_P(Values, ReadIntCases,
                         testing::Values(IntCase{"2.7", 2}, IntCase{"-2.7", -2},
                                         IntCase{"'12.9'", 12},
                                         IntCase{"1e12", std::numeric_limits<std::int32_t>::max()},
                                         IntCase{"-1e12", std::numeric_limits<std::int32_t>::min()},
                                         IntCase{"1/0", std::numeric_limits<std::int32_t>::max()},
                                         IntCase{"0/0", 0}, IntCase{"nil", 0}, IntCase{"'text'", 0},
                                         IntCase{"true", 0}, IntCase{"{}", 0}));

TEST_P(ReadFloatCases, AreFiniteAndClampedToTheFloatRange)
{
    LuaStack L;
    PushValue(L, GetParam().expression);
    EXPECT_EQ(script::ReadFloat(L, -1), GetParam().value);
}

// 1e300 is a finite double but lies far beyond the float range, so it has to be clamped before the
// conversion. Texts such as '-inf' must end in the same limits as the numbers.
INSTANTIATE_TEST_SUITE_P(Values, ReadFloatCases,
                         testing::Values(FloatCase{"0/0", 0.0f}, FloatCase{"-(0/0)", 0.0f},
                                         FloatCase{"'nan'", 0.0f}, FloatCase{"1/0", FLT_MAX},
                                         FloatCase{"-1/0", -FLT_MAX}, FloatCase{"'-inf'", -FLT_MAX},
                                         FloatCase{"1e300", FLT_MAX}, FloatCase{"-1e300", -FLT_MAX},
                                         FloatCase{"0.5", 0.5f}, FloatCase{"nil", 0.0f}));

TEST_P(ReadNumberCases, AreFinite)
{
    LuaStack L;
    PushValue(L, GetParam().expression);
    EXPECT_EQ(script::ReadNumber(L, -1), GetParam().value);
}

// Here 1e300 fits and stays as it is, while the text '1e999' exceeds even a double and ends at
// DBL_MAX.
INSTANTIATE_TEST_SUITE_P(Values, ReadNumberCases,
                         testing::Values(NumberCase{"0/0", 0.0}, NumberCase{"'nan'", 0.0},
                                         NumberCase{"1/0", DBL_MAX}, NumberCase{"-1/0", -DBL_MAX},
                                         NumberCase{"'1e999'", DBL_MAX}, NumberCase{"1e300", 1e300},
                                         NumberCase{"-2.5", -2.5}, NumberCase{"'text'", 0.0}));

TEST(ScriptBindingTest, AbsentArgumentsReadAsDefaults)
{
    LuaStack L;
    // A failed string read must leave its target alone, so a caller can put a default there
    // beforehand.
    std::string text = "kept";
    EXPECT_EQ(script::ReadNumber(L, 1), 0.0);
    EXPECT_FALSE(script::ReadBool(L, 1));
    EXPECT_FALSE(script::ReadString(L, 1, text));
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(script::ReadObject(L, 1), nullptr);
}

TEST(ScriptBindingTest, FloatsBeyondTheirRangeAreClamped)
{
    LuaStack L;
    // The values stay on the stack and are read by position from the bottom, as a function reads
    // its arguments.
    PushValue(L, "1e300");
    PushValue(L, "-1e300");
    PushValue(L, "0.5");
    EXPECT_EQ(script::ReadFloat(L, 1), FLT_MAX);
    EXPECT_EQ(script::ReadFloat(L, 2), -FLT_MAX);
    EXPECT_EQ(script::ReadFloat(L, 3), 0.5f);
}

// Follows Lua's idea of truth, not C's: a zero and an empty string are true, and only false and
// nil are not.
TEST(ScriptBindingTest, ZeroAndEmptyTextAreTrue)
{
    LuaStack L;
    for (const char* expression : {"0", "''", "{}"})
    {
        PushValue(L, expression);
        EXPECT_TRUE(script::ReadBool(L, -1)) << expression;
    }
    PushValue(L, "false");
    EXPECT_FALSE(script::ReadBool(L, -1));
}

TEST(ScriptBindingTest, StringsAreReadFromStringsAndNumbersOnly)
{
    LuaStack L;
    std::string text;
    PushValue(L, "5");
    EXPECT_TRUE(script::ReadString(L, -1, text));
    EXPECT_EQ(text, "5");
    // Lua receives the escape \0 and builds a string of three bytes. The expected text needs its
    // length too, since it would otherwise end after the "a".
    PushValue(L, "'a\\0b'");
    EXPECT_TRUE(script::ReadString(L, -1, text));
    EXPECT_EQ(text, std::string("a\0b", 3));
    PushValue(L, "{}");
    EXPECT_FALSE(script::ReadString(L, -1, text));
}

TEST(ScriptBindingTest, ObjectsAreReadOnlyWhileLiveAndOfTheExpectedKind)
{
    LuaStack L;
    PlainObject plain;
    // An object destroyed in storage that stays valid: its address names no object.
    alignas(PlainObject) std::byte goneStorage[sizeof(PlainObject)];
    (new (goneStorage) PlainObject)->~PlainObject();
    int notAnObject = 0;
    // The pushes fix the positions read below: 1 is the handle, 2 the address of the destroyed
    // object, 3 the address of an int, 4 a full userdata block and 5 the right handle as a plain
    // number. Only the first may give an object.
    script::PushObject(L, &plain);
    lua_pushlightuserdata(L, goneStorage);
    lua_pushlightuserdata(L, &notAnObject); // addresses are no handles
    lua_newuserdata(L, 64);
    lua_pushnumber(L, static_cast<double>(HandleOf(&plain)));
    EXPECT_EQ(script::ReadObject(L, 1), &plain);
    EXPECT_EQ(script::ReadObject<PlainObject>(L, 1), &plain);
    EXPECT_EQ(script::ReadObject<OtherObject>(L, 1), nullptr);
    for (int index = 2; index <= 5; ++index)
        EXPECT_EQ(script::ReadObject(L, index), nullptr) << "argument " << index;
}

// A script therefore gets a value that differs from nil and counts as true, even though it stands
// for no object.
TEST(ScriptBindingTest, NullObjectIsALightUserdataNotNil)
{
    LuaStack L;
    script::PushObject(L, nullptr);
    EXPECT_EQ(lua_type(L, -1), LUA_TLIGHTUSERDATA);
    EXPECT_EQ(lua_touserdata(L, -1), nullptr);
}

TEST(ScriptBindingTest, ObjectTextIsTheHandleAndRoundTrips)
{
    PlainObject plain;
    const std::string text = script::ObjectToText(&plain);
    EXPECT_EQ(text, std::to_string(HandleOf(&plain)));
    EXPECT_EQ(script::ObjectFromText(text), &plain);
    EXPECT_EQ(script::ObjectToText(nullptr), "0");
}

TEST(ScriptBindingTest, TextNamingNoLiveObjectGivesNull)
{
    PlainObject plain;
    const std::string text = script::ObjectToText(&plain);
    auto gone = std::make_unique<PlainObject>();
    const std::string goneText = script::ObjectToText(gone.get());
    gone.reset();
    // The low kSlotBits bits stay the same and the part above them grows by one. The text thus
    // points at the slot of a live object but with a generation that does not match.
    const std::string nextGeneration =
        std::to_string(HandleOf(&plain) + (ObjectHandle{1} << CPObjectSlots::kSlotBits));
    // The whole text must be a plain decimal handle. A suffix, a leading space, a sign or a number
    // too large for a handle gives null, even when the rest is right.
    for (const std::string& bad :
         {std::string("0"), std::string("abc"), text + "x", " " + text, std::string(""), "-" + text,
          std::string("99999999999999999999999"), goneText, nextGeneration})
        EXPECT_EQ(script::ObjectFromText(bad), nullptr) << bad;
}

TEST(ScriptBindingTest, StringListIsFilledAtTheStackTop)
{
    LuaStack L;
    // Two values already lie on the stack, so the new table sits at position 3. A function that
    // filled position 1 or disturbed the numbers would be caught.
    lua_pushnumber(L, 1);
    lua_pushnumber(L, 2);
    script::PushStringList(L, {"a", "b"});
    ASSERT_EQ(lua_gettop(L), 3);
    EXPECT_EQ(lua_objlen(L, 3), 2u);
    lua_rawgeti(L, 3, 2);
    EXPECT_STREQ(lua_tostring(L, -1), "b");
    EXPECT_EQ(lua_tonumber(L, 2), 2.0);
}

TEST(ScriptBindingTest, ExceptionsStayInsideTheFunction)
{
    LuaStack L;
    GetLog().ClearReports();
    lua_pushcfunction(L, script::Guarded<Throwing>);
    // The call itself must succeed, since the wrapper turns the exception into a log report. It
    // returns no results, so the number pushed before the throw is gone too.
    ASSERT_EQ(lua_pcall(L, 0, LUA_MULTRET, 0), 0);
    EXPECT_EQ(lua_gettop(L), 0);
    ASSERT_EQ(GetLog().Reports().size(), 1u);
    EXPECT_NE(GetLog().Reports().front().text.find("broken"), std::string::npos);
}

TEST(ScriptBindingTest, NumbersNameObjectsOnlyWhenExact)
{
    PlainObject plain;
    const auto handle = static_cast<double>(HandleOf(&plain));
    EXPECT_EQ(script::ObjectFromNumber(handle), &plain);
    const double nextGeneration = handle + (1 << CPObjectSlots::kSlotBits);
    // Adding 0.5 would give the right handle again if the fraction were simply cut off. NaN and
    // 1e300 have no integer value to convert to, so they must be refused before the conversion.
    for (double bad : {0.0, handle + 0.5, -handle, nextGeneration, 1e300, -1e300, std::nan("")})
        EXPECT_EQ(script::ObjectFromNumber(bad), nullptr) << bad;
}
