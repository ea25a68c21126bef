/*
 * Runs CPTextReader over short in-memory texts and checks the lines it yields, each with whether
 * it counted as a key line or a bracketed section line. ReadAll drains a reader into a vector of
 * Line values, so that a test can state the whole expected result in one comparison. Tests about
 * line numbers, a cut-off length or a stop in mid-text drive the reader call by call instead.
 */
#include "core/PTextReader.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

struct Line
{
    std::string text;
    bool keyLine;

    bool operator==(const Line&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Line& line)
{
    return out << '"' << line.text << '"' << (line.keyLine ? "" : " (section)");
}

// IsKeyLine describes the line just read, so it is asked before the next ReadLine. The check after
// the loop holds the failing call to emptying the string rather than leaving the last line in it.
std::vector<Line> ReadAll(const std::string& text)
{
    CPTextReader reader(text.data(), static_cast<int>(text.size()));
    std::vector<Line> lines;
    std::string line;
    while (reader.ReadLine(line))
        lines.push_back({line, reader.IsKeyLine()});
    EXPECT_TRUE(line.empty());
    return lines;
}

} // namespace

TEST(PTextReader, SkipsEmptyAndCommentLinesTrimsAndRecognisesSections)
{
    EXPECT_EQ(ReadAll("a\n\n// comment\n  b\t \n[Sec]\n"),
              (std::vector<Line>{{"a", true}, {"b", true}, {"Sec", false}}));
}

TEST(PTextReader, DropsBlockCommentsIncludingTheirOpeningAndClosingLines)
{
    // Text outside the comment but on its first or last line is lost too: x and v vanish and only
    // u remains.
    EXPECT_EQ(ReadAll("x /* y\nz\nw */ v\nu\n"), (std::vector<Line>{{"u", true}}));
    EXPECT_EQ(ReadAll("before\nx /* y */ z\nafter\n"),
              (std::vector<Line>{{"before", true}, {"after", true}}));
}

TEST(PTextReader, DropsTheWholeLineAroundALineComment)
{
    EXPECT_EQ(ReadAll("keep // note\nnext\n"), (std::vector<Line>{{"next", true}}));
    // A block opener behind // must not open a block, or "after" would be swallowed as comment
    // text.
    EXPECT_EQ(ReadAll("// only /* no block\nafter\n"), (std::vector<Line>{{"after", true}}));
}

TEST(PTextReader, ReadsTheLastLineWithoutALineFeedAndDropsCarriageReturns)
{
    EXPECT_EQ(ReadAll("a\r\n  b  \r\nlast"),
              (std::vector<Line>{{"a", true}, {"b", true}, {"last", true}}));
}

TEST(PTextReader, ZeroByteEndsALineWithoutCountingIt)
{
    // The length is given because construction from the literal alone would stop at the zero byte.
    const std::string text("a\0b\nc", 5);
    CPTextReader reader(text.data(), static_cast<int>(text.size()));
    std::string line;
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line, "a");
    EXPECT_EQ(reader.GetLineNumber(), 0);
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line, "b");
    EXPECT_EQ(reader.GetLineNumber(), 1);
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line, "c");
    EXPECT_FALSE(reader.ReadLine(line));
}

TEST(PTextReader, SectionLinesNeedBothBrackets)
{
    struct Case
    {
        const char* text;
        std::vector<Line> lines;
    };
    const Case cases[] = {
        {"[Sec]", {{"Sec", false}}}, {"  [ a b ]  ", {{" a b ", false}}},
        {"[x", {{"[x", true}}},      {"x]", {{"x]", true}}},
        {"[", {{"[", true}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadAll(c.text), c.lines) << c.text;
}

TEST(PTextReader, EmptySectionLineEndsReadingLikeTheEndOfText)
{
    const std::string text = "[]\nafter\n";
    CPTextReader reader(text.data(), static_cast<int>(text.size()));
    // The brackets are stripped to an empty line, which gives the same false as the end of the
    // text. The reader has still moved on, so a further call yields "after", but a loop on
    // FetchLine would already have stopped.
    EXPECT_FALSE(reader.FetchLine());
    EXPECT_FALSE(reader.IsKeyLine());
    EXPECT_TRUE(reader.FetchLine());
    EXPECT_EQ(reader.GetLine(), "after");
}

TEST(PTextReader, ReadsOnlyTheGivenLength)
{
    const std::string text = "abc\ndef";
    // Five characters cover "abc", the line feed and "d", so the last line is cut short.
    CPTextReader reader(text.data(), 5);
    std::string line;
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line, "abc");
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line, "d");
    EXPECT_FALSE(reader.ReadLine(line));
}

TEST(PTextReader, EmptyOrInvalidTextHasNoLines)
{
    std::string line = "stale";
    CPTextReader negative("abc", -1);
    EXPECT_FALSE(negative.ReadLine(line));
    EXPECT_EQ(line, "");
    CPTextReader null(nullptr, 10);
    EXPECT_FALSE(null.FetchLine());
    EXPECT_TRUE(ReadAll("\n\n  \n// x\n").empty());
}
