/*
 * Classifies and upper-cases single bytes with fixed ranges plus a table of letter pairs, without
 * consulting the locale. Both public functions convert char to unsigned char before calling the
 * helpers, because the range tests need values from 0 to 255.
 */
#include "platform/win32/CharClass.h"

#include <array>
#include <utility>

namespace
{

// The Windows-1251 letters outside 0xC0-0xFF: upper case and lower case.
constexpr std::array<std::pair<unsigned char, unsigned char>, 15> kSlavicPairs = {{
    {0x80, 0x90},
    {0x81, 0x83},
    {0x8A, 0x9A},
    {0x8C, 0x9C},
    {0x8D, 0x9D},
    {0x8E, 0x9E},
    {0x8F, 0x9F},
    {0xA1, 0xA2},
    {0xA3, 0xBC},
    {0xA5, 0xB4},
    {0xA8, 0xB8},
    {0xAA, 0xBA},
    {0xAF, 0xBF},
    {0xB2, 0xB3},
    {0xBD, 0xBE},
}};
constexpr unsigned char kMicroSign = 0xB5;
constexpr unsigned char kFirstCyrillic = 0xC0;
constexpr unsigned char kFirstLowerCyrillic = 0xE0;
constexpr unsigned char kCaseOffset = 0x20;

bool IsAnsiLetter(unsigned char byte)
{
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || byte >= kFirstCyrillic ||
        byte == kMicroSign)
        return true;
    for (const auto& [upper, lower] : kSlavicPairs)
    {
        if (byte == upper || byte == lower)
            return true;
    }
    return false;
}

unsigned char ToUpperAnsi(unsigned char byte)
{
    // Both ranges lie 0x20 above their capitals: 0x61 becomes 0x41, and 0xFF becomes 0xDF.
    if ((byte >= 'a' && byte <= 'z') || byte >= kFirstLowerCyrillic)
        return static_cast<unsigned char>(byte - kCaseOffset);
    // These pairs have no common distance (0xB3 maps to 0xB2, 0xBC to 0xA3), hence the lookup.
    for (const auto& [upper, lower] : kSlavicPairs)
    {
        if (byte == lower)
            return upper;
    }
    // The micro sign also ends here: it counts as a letter but has no capital in the table.
    return byte;
}

} // namespace

BOOL IsCharAlphaNumericA(char ch)
{
    const auto byte = static_cast<unsigned char>(ch);
    const bool digit = byte >= '0' && byte <= '9';
    return IsAnsiLetter(byte) || digit ? TRUE : FALSE;
}

DWORD CharUpperBuffA(char* text, DWORD length)
{
    if (text == nullptr)
        return 0;
    // Only the length ends the loop; a zero byte is passed over unchanged.
    for (DWORD i = 0; i < length; ++i)
        text[i] = static_cast<char>(ToUpperAnsi(static_cast<unsigned char>(text[i])));
    return length;
}
