#pragma once
// Display names of the keyboard's scan codes (DirectInput 8 numbering), from
// 0 to 211. Codes without a key of their own are named "undefined key".

#include <array>
#include <string_view>

inline constexpr int kKeyNameCount = 212;

extern const std::array<const char*, kKeyNameCount> g_KeyNames;

// The scan code whose name equals `name` exactly (case and length). When
// several codes share the name the highest wins, so "undefined key" gives
// 206. False, leaving `code` unchanged, when no code has the name.
bool FindKeyCode(std::string_view name, int& code);

// The name of `code`, or null outside 0..211.
const char* GetKeyName(int code);
