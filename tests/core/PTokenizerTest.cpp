/*
 * Checks how CPTokenizer splits a line at a separator string, with and without quote handling. Two
 * tables of cases feed one parameterised test, which drains a tokenizer through Tokens and
 * compares the whole list. PrintTo makes a failing case readable in the test output.
 */
#include "core/PTokenizer.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

std::vector<std::string> Tokens(const std::string& line, const std::string& separator,
                                bool useQuotes)
{
    CPTokenizer tokenizer(line, separator, useQuotes);
    std::vector<std::string> tokens;
    std::string token;
    while (tokenizer.NextToken(token))
        tokens.push_back(token);
    // The call that ends the loop must empty the token, and asking again must keep giving false.
    EXPECT_TRUE(token.empty());
    EXPECT_FALSE(tokenizer.NextToken(token));
    return tokens;
}

struct Case
{
    const char* line;
    const char* separator;
    bool useQuotes;
    std::vector<std::string> tokens;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << '[' << c.line << "] at [" << c.separator << ']' << (c.useQuotes ? " quoted" : "");
}

class PTokenizerCases : public testing::TestWithParam<Case>
{
};

} // namespace

TEST_P(PTokenizerCases, SplitsAsExpected)
{
    const Case& c = GetParam();
    EXPECT_EQ(Tokens(c.line, c.separator, c.useQuotes), c.tokens);
}

// With the separator "ab", a lone a stays in the token, so "1a2ab3" gives "1a2" and "3". A failed
// match is not restarted at its second a, which leaves "1aab3" whole, and a half match at the end
// of the line is dropped: "x1a" gives "x1".
INSTANTIATE_TEST_SUITE_P(
    Separators, PTokenizerCases,
    testing::Values(
        Case{"a, b,,d", ",", false, {"a", "b", "", "d"}}, Case{"  a  ", ",", false, {"a"}},
        Case{"a,", ",", false, {"a"}}, Case{",a", ",", false, {"", "a"}}, Case{"", ",", false, {}},
        Case{" \t ", ",", false, {}}, Case{"a, ,b", ",", false, {"a", " ", "b"}},
        Case{"a,  ,b", ",", false, {"a", "", "b"}}, Case{"1a2ab3", "ab", false, {"1a2", "3"}},
        Case{"1aab3", "ab", false, {"1aab3"}}, Case{"x1a", "ab", false, {"x1"}},
        Case{"a b  c", " ", false, {"a", "b", "", "c"}}, Case{"a,b", "", false, {"a,b"}}));

// A separator match survives a quoted part in its middle: 1a"x"b3 splits into "1x" and "3". If the
// next character breaks the match, the held a comes out after the quoted text, as in "1xac3".
INSTANTIATE_TEST_SUITE_P(
    Quotes, PTokenizerCases,
    testing::Values(Case{R"("x","y, z","say ""hi""")", ",", true, {"x", "y, z", R"(say "hi")"}},
                    Case{R"("a,b",c)", ",", false, {R"("a)", R"(b")", "c"}},
                    Case{R"(" a ",b)", ",", true, {"a", "b"}},
                    Case{R"(ab"c,d"e,f)", ",", true, {"abc,de", "f"}},
                    Case{R"("open,never closed)", ",", true, {"open,never closed"}},
                    Case{R"("""")", ",", true, {"\""}}, Case{R"(1a"b")", "ab", true, {"1b"}},
                    Case{R"(1a"x"b3)", "ab", true, {"1x", "3"}},
                    Case{R"(1a"x"c3)", "ab", true, {"1xac3"}}));
