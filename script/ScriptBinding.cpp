/*
 * Moves values between the Lua stack and engine code for the script functions. Numbers pass
 * through ClampToFinite before any narrowing, and objects are looked up by handle, so a stale or
 * made-up number gives null and is not used as an address. The push helpers each leave their value
 * on top of the stack, ready to be returned as a result.
 */
#include "script/ScriptBinding.h"

#include "core/Int32Conversion.h"
#include "core/PLog.h"
#include "core/PObjectHandles.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>

namespace script
{

namespace
{

// NaN as 0; infinities and finite numbers beyond `limit` clamped to +-limit.
double ClampToFinite(double value, double limit)
{
    // std::clamp cannot order a NaN, so it has to be replaced first.
    if (std::isnan(value))
        return 0.0;
    return std::clamp(value, -limit, limit);
}

} // namespace

double ReadNumber(lua_State* L, int index)
{
    return ClampToFinite(lua_tonumber(L, index), DBL_MAX);
}

float ReadFloat(lua_State* L, int index)
{
    // Clamping comes before the cast because converting a double outside float's range is
    // undefined; 1e300 becomes FLT_MAX.
    return static_cast<float>(ClampToFinite(ReadNumber(L, index), FLT_MAX));
}

std::int32_t ReadInt(lua_State* L, int index)
{
    return TruncateToInt32(ReadNumber(L, index));
}

bool ReadBool(lua_State* L, int index)
{
    return lua_toboolean(L, index) != 0;
}

bool ReadString(lua_State* L, int index, std::string& text)
{
    std::size_t length = 0;
    const char* chars = lua_tolstring(L, index, &length);
    if (chars == nullptr)
        return false;
    text.assign(chars, length);
    return true;
}

std::string_view ReadCheckedString(lua_State* L, int index)
{
    std::size_t length = 0;
    const char* chars = luaL_checklstring(L, index, &length);
    return {chars, length};
}

CPObject* ReadObject(lua_State* L, int index)
{
    // lua_touserdata also answers for full userdata, with its block address, which would then be
    // looked up as a handle.
    if (lua_type(L, index) != LUA_TLIGHTUSERDATA)
        return nullptr;
    return ObjectOfHandle(reinterpret_cast<std::uintptr_t>(lua_touserdata(L, index)));
}

std::string ObjectToText(const CPObject* object)
{
    return ObjectHandleText(object);
}

CPObject* ObjectFromText(std::string_view text)
{
    ObjectHandle handle = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), handle);
    // The whole text must be consumed: "12a" stops at the letter and is refused, as are empty text
    // and a number too large for ObjectHandle.
    if (error != std::errc() || end != text.data() + text.size())
        return nullptr;
    return ObjectOfHandle(handle);
}

CPObject* ObjectFromNumber(double number)
{
    constexpr double kExactLimit = 9007199254740992.0; // 2^53: doubles are exact below it
    // The range test is negated so that NaN fails too. It also keeps the cast below defined, and a
    // fraction such as 3.5 is refused by the trunc check.
    if (!(number > 0.0 && number < kExactLimit) || std::trunc(number) != number)
        return nullptr;
    return ObjectOfHandle(static_cast<ObjectHandle>(number));
}

bool ReserveStack(lua_State* L, int count)
{
    if (lua_checkstack(L, count) != 0)
        return true;
    GetLog().Print(0, "Script stack cannot hold %d more values\n", count);
    return false;
}

void PushNumber(lua_State* L, double value)
{
    lua_pushnumber(L, value);
}

void PushString(lua_State* L, const std::string& text)
{
    lua_pushlstring(L, text.data(), text.size());
}

void PushBool(lua_State* L, bool value)
{
    lua_pushboolean(L, value ? 1 : 0);
}

void PushObject(lua_State* L, const CPObject* object)
{
    const ObjectHandle handle = HandleOf(object);
    lua_pushlightuserdata(L, reinterpret_cast<void*>(static_cast<std::uintptr_t>(handle)));
}

void PushStringList(lua_State* L, const std::vector<std::string>& texts)
{
    lua_newtable(L);
    for (std::size_t i = 0; i < texts.size(); ++i)
    {
        lua_pushnumber(L, static_cast<double>(i + 1));
        PushString(L, texts[i]);
        lua_settable(L, -3);
    }
}

void SetField(lua_State* L, int key)
{
    lua_pushnumber(L, key);
    // The stack holds table, value, key here; moving the key below the value gives the order
    // lua_settable expects.
    lua_insert(L, -2);
    lua_settable(L, -3);
}

void ReportFailure(const char* what) noexcept
{
    try
    {
        GetLog().Print(0, "Script function failed: %s\n", what);
    }
    catch (...)
    {
        // The log itself could not keep the report; the function still returns.
    }
}

int DoNothing(lua_State*)
{
    return 0;
}

} // namespace script
