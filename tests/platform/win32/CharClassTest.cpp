/*
 * Checks the character functions for Windows-1251 against two hand-written strings of lower and
 * upper case letters. The first test asks about all 256 byte values, the second pins the exact
 * return values, and the third converts both strings at once.
 */
#include "platform/win32/CharClass.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Windows-1251 as the code page's table gives it: the letters and their upper
// case, written out independently of the stand-in's pairs.
const std::string kLower = "abcdefghijklmnopqrstuvwxyz"
                           "\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF"
                           "\xF0\xF1\xF2\xF3\xF4\xF5\xF6\xF7\xF8\xF9\xFA\xFB\xFC\xFD\xFE\xFF"
                           "\x90\x83\x9A\x9C\x9D\x9E\x9F\xA2\xBC\xB4\xB8\xBA\xBF\xB3\xBE";
// Position by position the upper case of kLower, so 0xE0 there pairs with 0xC0 here. A letter
// added to one string needs its partner at the same place in the other.
const std::string kUpper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                           "\xC0\xC1\xC2\xC3\xC4\xC5\xC6\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF"
                           "\xD0\xD1\xD2\xD3\xD4\xD5\xD6\xD7\xD8\xD9\xDA\xDB\xDC\xDD\xDE\xDF"
                           "\x80\x81\x8A\x8C\x8D\x8E\x8F\xA1\xA3\xA5\xA8\xAA\xAF\xB2\xBD";

} // namespace

TEST(IsCharAlphaNumericA, AcceptsTheDigitsAndTheLettersOfWindows1251)
{
    // 0xB5 counts as a letter but stands in neither string, because upper-casing leaves it alone,
    // as the last test shows.
    const std::string expected = "0123456789" + kLower + kUpper + "\xB5";
    for (int byte = 0; byte < 256; ++byte)
    {
        const bool listed = expected.find(static_cast<char>(byte)) != std::string::npos;
        EXPECT_EQ(IsCharAlphaNumericA(static_cast<char>(byte)) != FALSE, listed)
            << "byte 0x" << std::hex << byte;
    }
}

TEST(IsCharAlphaNumericA, AnswersTrueAsOne)
{
    // Compares with TRUE itself, since the loop above accepts any nonzero answer.
    EXPECT_EQ(IsCharAlphaNumericA('q'), TRUE);
    EXPECT_EQ(IsCharAlphaNumericA('_'), FALSE);
}

TEST(CharUpperBuffA, UpperCasesTheLettersOfWindows1251AndLeavesTheRest)
{
    std::string text = kLower + kUpper + "09_ \xB5\xB9\xFF";
    EXPECT_EQ(CharUpperBuffA(text.data(), static_cast<DWORD>(text.size())), text.size());
    // The closing 0xFF becomes 0xDF, so the conversion reaches the last byte of the buffer.
    EXPECT_EQ(text, kUpper + kUpper + "09_ \xB5\xB9\xDF");
}
