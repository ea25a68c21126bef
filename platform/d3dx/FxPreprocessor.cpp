/*
 * Reduces a token list to the tokens that count, with macros replaced. Run cuts the input into
 * parts, each one directive line or the text up to the next directive, and handles them in order,
 * because a #define or #undef affects only the text after it. Directive tries the conditional
 * names first and the others only where lines count. A stack of open conditionals decides what
 * counts, and its top entry alone is enough to tell. The first failure ends the run with m_error
 * set.
 */
#include "platform/d3dx/FxPreprocessor.h"

#include "platform/d3dx/FxConstantExpression.h"

namespace
{

constexpr std::size_t kNamePosition = 1;
constexpr std::size_t kOperandPosition = 2;

bool OpensDirective(const FxToken& token)
{
    return token.startsLine && token.Is('#');
}

bool IsWord(const FxToken& token, std::string_view word)
{
    return token.kind == FxTokenKind::Identifier && token.text == word;
}

// The first token after `start` that opens a line (for a directive) or a
// directive (for other text).
std::size_t PartEnd(const std::vector<FxToken>& tokens, std::size_t start, bool directive)
{
    // Starting past `start` makes a part at least one token long, so Run always advances. Ordinary
    // text may span many lines in one part, while a directive stops where the next line starts.
    std::size_t end = start + 1;
    while (end < tokens.size() &&
           !(directive ? tokens[end].startsLine : OpensDirective(tokens[end])))
    {
        ++end;
    }
    return end;
}

FxToken NumberToken(const FxToken& at, std::int64_t value)
{
    // The copy keeps the line, column and spacing of `at`, so later errors still point into the
    // source.
    FxToken number = at;
    number.kind = FxTokenKind::Number;
    number.text = std::to_string(value);
    return number;
}

std::string LineText(std::span<const FxToken> tokens)
{
    std::string text;
    for (const FxToken& token : tokens)
    {
        text += (text.empty() || !token.spaced ? "" : " ") + token.text;
    }
    return text;
}

} // namespace

bool FxPreprocessor::Run(const std::vector<FxToken>& tokens, std::vector<FxToken>* out)
{
    out->clear();
    std::size_t position = 0;
    while (position < tokens.size())
    {
        const bool directive = OpensDirective(tokens[position]);
        const std::size_t end = PartEnd(tokens, position, directive);
        const Line part(tokens.data() + position, end - position);
        if (directive && !Directive(part))
        {
            return false;
        }
        // Skipped text is dropped before expansion, so a malformed macro use there cannot fail the
        // run.
        if (!directive && Counts() && !m_expander.Expand(part, out))
        {
            m_error = m_expander.Error();
            return false;
        }
        position = end;
    }
    if (!m_conditionals.empty())
    {
        // `opening` points into the caller's vector, and a stacked directive has at least two
        // tokens, so reading the name behind its '#' stays in bounds.
        const FxToken* opening = m_conditionals.back().opening;
        return Fail(*opening, "'#" + opening[kNamePosition].text + "' without #endif");
    }
    return true;
}

bool FxPreprocessor::Fail(const FxToken& at, const std::string& message)
{
    m_error = FxErrorMessage(at.line, at.column, message);
    return false;
}

bool FxPreprocessor::Directive(Line line)
{
    // After this check the handlers can rely on a token behind the '#', and
    // subspan(kOperandPosition) is valid, though perhaps empty.
    if (line.size() == 1)
    {
        return true;
    }
    const FxToken& nameToken = line[kNamePosition];
    const std::string name = nameToken.kind == FxTokenKind::Identifier ? nameToken.text : "";
    bool handled = false;
    if (!ConditionalDirective(name, line, &handled))
    {
        return false;
    }
    // Lines that do not count may carry whatever name they like, so an #error or an unknown
    // directive in a skipped block passes.
    return handled || !Counts() || OtherDirective(name, line);
}

bool FxPreprocessor::ConditionalDirective(const std::string& name, Line line, bool* handled)
{
    *handled = true;
    if (name == "if")
    {
        return OpenIf(line);
    }
    if (name == "ifdef" || name == "ifndef")
    {
        return OpenDefined(line, name == "ifdef");
    }
    if (name == "elif")
    {
        return Elif(line);
    }
    if (name == "else")
    {
        return Else(line);
    }
    if (name == "endif")
    {
        return Endif(line);
    }
    *handled = false;
    return true;
}

bool FxPreprocessor::OtherDirective(const std::string& name, Line line)
{
    if (name == "define")
    {
        return m_macros.Define(line, &m_error);
    }
    if (name == "undef")
    {
        if (line.size() <= kOperandPosition ||
            line[kOperandPosition].kind != FxTokenKind::Identifier)
        {
            return Fail(line.back(), "#undef without a macro name");
        }
        m_macros.Undefine(line[kOperandPosition].text);
        return true;
    }
    if (name == "include" || name == "pragma" || name == "line")
    {
        return true;
    }
    if (name == "error")
    {
        return Fail(line.front(), "#error " + LineText(line.subspan(kOperandPosition)));
    }
    return Fail(line[kNamePosition], "unknown directive '#" + line[kNamePosition].text + "'");
}

// Opens a conditional block; it counts when the lines around it count and
// `condition` holds.
bool FxPreprocessor::Open(Line line, bool condition)
{
    const bool outer = Counts();
    // When the outer lines do not count, `taken` starts true, which keeps the later #elif and
    // #else branches of this block off too. When they count and the condition is false, `counts`
    // and `taken` are both false, so a later branch can still be chosen.
    m_conditionals.push_back({&line.front(), outer && condition, !outer || condition, false});
    return true;
}

bool FxPreprocessor::OpenDefined(Line line, bool whenDefined)
{
    // A skipped #ifdef is not checked for a name, but still goes on the stack so that its #endif
    // closes the right block.
    if (!Counts())
    {
        return Open(line, false);
    }
    if (line.size() <= kOperandPosition || line[kOperandPosition].kind != FxTokenKind::Identifier)
    {
        return Fail(line.back(), "'#" + line[kNamePosition].text + "' without a macro name");
    }
    return Open(line, m_macros.IsDefined(line[kOperandPosition].text) == whenDefined);
}

bool FxPreprocessor::OpenIf(Line line)
{
    bool holds = false;
    // In skipped lines the expression is not evaluated; `holds` stays false and the block is
    // tracked for nesting alone.
    if (Counts() && !Condition(line, &holds))
    {
        return false;
    }
    return Open(line, holds);
}

bool FxPreprocessor::Elif(Line line)
{
    if (m_conditionals.empty() || m_conditionals.back().sawElse)
    {
        return Fail(line.front(),
                    m_conditionals.empty() ? "#elif without #if" : "#elif after #else");
    }
    Conditional& block = m_conditionals.back();
    block.counts = false;
    // Once a branch was taken, this expression is not evaluated: after "#if 1", an "#elif 1" only
    // stops the block from counting.
    if (block.taken)
    {
        return true;
    }
    bool holds = false;
    if (!Condition(line, &holds))
    {
        return false;
    }
    block.counts = holds;
    block.taken = holds;
    return true;
}

bool FxPreprocessor::Else(Line line)
{
    if (m_conditionals.empty() || m_conditionals.back().sawElse)
    {
        return Fail(line.front(),
                    m_conditionals.empty() ? "#else without #if" : "#else after #else");
    }
    Conditional& block = m_conditionals.back();
    block.counts = !block.taken;
    block.taken = true;
    block.sawElse = true;
    return true;
}

bool FxPreprocessor::Endif(Line line)
{
    if (m_conditionals.empty())
    {
        return Fail(line.front(), "#endif without #if");
    }
    m_conditionals.pop_back();
    return true;
}

// Evaluates the expression of an #if or #elif line.
bool FxPreprocessor::Condition(Line line, bool* holds)
{
    std::vector<FxToken> resolved;
    std::vector<FxToken> expanded;
    // `defined` must be resolved before expansion, or the macro's name would be replaced by its
    // body: with A defined as 5, "defined(A)" would become "defined(5)".
    if (!ResolveDefined(line.subspan(kOperandPosition), &resolved))
    {
        return false;
    }
    if (!m_expander.Expand(resolved, &expanded))
    {
        m_error = m_expander.Error();
        return false;
    }
    if (expanded.empty())
    {
        return Fail(line.back(), "'#" + line[kNamePosition].text + "' without an expression");
    }
    for (FxToken& token : expanded)
    {
        if (token.kind == FxTokenKind::Identifier)
        {
            token = NumberToken(token, 0);
        }
    }
    std::int64_t value = 0;
    FxConstantExpression expression(expanded);
    if (!expression.Evaluate(&value))
    {
        m_error = expression.Error();
        return false;
    }
    *holds = value != 0;
    return true;
}

// Replaces "defined NAME" and "defined(NAME)" with 1 or 0.
bool FxPreprocessor::ResolveDefined(Line expression, std::vector<FxToken>* resolved)
{
    for (std::size_t position = 0; position < expression.size(); ++position)
    {
        const FxToken& token = expression[position];
        if (!IsWord(token, "defined"))
        {
            resolved->push_back(token);
            continue;
        }
        const bool parenthesised =
            position + 1 < expression.size() && expression[position + 1].Is('(');
        const std::size_t name = position + (parenthesised ? 2 : 1);
        const bool closed =
            !parenthesised || (name + 1 < expression.size() && expression[name + 1].Is(')'));
        if (name >= expression.size() || expression[name].kind != FxTokenKind::Identifier ||
            !closed)
        {
            return Fail(token, "'defined' without a macro name");
        }
        resolved->push_back(NumberToken(token, m_macros.IsDefined(expression[name].text) ? 1 : 0));
        // For "defined(A) && B", `name` is 2 and position moves to 3, the ')', so the loop goes on
        // with "&&". Without parentheses it stops on the name itself.
        position = name + (parenthesised ? 1 : 0);
    }
    return true;
}
