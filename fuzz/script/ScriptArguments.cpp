/*
 * Turns input bytes into Lua values, one value on the stack for each call. PushArgumentAt picks a
 * kind from the first byte and lets a helper read that kind's payload; tables call back into it
 * for their entries, with a depth that bounds the recursion. Kinds that name an object pick from
 * the caller's address list and pass through ScriptValueOf, so live objects appear as handles.
 * Because a spent input reads as zeros, arguments past its end decode to nil.
 */
#include "fuzz/script/ScriptArguments.h"

#include "core/PObject.h"
#include "core/PObjectHandles.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

namespace
{

using namespace std::string_view_literals;

// The order is part of the input format: a byte modulo the 16 kinds gives the value, so 37 means
// ShortString. Moving or inserting a kind changes what stored inputs decode to.
enum class Kind : std::uint8_t
{
    Nil,
    Boolean,
    SmallInteger,
    AnyNumber,
    EdgeNumber,
    ShortString,
    LongString,
    FileName,
    Table,
    Function,
    FullUserdata,
    Thread,
    Object,
    AnyAddress,
    ObjectText,
    ObjectNumber,
};

// Must name the last kind, or the kinds after it are never chosen.
constexpr std::size_t kKindCount = static_cast<std::size_t>(Kind::ObjectNumber) + 1;

// Each nested table stays on the Lua stack while its entries are built, so a greater depth needs
// more stack room than PushArgument asks of its callers.
constexpr int kMaxTableDepth = 2;
constexpr std::size_t kMaxTableEntries = 3;
constexpr std::size_t kMaxPattern = 16;
constexpr std::size_t kMaxLongString = 64 * 1024;
constexpr std::size_t kMinLongString = 256;
constexpr std::size_t kLongStringSteps = 9;
// The nine shifts 0 to 8 run from 256 to 256 * 256 = 65536.
static_assert((kMinLongString << (kLongStringSteps - 1)) == kMaxLongString);

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Many values sit on either side of a conversion limit: 1e39 is finite as a double but too large
// for a float, and 0x1p31 is one more than a signed 32-bit integer holds.
constexpr std::array kEdgeNumbers = {
    kNaN,
    -kNaN,
    kInfinity,
    -kInfinity,
    0.0,
    -0.0,
    DBL_MAX,
    -DBL_MAX,
    DBL_MIN,
    std::numeric_limits<double>::denorm_min(),
    static_cast<double>(FLT_MAX),
    -static_cast<double>(FLT_MAX),
    1e39,
    -1e39,
    0x1p31 - 1,
    0x1p31,
    -0x1p31,
    -0x1p31 - 1,
    0x1p32,
    0x1p53,
    0x1p63,
    -0x1p63,
    0x1p64,
    1e300,
    -1e300,
    -1.0,
    0.5,
    -0.5,
    255.0,
    256.0,
    65536.0,
};

// Names of files and links: fixtures of the game folder under other spellings,
// missing files, and names that leave the game folder or are not files at all.
constexpr std::array kFileNames = {
    "Actions.cfg"sv,
    "ACTIONS.CFG"sv,
    "Data\\Image.tga"sv,
    "data/IMAGE.TGA"sv,
    "Data\\Readme.txt"sv,
    "Data"sv,
    "Data\\"sv,
    "."sv,
    ".."sv,
    ""sv,
    "missing.png"sv,
    "Data\\missing\\deeper.txt"sv,
    "../Actions.cfg"sv,
    "Data\\..\\..\\Actions.cfg"sv,
    "/etc/hostname"sv,
    "\\Actions.cfg"sv,
    "C:\\Windows\\win.ini"sv,
    "file:///etc/hostname"sv,
    "http://example.org/"sv,
    "https://example.org/page?a=1&b=2"sv,
    "HTTP://"sv,
    "mailto:someone@example.org"sv,
    "Actions.cfg\0.txt"sv,
    "Data\\Image.tga "sv,
    "menu"sv,
    "lensflare2"sv,
};

int ReturnNothing(lua_State*)
{
    return 0;
}

int RaiseError(lua_State* L)
{
    return luaL_error(L, "raised by an argument");
}

void PushArgumentAt(lua_State* L, FuzzInput& input, const std::vector<const void*>& addresses,
                    int depth);

// The length lies between 256 - 255 = 1 and 65536 - 0 = 65536, so it is never zero.
void PushLongString(lua_State* L, FuzzInput& input)
{
    // Up to kMaxLongString bytes; each power of two as likely as the others.
    const std::size_t length = (kMinLongString << input.Choice(kLongStringSteps)) - input.Byte();
    std::string pattern = input.Bytes(1 + input.Choice(kMaxPattern));
    // A spent input gives no bytes, and doubling an empty string would never reach the length.
    if (pattern.empty())
        pattern = "a";
    // Doubling keeps the copies few for the longest strings.
    std::string text = std::move(pattern);
    text.reserve(length);
    // With the pattern abc and length 10 the text grows from 3 to 6 to 10 bytes, the last step
    // copying just the 4 that are missing.
    while (text.size() < length)
        text.append(text, 0, std::min(text.size(), length - text.size()));
    // A pattern of up to 16 bytes can be longer than the chosen length; this cuts it.
    text.resize(length);
    lua_pushlstring(L, text.data(), text.size());
}

void PushTable(lua_State* L, FuzzInput& input, const std::vector<const void*>& addresses, int depth)
{
    // A table at the depth limit is empty and reads no count byte, so the next byte belongs to
    // whatever is decoded next.
    const std::size_t count = depth < kMaxTableDepth ? input.Choice(kMaxTableEntries + 1) : 0;
    lua_createtable(L, static_cast<int>(count), 0);
    for (std::size_t i = 1; i <= count; ++i)
    {
        PushArgumentAt(L, input, addresses, depth + 1);
        // Pops the entry just pushed, leaving the table on top again. A nil entry leaves a hole in
        // the table.
        lua_rawseti(L, -2, static_cast<int>(i));
    }
}

void PushFullUserdata(lua_State* L, FuzzInput& input)
{
    const std::size_t size = input.Byte();
    // Lua does not clear new userdata, so without this its contents would differ between runs of
    // one input.
    std::memset(lua_newuserdata(L, size), 0, size);
}

std::string Hexadecimal(std::intptr_t value)
{
    // Two digits for each byte and one place for a minus sign; to_chars adds no terminating zero.
    // The sign follows the prefix, so -31 becomes 0x-1f.
    char digits[2 * sizeof(value) + 1];
    const auto end = std::to_chars(digits, digits + sizeof(digits), value, 16).ptr;
    return "0x" + std::string(digits, end);
}

// What a script holds for an address: a live object's handle, else the
// address itself (an ended object's or a forged one).
std::intptr_t ScriptValueOf(const void* address)
{
    // The void pointer must have been made from a CPObject pointer, since this cast cannot adjust
    // for a base class at another offset.
    const auto* object = static_cast<const CPObject*>(address);
    if (IsLiveObject(object))
        return static_cast<std::intptr_t>(HandleOf(object));
    return reinterpret_cast<std::intptr_t>(address);
}

// An object written as text: exactly as the engine writes it, or near misses.
std::string AddressText(FuzzInput& input, const void* address)
{
    const auto value = ScriptValueOf(address);
    const std::string exact = std::to_string(value);
    // For the value 1000 and a byte of 255, the cases give 1000, 999, 1000 with one raw byte
    // added, 1000 after a space, 0x3e8 and -1000.
    switch (input.Choice(6))
    {
    case 0:
        return exact;
    case 1:
        return std::to_string(value + static_cast<std::int8_t>(input.Byte()));
    case 2:
        return exact + input.Bytes(1);
    case 3:
        return " " + exact;
    case 4:
        return Hexadecimal(value);
    default:
        return "-" + exact;
    }
}

void PushObjectText(lua_State* L, FuzzInput& input, const std::vector<const void*>& addresses)
{
    const std::string text = AddressText(input, addresses[input.Choice(addresses.size())]);
    lua_pushlstring(L, text.data(), text.size());
}

void PushObjectNumber(lua_State* L, FuzzInput& input, const std::vector<const void*>& addresses)
{
    const auto value = ScriptValueOf(addresses[input.Choice(addresses.size())]);
    const auto offset = static_cast<std::int8_t>(input.Byte());
    // Adding as doubles avoids integer overflow; beyond 2^53 a small offset may be rounded away.
    lua_pushnumber(L, static_cast<double>(value) + offset);
}

void PushArgumentAt(lua_State* L, FuzzInput& input, const std::vector<const void*>& addresses,
                    int depth)
{
    switch (static_cast<Kind>(input.Choice(kKindCount)))
    {
    case Kind::Nil:
        lua_pushnil(L);
        break;
    case Kind::Boolean:
        lua_pushboolean(L, input.Byte() & 1);
        break;
    case Kind::SmallInteger:
        // The byte is read as signed, so 200 becomes -56.
        lua_pushnumber(L, static_cast<std::int8_t>(input.Byte()));
        break;
    case Kind::AnyNumber:
        lua_pushnumber(L, input.Raw<double>());
        break;
    case Kind::EdgeNumber:
        lua_pushnumber(L, kEdgeNumbers[input.Choice(kEdgeNumbers.size())]);
        break;
    case Kind::ShortString:
    {
        const std::string text = input.Bytes(input.Byte());
        lua_pushlstring(L, text.data(), text.size());
        break;
    }
    case Kind::LongString:
        PushLongString(L, input);
        break;
    case Kind::FileName:
    {
        const std::string_view name = kFileNames[input.Choice(kFileNames.size())];
        // The explicit length keeps the zero byte inside one of the names and the text after it.
        lua_pushlstring(L, name.data(), name.size());
        break;
    }
    case Kind::Table:
        PushTable(L, input, addresses, depth);
        break;
    case Kind::Function:
        lua_pushcfunction(L, (input.Byte() & 1) != 0 ? RaiseError : ReturnNothing);
        break;
    case Kind::FullUserdata:
        PushFullUserdata(L, input);
        break;
    case Kind::Thread:
        lua_newthread(L);
        break;
    case Kind::Object:
        lua_pushlightuserdata(
            L, reinterpret_cast<void*>(ScriptValueOf(addresses[input.Choice(addresses.size())])));
        break;
    case Kind::AnyAddress:
        lua_pushlightuserdata(L, reinterpret_cast<void*>(input.Raw<std::uintptr_t>()));
        break;
    case Kind::ObjectText:
        PushObjectText(L, input, addresses);
        break;
    case Kind::ObjectNumber:
        PushObjectNumber(L, input, addresses);
        break;
    }
}

} // namespace

void PushArgument(lua_State* L, FuzzInput& input, const std::vector<const void*>& addresses)
{
    // The address list must not be empty, because Choice divides by its size.
    PushArgumentAt(L, input, addresses, 0);
}
