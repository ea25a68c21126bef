#pragma once
// Evaluates an integer constant expression of effect text, as #if lines and
// array sizes hold: integer literals, parentheses, unary + - ! ~, the binary
// operators of C (* / % + - << >> < > <= >= == != & ^ | && ||) with their
// precedence, and ?:. Arithmetic is on int64_t; overflow, division by zero,
// shifts outside 0..63, names, floating-point numbers and nesting deeper than
// kMaxDepth are errors.

#include "platform/d3dx/FxLexer.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

class FxConstantExpression
{
public:
    static constexpr int kMaxDepth = 64;

    explicit FxConstantExpression(std::span<const FxToken> tokens) : m_tokens(tokens) {}

    // False with Error() set when the tokens are not one valid expression.
    bool Evaluate(std::int64_t* value);
    const std::string& Error() const { return m_error; }

private:
    std::string_view Operator() const;
    void Take(std::string_view op) { m_position += op.size(); }
    bool Fail(const std::string& message);

    bool ParseConditional(int depth, std::int64_t* value);
    bool ParseBinary(int level, int depth, std::int64_t* value);
    bool ParseUnary(int depth, std::int64_t* value);
    bool ParsePrimary(int depth, std::int64_t* value);
    bool ApplyUnary(std::string_view op, std::int64_t* value);
    bool ApplyBinary(std::string_view op, std::int64_t left, std::int64_t right,
                     std::int64_t* value);
    bool ApplyArithmetic(std::string_view op, std::int64_t left, std::int64_t right,
                         std::int64_t* value);

    std::span<const FxToken> m_tokens;
    std::size_t m_position = 0;
    std::string m_error;
};
