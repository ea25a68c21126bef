#pragma once
// Every global name under which the script function set is registered, table
// by table and in table order, once the whole set exists. The registration
// tables hold the functions built so far; each of their names is one of these.

#include <array>
#include <cstddef>
#include <string_view>

inline constexpr std::size_t kScriptFunctionCountA = 230;
inline constexpr std::size_t kScriptFunctionCountB = 51;
inline constexpr std::size_t kScriptFunctionCountC = 30;

extern const std::array<std::string_view, kScriptFunctionCountA> g_ScriptFunctionNames;
extern const std::array<std::string_view, kScriptFunctionCountB> g_ScriptFunctionNames2;
extern const std::array<std::string_view, kScriptFunctionCountC> g_ScriptFunctionNames3;
