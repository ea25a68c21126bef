/*
 * Runs expression texts through the lexer and the constant evaluator and compares the outcome as
 * text. Evaluate folds both outcomes into one string, the decimal value or the error message, so a
 * single table form serves the success and the failure test. Values are 64-bit signed integers.
 */
#include "platform/d3dx/FxConstantExpression.h"
#include "platform/d3dx/FxLexer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{

// The value of the expression, or its error.
std::string Evaluate(const std::string& text)
{
    std::vector<FxToken> tokens;
    FxLexer(text).Tokenize(&tokens);
    // The tokens are declared before the expression and so outlive it.
    FxConstantExpression expression(tokens);
    std::int64_t value = 0;
    return expression.Evaluate(&value) ? std::to_string(value) : expression.Error();
}

struct Case
{
    std::string text;
    std::string expected;
};

} // namespace

TEST(FxConstantExpressionTest, OperatorsFollowThePrecedenceOfC)
{
    // Some entries need tracing: 6 & 3 | 8 ^ 1 is 2 | 9 = 11, as & binds tighter than ^ and ^
    // tighter than |. Division truncates towards zero, so -7 / 2 is -3.
    const Case cases[] = {
        {"1 + 2 * 3", "7"},
        {"(1 + 2) * 3", "9"},
        {"10 - 4 - 3", "3"},
        {"-7 / 2", "-3"},
        {"-7 % 3", "-1"},
        {"1 << 4 >> 2", "4"},
        {"-16 >> 2", "-4"},
        {"1 < 2 == 1", "1"},
        {"2 <= 1 || 3 >= 3 && 1 != 2", "1"},
        {"6 & 3 | 8 ^ 1", "11"},
        {"!0 + ~0 + -(-2) + +1", "3"},
        {"0 ? 1 : 2 ? 3 : 4", "3"},
        {"0x10 + 010 + 3u + 4L", "31"},
        {"9223372036854775807", "9223372036854775807"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Evaluate(c.text), c.expected) << c.text;
    }
}

TEST(FxConstantExpressionTest, UnboundedOrUnreadableExpressionsAreErrors)
{
    // 9223372036854775807 is the largest 64-bit value. One less than its negative still fits, but
    // negating that or dividing it by -1 does not.
    const Case cases[] = {
        {"", "missing expression"},
        {"99999999999999999999", "is not an integer constant"},
        {"1e20", "'1e20' is not an integer constant"},
        {"09", "'09' is not an integer constant"},
        {"N + 1", "'N' is not an integer constant"},
        {"\"4\"", "is not an integer constant"},
        {"9223372036854775807 + 1", "integer overflow"},
        {"-9223372036854775807 - 2", "integer overflow"},
        {"4294967296 * 4294967296", "integer overflow"},
        {"(-9223372036854775807 - 1) / -1", "integer overflow"},
        {"-(-9223372036854775807 - 1)", "integer overflow"},
        {"1 % 0", "division by zero"},
        {"1 << 64", "shift count out of range"},
        {"1 >> -1", "shift count out of range"},
        {"1 +", "expression ends early"},
        {"(1", "expected ')'"},
        {"1 ? 2", "expected ':'"},
        {"1 2", "memory(1,3): error: unexpected '2'"},
        {"< = 1", "'<' is not an integer constant"},
        {std::string(100, '(') + "1" + std::string(100, ')'), "nests too deeply"},
        {std::string(100, '-') + "1", "nests too deeply"},
    };
    for (const Case& c : cases)
    {
        const std::string result = Evaluate(c.text);
        // Searches for a part of the message, so entries may leave out the position that precedes
        // it.
        EXPECT_NE(result.find(c.expected), std::string::npos) << c.text << " gave " << result;
    }
}
