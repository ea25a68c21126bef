/*
 * Checks the ASCII-only case functions on whole strings and single characters. A table of text
 * pairs drives one parameterised test, which holds the expected answers for equality, prefix and
 * suffix against the three comparisons. A second test covers the conversions to lower and upper
 * case, including bytes above 0x7F and embedded zero bytes, which have to pass through unchanged.
 */
#include "platform/win32/AsciiCase.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using namespace std::string_literals;

struct TextPair
{
    std::string a;
    std::string b;
    bool equal;      // a equals b ignoring case
    bool startsWith; // a starts with b ignoring case
    bool endsWith;   // a ends with b ignoring case
};

// Bytes that differ from each other by the case bit but are no ASCII letters
// ('@' and '`', '[' and '{', 0xC4 and 0xE4, 0x84 and 0xA4) must not match.
const TextPair kPairs[] = {
    {"", "", true, true, true},
    {"open", "", false, true, true},
    {"", "open", false, false, false},
    {"OPEN", "open", true, true, true},
    {"Notepad.EXE", "notepad.exe", true, true, true},
    {"Data\\Meshes", "data\\meshes", true, true, true},
    {"HTTP://example.org", "http://", false, true, false},
    {"setup.Exe", ".exe", false, false, true},
    {"ex", ".exe", false, false, false},
    {"@", "`", false, false, false},
    {"[", "{", false, false, false},
    {"\xC4", "\xE4", false, false, false},
    {"\x84rger", "\xA4rger", false, false, false},
    {"caf\xE9", "CAF\xE9", true, true, true},
    {"abc", "abd", false, false, false},
    {"abc", "ab", false, true, false},
    {"abc", "BC", false, false, true},
    {"a\0B"s, "A\0b"s, true, true, true},
    {"a\0B"s, "A", false, true, false},
};

// GoogleTest finds this by argument-dependent lookup and uses it to describe a failing pair;
// PrintToString escapes the unprintable bytes.
void PrintTo(const TextPair& pair, std::ostream* out)
{
    *out << testing::PrintToString(pair.a) << ' ' << testing::PrintToString(pair.b);
}

class AsciiCaseComparison : public testing::TestWithParam<TextPair>
{
};

} // namespace

TEST_P(AsciiCaseComparison, MatchesAsciiLettersOfEitherCaseOnly)
{
    const TextPair& pair = GetParam();
    EXPECT_EQ(EqualsIgnoringCase(pair.a, pair.b), pair.equal);
    // Equality must not depend on the order of the arguments, while prefix and suffix are checked
    // one way round, as the table states them.
    EXPECT_EQ(EqualsIgnoringCase(pair.b, pair.a), pair.equal);
    EXPECT_EQ(StartsWithIgnoringCase(pair.a, pair.b), pair.startsWith);
    EXPECT_EQ(EndsWithIgnoringCase(pair.a, pair.b), pair.endsWith);
}

INSTANTIATE_TEST_SUITE_P(Cases, AsciiCaseComparison, testing::ValuesIn(kPairs));

TEST(AsciiCase, ChangesOnlyAsciiLetters)
{
    EXPECT_EQ(ToLowerAscii("Data\\CAR_01.Rdf @[`{ \xC4\xE4\xFF\0Z"s),
              "data\\car_01.rdf @[`{ \xC4\xE4\xFF\0z"s);
    EXPECT_EQ(ToLowerAscii(""), "");

    struct Letter
    {
        char c;
        char lower;
        char upper;
    };
    // '@' and '[' are the direct neighbours of 'A' and 'Z', '`' and '{' those of 'a' and 'z', so a
    // range check that is off by one fails here.
    const Letter letters[] = {
        {'A', 'a', 'A'}, {'Z', 'z', 'Z'},    {'a', 'a', 'A'},          {'z', 'z', 'Z'},
        {'@', '@', '@'}, {'[', '[', '['},    {'`', '`', '`'},          {'{', '{', '{'},
        {'0', '0', '0'}, {'\0', '\0', '\0'}, {'\xC4', '\xC4', '\xC4'}, {'\xE4', '\xE4', '\xE4'},
    };
    for (const Letter& letter : letters)
    {
        // The cast prints the character's code, as some of these characters are unprintable.
        EXPECT_EQ(ToLowerAscii(letter.c), letter.lower) << int(letter.c);
        EXPECT_EQ(ToUpperAscii(letter.c), letter.upper) << int(letter.c);
    }
}
