/*
 * Checks that CPCommand keeps its name and splits its parameter text at commas, trimming blanks
 * and honouring quotes.
 */
#include "core/PCommand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

struct SplitCase
{
    const char* text;
    std::vector<std::string> params;
};

// GoogleTest finds this overload by argument type and uses it to print a failing case.
void PrintTo(const SplitCase& c, std::ostream* out)
{
    *out << '[' << c.text << ']';
}

class CommandParameters : public testing::TestWithParam<SplitCase>
{
};

} // namespace

TEST_P(CommandParameters, SplitAtCommas)
{
    const SplitCase& c = GetParam();
    const CPCommand command("name", c.text);
    EXPECT_EQ(command.GetName(), "name");
    EXPECT_EQ(command.GetParams(), c.params);
    EXPECT_EQ(CPCommand::SplitParameters(c.text), c.params);
}

// A trailing comma adds no parameter, so "a," gives one, while ",a" gives an empty one first.
// Inside quotes, a doubled quote stands for one.
INSTANTIATE_TEST_SUITE_P(
    Texts, CommandParameters,
    testing::Values(SplitCase{"1, 2.5,,x", {"1", "2.5", "", "x"}}, SplitCase{"", {}},
                    SplitCase{"   ", {}}, SplitCase{"a,", {"a"}}, SplitCase{",a", {"", "a"}},
                    SplitCase{"  padded  ,b", {"padded", "b"}},
                    SplitCase{R"(win,"a, b",3)", {"win", "a, b", "3"}},
                    SplitCase{R"("say ""hi""",x)", {R"(say "hi")", "x"}},
                    SplitCase{"-140737488355328,0.50", {"-140737488355328", "0.50"}}));

TEST(CPCommand, EmptyByDefault)
{
    const CPCommand command;
    EXPECT_TRUE(command.GetName().empty());
    EXPECT_TRUE(command.GetParams().empty());
}
