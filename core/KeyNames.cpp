/*
 * Builds the table of key names at compile time and looks it up in both directions. BuildKeyNames
 * first gives every code the undefined name, then overwrites runs of codes through Name.
 * FindKeyCode scans the finished table and GetKeyName indexes it; neither changes it.
 */
#include "core/KeyNames.h"

#include <cstddef>
#include <initializer_list>

namespace
{

constexpr const char* kUndefinedKey = "undefined key";

using KeyNameTable = std::array<const char*, kKeyNameCount>;

// Writes `names` to consecutive codes from `first` on.
constexpr void Name(KeyNameTable& table, int first, std::initializer_list<const char*> names)
{
    // The table is built in a constant expression, so a run that went past its end would not
    // compile.
    for (const char* name : names)
        table[static_cast<std::size_t>(first++)] = name;
}

constexpr KeyNameTable BuildKeyNames()
{
    KeyNameTable table{};
    // Filled before the runs so that the gaps between them, such as 84 to 86, hold a string and
    // not null; FindKeyCode compares every entry as a string.
    table.fill(kUndefinedKey);
    Name(table, 1,
         {"Esc", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "-", "=", "Backspace"});
    Name(table, 15, {"Tab", "Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", "[", "]", "Enter"});
    Name(table, 29, {"LCtrl", "A", "S", "D", "F", "G", "H", "J", "K", "L", ";", "'", "`"});
    Name(table, 42,
         {"LShift", "\\", "Z", "X", "C", "V", "B", "N", "M", ",", ".", "/", "RShift", "*", "LAlt",
          "Space", "CapsLock"});
    Name(table, 59,
         {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "NumLock", "ScrollLock"});
    Name(table, 71,
         {"NumPad 7", "NumPad 8", "NumPad 9", "NumPad -", "NumPad 4", "NumPad 5", "NumPad 6",
          "NumPad +", "NumPad 1", "NumPad 2", "NumPad 3", "NumPad 0", "NumPad ."});
    Name(table, 87, {"F11", "F12"});
    Name(table, 100, {"F13", "F14", "F15"});
    Name(table, 112, {"Kana"});
    Name(table, 121, {"Convert"});
    Name(table, 123, {"NoConvert"});
    Name(table, 125, {"Yen"});
    Name(table, 141, {"Numpad ="});
    Name(table, 144, {"CircumFlex", "@", ":", "_", "Kanji", "Stop", "Ax", "Unlabeled"});
    Name(table, 156, {"NumPad Enter", "RCtrl"});
    Name(table, 179, {"Numpad ,"});
    Name(table, 181, {"Numpad /"});
    Name(table, 183, {"SysRq", "RAlt"});
    Name(table, 197, {"Pause"});
    Name(table, 199, {"Home", "Up", "PgUp"});
    Name(table, 203, {"Left"});
    Name(table, 205, {"Right"});
    Name(table, 207, {"End", "Down", "PgDn", "Ins", "Del"});
    return table;
}

} // namespace

// constinit has the table ready before any dynamic initialiser runs, so start-up code elsewhere
// can already use it.
constinit const KeyNameTable g_KeyNames = BuildKeyNames();

bool FindKeyCode(std::string_view name, int& code)
{
    // Counting down makes the first match the highest code.
    for (int index = kKeyNameCount - 1; index >= 0; --index)
    {
        if (name == g_KeyNames[static_cast<std::size_t>(index)])
        {
            code = index;
            return true;
        }
    }
    return false;
}

const char* GetKeyName(int code)
{
    // Tested before the cast, which would turn a negative code into a huge index.
    if (code < 0 || code >= kKeyNameCount)
        return nullptr;
    return g_KeyNames[static_cast<std::size_t>(code)];
}
