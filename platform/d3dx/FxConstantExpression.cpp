/*
 * Computes the value while parsing, by recursive descent with precedence climbing, and builds no
 * tree. The parse methods share m_position as their cursor: they look with Operator(), consume
 * with Take(), and pass a false straight up once Fail() has stored the message. Both sides of &&
 * and || and both branches of ?: are evaluated, so an error in the branch not chosen still fails
 * the expression. The cursor is not rewound, so an object serves one Evaluate() call.
 */
#include "platform/d3dx/FxConstantExpression.h"

#include "platform/d3dx/FxLiteral.h"

#include <limits>

namespace
{

// Operators that Operator() joins from two tokens. Take() advances one token per character, so it
// steps over both.
constexpr std::string_view kPairs[] = {"||", "&&", "==", "!=", "<=", ">=", "<<", ">>"};

struct BinaryLevel
{
    std::string_view op;
    int level;
};

// A higher level binds tighter, and operators of one level group from the left. ?: is absent
// because ParseConditional handles it below all of these.
constexpr BinaryLevel kBinaryLevels[] = {
    {"||", 1}, {"&&", 2}, {"|", 3}, {"^", 4},  {"&", 5},  {"==", 6},
    {"!=", 6}, {"<", 7},  {">", 7}, {"<=", 7}, {">=", 7}, {"<<", 8},
    {">>", 8}, {"+", 9},  {"-", 9}, {"*", 10}, {"/", 10}, {"%", 10},
};

constexpr int kTopLevel = 1;

// 0 for text outside the table. That is below kTopLevel, so ")", ":", "?" and the end of the
// tokens stop ParseBinary.
int LevelOf(std::string_view op)
{
    for (const BinaryLevel& entry : kBinaryLevels)
    {
        if (entry.op == op)
        {
            return entry.level;
        }
    }
    return 0;
}

} // namespace

bool FxConstantExpression::Evaluate(std::int64_t* value)
{
    // Must come before any parsing: Fail() takes its position from a token, so it needs at least
    // one.
    if (m_tokens.empty())
    {
        m_error = "missing expression";
        return false;
    }
    if (!ParseConditional(0, value))
    {
        return false;
    }
    // Tokens left over make the whole invalid: "1 2" parses 1, then fails at the 2.
    return m_position == m_tokens.size() ? true
                                         : Fail("unexpected '" + m_tokens[m_position].text + "'");
}

// The operator at the current token: two touching punctuation characters
// that form one ("<=", "&&", ...), else the token's text.
std::string_view FxConstantExpression::Operator() const
{
    if (m_position >= m_tokens.size())
    {
        return {};
    }
    const FxToken& first = m_tokens[m_position];
    if (first.kind != FxTokenKind::Punctuation)
    {
        return {};
    }
    if (m_position + 1 < m_tokens.size())
    {
        const FxToken& second = m_tokens[m_position + 1];
        const std::string pair = first.text + second.text;
        for (std::string_view known : kPairs)
        {
            // A space between the characters keeps them apart, so "< =" is not "<=".
            if (second.kind == FxTokenKind::Punctuation && !second.spaced && known == pair)
            {
                // Returns the table's text, since a view of the local pair would dangle.
                return known;
            }
        }
    }
    return first.text;
}

bool FxConstantExpression::Fail(const std::string& message)
{
    // Past the end, the message points at the last token instead.
    const FxToken& at = m_tokens[m_position < m_tokens.size() ? m_position : m_tokens.size() - 1];
    m_error = FxErrorMessage(at.line, at.column, message);
    return false;
}

// *value holds the condition until both branches are parsed. The false branch is itself a
// conditional, so a ? b : c ? d : e groups from the right.
bool FxConstantExpression::ParseConditional(int depth, std::int64_t* value)
{
    if (depth > kMaxDepth)
    {
        return Fail("expression nests too deeply");
    }
    if (!ParseBinary(kTopLevel, depth, value))
    {
        return false;
    }
    if (Operator() != "?")
    {
        return true;
    }
    Take("?");
    std::int64_t whenTrue = 0;
    std::int64_t whenFalse = 0;
    if (!ParseConditional(depth + 1, &whenTrue))
    {
        return false;
    }
    if (Operator() != ":")
    {
        return Fail("expected ':'");
    }
    Take(":");
    if (!ParseConditional(depth + 1, &whenFalse))
    {
        return false;
    }
    *value = *value != 0 ? whenTrue : whenFalse;
    return true;
}

// Folds operators of at least the given level into *value. For 1 + 2 * 3 the right side of + is
// parsed at level 10, takes 2 * 3 as 6, and the sum is 7.
bool FxConstantExpression::ParseBinary(int level, int depth, std::int64_t* value)
{
    if (!ParseUnary(depth, value))
    {
        return false;
    }
    while (true)
    {
        const std::string_view op = Operator();
        const int opLevel = LevelOf(op);
        // A weaker operator stays unconsumed for the caller that accepts its level.
        if (opLevel < level)
        {
            return true;
        }
        Take(op);
        std::int64_t right = 0;
        // One level higher on the right gives left grouping: in 10 - 4 - 3 the right side stops at
        // the second minus, giving 6 and then 3. The level rises with each recursion, so depth
        // need not.
        if (!ParseBinary(opLevel + 1, depth, &right) || !ApplyBinary(op, *value, right, value))
        {
            return false;
        }
    }
}

// Checks the depth itself because a run of signs recurses here without passing through
// ParseConditional. The innermost sign applies first: -~1 is -(-2), or 2.
bool FxConstantExpression::ParseUnary(int depth, std::int64_t* value)
{
    if (depth > kMaxDepth)
    {
        return Fail("expression nests too deeply");
    }
    const std::string_view op = Operator();
    if (op == "+" || op == "-" || op == "!" || op == "~")
    {
        Take(op);
        return ParseUnary(depth + 1, value) && ApplyUnary(op, value);
    }
    return ParsePrimary(depth, value);
}

bool FxConstantExpression::ParsePrimary(int depth, std::int64_t* value)
{
    if (m_position >= m_tokens.size())
    {
        return Fail("expression ends early");
    }
    const FxToken& token = m_tokens[m_position];
    if (token.Is('('))
    {
        Take("(");
        if (!ParseConditional(depth + 1, value))
        {
            return false;
        }
        if (Operator() != ")")
        {
            return Fail("expected ')'");
        }
        Take(")");
        return true;
    }
    if (token.kind != FxTokenKind::Number || !FxIntegerLiteral(token.text, value))
    {
        return Fail("'" + token.text + "' is not an integer constant");
    }
    // Moves on after the literal is accepted, so the failure above reports this token's position.
    ++m_position;
    return true;
}

bool FxConstantExpression::ApplyUnary(std::string_view op, std::int64_t* value)
{
    if (op == "-")
    {
        // The minimum has no positive counterpart in int64_t, and negating it would be undefined.
        if (*value == std::numeric_limits<std::int64_t>::min())
        {
            return Fail("integer overflow");
        }
        *value = -*value;
    }
    else if (op == "!")
    {
        *value = *value == 0 ? 1 : 0;
    }
    else if (op == "~")
    {
        *value = ~*value;
    }
    return true;
}

// Takes the operands by value, because ParseBinary passes *value as left and the same variable as
// the output.
bool FxConstantExpression::ApplyBinary(std::string_view op, std::int64_t left, std::int64_t right,
                                       std::int64_t* value)
{
    const std::pair<std::string_view, bool> comparisons[] = {
        {"||", left != 0 || right != 0},
        {"&&", left != 0 && right != 0},
        {"==", left == right},
        {"!=", left != right},
        {"<", left < right},
        {">", left > right},
        {"<=", left <= right},
        {">=", left >= right},
    };
    for (const auto& [name, result] : comparisons)
    {
        if (op == name)
        {
            *value = result ? 1 : 0;
            return true;
        }
    }
    return ApplyArithmetic(op, left, right, value);
}

bool FxConstantExpression::ApplyArithmetic(std::string_view op, std::int64_t left,
                                           std::int64_t right, std::int64_t* value)
{
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    bool overflow = false;
    if (op == "|" || op == "^" || op == "&")
    {
        *value = op == "|" ? (left | right) : op == "^" ? (left ^ right) : (left & right);
    }
    else if (op == "<<" || op == ">>")
    {
        // C++ leaves such shifts undefined. Within range, left shifts go through uint64_t and drop
        // high bits without an overflow error, while right shifts keep the sign: -8 >> 1 is -4.
        if (right < 0 || right > 63)
        {
            return Fail("shift count out of range");
        }
        *value = op == "<<" ? static_cast<std::int64_t>(static_cast<std::uint64_t>(left) << right)
                            : left >> right;
    }
    else if (op == "/" || op == "%")
    {
        if (right == 0)
        {
            return Fail("division by zero");
        }
        // This quotient does not fit in int64_t, and the remainder is refused with it. Other
        // divisions truncate towards zero: -7 / 2 is -3 and -7 % 2 is -1.
        overflow = left == kMin && right == -1;
        *value = overflow ? 0 : op == "/" ? left / right : left % right;
    }
    else
    {
        // The builtins report whether the exact result fits, without undefined signed overflow.
        // The last case is "*", the one operator left.
        overflow = op == "+"   ? __builtin_add_overflow(left, right, value)
                   : op == "-" ? __builtin_sub_overflow(left, right, value)
                               : __builtin_mul_overflow(left, right, value);
    }
    return overflow ? Fail("integer overflow") : true;
}
