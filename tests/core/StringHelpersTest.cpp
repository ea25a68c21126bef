/*
 * Pins the character rules of the string helpers: what counts as space, what Trim removes, which
 * characters the number tests accept and which letters change case.
 */
#include "core/StringHelpers.h"

#include <gtest/gtest.h>

TEST(StringHelpers, IsSpaceAcceptsOnlyTabLineFeedCarriageReturnAndSpace)
{
    // The range includes negative values, so bytes from 80 to FF are tested as a signed char holds
    // them.
    for (int c = -128; c < 128; ++c)
    {
        const bool expected = c == 9 || c == 10 || c == 13 || c == 32;
        EXPECT_EQ(IsSpace(static_cast<char>(c)), expected) << c;
    }
}

TEST(StringHelpers, TrimRemovesSpaceAtBothEnds)
{
    struct Case
    {
        const char* text;
        const char* trimmed;
    };
    const Case cases[] = {
        {"  a b \t\r\n", "a b"}, {"", ""}, {" \t\r\n ", ""}, {"x", "x"}, {"\v x\v", "\v x\v"},
    };
    for (const Case& c : cases)
    {
        std::string text = c.text;
        Trim(text);
        EXPECT_EQ(text, c.trimmed);
    }
}

TEST(StringHelpers, NumberTestsAcceptTheirCharacterSetsAndTheEmptyString)
{
    // Only the characters are tested, not their arrangement, so "..--" and the empty string pass.
    // A true result does not mean that the text converts to a number.
    EXPECT_TRUE(IsNumber("-1.5"));
    EXPECT_TRUE(IsNumber(""));
    EXPECT_TRUE(IsNumber("..--"));
    EXPECT_FALSE(IsNumber("1e5"));
    EXPECT_FALSE(IsNumber(" 1"));
    EXPECT_TRUE(IsInteger("-12"));
    EXPECT_TRUE(IsInteger(""));
    EXPECT_FALSE(IsInteger("1.0"));
}

TEST(StringHelpers, LowerCaseTouchesOnlyAsciiLettersUpperCaseTheCodePagesLetters)
{
    std::string text = "Data\\Meshes\\CAR.rdf \xC4\xE4";
    ToLower(text);
    // ToLower leaves the byte C4 alone, while ToUpper below turns E4 into C4, so the two do not
    // mirror each other.
    EXPECT_EQ(text, "data\\meshes\\car.rdf \xC4\xE4");
    ToUpper(text);
    EXPECT_EQ(text, "DATA\\MESHES\\CAR.RDF \xC4\xC4");
}
