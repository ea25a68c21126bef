#pragma once
// The conventions every script function follows: how arguments are read, how
// results are pushed, and how engine objects cross into scripts.
//
// Arguments are read by position. Unchecked readers never fail: a number that
// is not one reads as 0, a missing string as no string, a missing object as
// null. Numbers read are always finite: NaN reads as 0, an infinity as the
// largest finite value of the reader's type with its sign. Checked readers
// raise Lua's standard argument error. Lua is built as C++, so its errors
// unwind as exceptions and run the destructors of the objects a function
// holds; a function may read a checked argument anywhere.
//
// Engine objects cross as light userdata holding the object's handle (see
// core/PObjectHandles.h), never its address; "no object" is a light userdata
// holding null. Every number the engine hands to scripts (a light userdata,
// PointerToString's text, an object named in a command's parameters) is a
// handle, and a handle names its object only while that object lives: once
// it has ended the handle reads as null for the life of the process, whatever
// is made since at its address or in its slot. A number that is no handle of
// a live object reads as null too. The engine holds no reference on the
// script's behalf; a function that keeps an object across engine calls holds
// a CPRefPtrT for the duration.
//
// A function returns the number of results it pushed. Every function is
// registered through Guarded<>, which keeps the engine's exceptions inside
// it: a function that throws one is logged and returns no results. Lua's own
// errors pass through to the protected call that runs the script.

#include "core/PObject.h"

#include <cstdint>
#include <lua.hpp>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace script
{

// Unchecked readers.
// The number; NaN gives 0, infinities are clamped to the largest finite double.
double ReadNumber(lua_State* L, int index);
// The number narrowed to a 32-bit float; numbers beyond its range, infinities
// included, are clamped to the largest finite float; NaN gives 0.
float ReadFloat(lua_State* L, int index);
// The number truncated toward zero, clamped to 32 bits; NaN gives 0.
std::int32_t ReadInt(lua_State* L, int index);
// False only for nil, false and an absent argument.
bool ReadBool(lua_State* L, int index);
// A string or a number (converted to a string in place); false for anything else.
bool ReadString(lua_State* L, int index, std::string& text);

// Checked reader: a string or a number, else the standard argument error. The
// view lives as long as the argument stays on the stack.
std::string_view ReadCheckedString(lua_State* L, int index);

// The live engine object at `index`, or null.
CPObject* ReadObject(lua_State* L, int index);
// The live engine object of kind T at `index`, or null. An object of exactly
// kind T, the common case, is recognised without a search of its class tree.
template <class T> T* ReadObject(lua_State* L, int index)
{
    CPObject* object = ReadObject(L, index);
    if (object != nullptr && typeid(*object) == typeid(T))
        return static_cast<T*>(object);
    return dynamic_cast<T*>(object);
}
// An object's handle as decimal text ("0" for null), and back: the live
// object the text names, or null for text that is not a whole decimal number
// or names no live object.
std::string ObjectToText(const CPObject* object);
CPObject* ObjectFromText(std::string_view text);
// The live engine object whose handle is `number`, or null. Handles lie below
// 2^53, so a script that keeps one as a number keeps it exact.
CPObject* ObjectFromNumber(double number);

// Makes room for `count` more values; false (and logged) when the stack cannot grow.
bool ReserveStack(lua_State* L, int count);

void PushNumber(lua_State* L, double value);
void PushString(lua_State* L, const std::string& text);
void PushBool(lua_State* L, bool value);
// A light userdata holding the object's handle (null stays null).
void PushObject(lua_State* L, const CPObject* object);
// A new table holding `texts` under the keys 1, 2, ...
void PushStringList(lua_State* L, const std::vector<std::string>& texts);
// Stores the value on top of the stack in the table below it under the
// number `key`, and pops the value.
void SetField(lua_State* L, int key);

// Logs a function that failed with an exception.
void ReportFailure(const char* what) noexcept;

// Runs a script function. Lua is built as C++: its errors are exceptions of its
// own that must reach its protected call, so only the engine's exceptions are
// caught here, logged, and the function returns nothing.
template <lua_CFunction Function> int Guarded(lua_State* L)
{
    try
    {
        return Function(L);
    }
    catch (const std::exception& error)
    {
        ReportFailure(error.what());
    }
    return 0;
}

// The function registered under several names that reads nothing and pushes nothing.
int DoNothing(lua_State* L);

} // namespace script
