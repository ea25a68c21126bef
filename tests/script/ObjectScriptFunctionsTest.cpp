#include "core/PObject.h"
#include "tests/support/ScriptRunner.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace
{

class PlainObject : public CPObject
{
public:
    unsigned int GetInstanceSize() const override { return sizeof(PlainObject); }
    std::string GetTypeName() const override { return "PlainObject"; }
};

class ObjectScriptFunctionsTest : public testing::Test
{
protected:
    void Run(const std::string& code) { ASSERT_TRUE(runner.Run(code)) << runner.Error(); }

    ScriptRunner runner;
    PlainObject object;
};

} // namespace

TEST_F(ObjectScriptFunctionsTest, ObjectsRoundTripThroughText)
{
    runner.SetGlobalObject("object", &object);
    Run("text = PointerToString(object); back = StringToPointer(text); same = back == object");
    EXPECT_EQ(runner.Global<std::string>("text"), ObjectIdText(&object));
    EXPECT_EQ(runner.Global<void*>("back"), static_cast<CPObject*>(&object));
    EXPECT_TRUE(runner.Global<bool>("same"));
}

TEST_F(ObjectScriptFunctionsTest, NumericIdentityIsReadAsText)
{
    runner.SetGlobalObject("object", &object);
    Run("back = StringToPointer(tonumber(PointerToString(object)))");
    EXPECT_EQ(runner.Global<void*>("back"), static_cast<CPObject*>(&object));
}

TEST_F(ObjectScriptFunctionsTest, NoObjectIsANullUserdataNotNil)
{
    Run(R"(
        text = PointerToString(nil)
        none = StringToPointer('not a number')
        kind = type(none)
        isNil = none == nil
        sameAsZero = none == StringToPointer('0')
    )");
    EXPECT_EQ(runner.Global<std::string>("text"), "0");
    EXPECT_EQ(runner.GlobalType("none"), LUA_TLIGHTUSERDATA);
    EXPECT_EQ(runner.Global<void*>("none"), nullptr);
    EXPECT_EQ(runner.Global<std::string>("kind"), "userdata");
    EXPECT_FALSE(runner.Global<bool>("isNil"));
    EXPECT_TRUE(runner.Global<bool>("sameAsZero"));
}

TEST_F(ObjectScriptFunctionsTest, ForgedIdentitiesNameNoObject)
{
    const std::string inside = std::to_string(reinterpret_cast<std::intptr_t>(&object) + 4);
    Run("a = StringToPointer('12345'); b = StringToPointer('" + inside +
        "'); c = StringToPointer('-1'); d = StringToPointer('99999999999999999999999')");
    for (const char* name : {"a", "b", "c", "d"})
    {
        EXPECT_EQ(runner.GlobalType(name), LUA_TLIGHTUSERDATA) << name;
        EXPECT_EQ(runner.Global<void*>(name), nullptr) << name;
    }
}

TEST_F(ObjectScriptFunctionsTest, DeletedObjectsNameNoObject)
{
    auto doomed = std::make_unique<PlainObject>();
    runner.SetGlobalObject("doomed", doomed.get());
    Run("text = PointerToString(doomed)");
    doomed.reset();
    Run("back = StringToPointer(text); again = PointerToString(doomed)");
    EXPECT_EQ(runner.Global<void*>("back"), nullptr);
    EXPECT_EQ(runner.Global<std::string>("again"), "0");
}

TEST_F(ObjectScriptFunctionsTest, ValuesThatAreNoObjectGiveZero)
{
    Run("a = PointerToString(12); b = PointerToString('x'); c = PointerToString({}); "
        "d = PointerToString(newproxy and newproxy() or {})");
    for (const char* name : {"a", "b", "c", "d"})
        EXPECT_EQ(runner.Global<std::string>(name), "0") << name;
}

TEST_F(ObjectScriptFunctionsTest, StringToPointerChecksItsArgument)
{
    EXPECT_FALSE(runner.Run("StringToPointer({})"));
    EXPECT_NE(runner.Error().find("bad argument #1 to 'StringToPointer'"), std::string::npos)
        << runner.Error();
}
