/*
 * Replaces macro names in a token list by their definitions, recursively. ExpandTokens copies
 * plain tokens through Push and hands macro names to Replace; for a function-like macro
 * ReplaceCall first reads the arguments, expands each and substitutes them, and Replace then scans
 * the result again with that macro marked active. With SQ(x) defined as x*x, SQ(SQ(2)) expands the
 * argument to 2*2 and yields 2*2*2*2. A false result leaves the message in m_error and may leave
 * part of the output in out.
 */
#include "platform/d3dx/FxMacroExpander.h"

#include <algorithm>

namespace
{

bool AcceptsArgumentCount(const FxMacro& macro, std::size_t count, bool firstEmpty)
{
    // ReadArguments turns "F()" into one empty argument, which a macro without parameters must
    // accept as none.
    return count == macro.parameters.size() ||
           (macro.parameters.empty() && count == 1 && firstEmpty);
}

} // namespace

bool FxMacroExpander::Expand(std::span<const FxToken> tokens, std::vector<FxToken>* out)
{
    return ExpandTokens(tokens, nullptr, 0, out);
}

// origin is null at the top level, where plain tokens keep their own positions. Deeper down it is
// the outermost macro name, so messages and tokens point at the place in the text where the call
// stands.
bool FxMacroExpander::ExpandTokens(std::span<const FxToken> tokens, const FxToken* origin,
                                   int depth, std::vector<FxToken>* out)
{
    std::size_t position = 0;
    while (position < tokens.size())
    {
        const FxMacro* macro = nullptr;
        if (!IsReplaced(tokens, position, &macro))
        {
            if (!Push(tokens[position], origin, out))
            {
                return false;
            }
            ++position;
            continue;
        }
        const FxToken& name = tokens[position];
        ++position;
        if (!Replace(*macro, tokens, &position, origin != nullptr ? *origin : name, depth, out))
        {
            return false;
        }
    }
    return true;
}

// Whether the token at `position` names a macro to replace there.
bool FxMacroExpander::IsReplaced(std::span<const FxToken> tokens, std::size_t position,
                                 const FxMacro** macro) const
{
    const FxToken& token = tokens[position];
    *macro = token.kind == FxTokenKind::Identifier ? m_macros.Find(token.text) : nullptr;
    // A macro already being replaced stays a plain name, which ends self-reference: with A defined
    // as A + 1, A yields A + 1 once.
    if (*macro == nullptr || std::find(m_active.begin(), m_active.end(), *macro) != m_active.end())
    {
        return false;
    }
    // The '(' must be in the same token list; otherwise the name of a function-like macro is
    // copied as it is.
    return !(*macro)->functionLike ||
           (position + 1 < tokens.size() && tokens[position + 1].Is('('));
}

// Replaces the macro whose name ends just before `position`, which moves
// past the call's arguments.
bool FxMacroExpander::Replace(const FxMacro& macro, std::span<const FxToken> tokens,
                              std::size_t* position, const FxToken& origin, int depth,
                              std::vector<FxToken>* out)
{
    if (depth >= kMaxDepth)
    {
        return Fail(origin, "macros nest too deeply in '" + tokens[*position - 1].text + "'");
    }
    if (!Step(origin))
    {
        return false;
    }
    std::vector<FxToken> called;
    if (macro.functionLike && !ReplaceCall(macro, tokens, position, origin, depth, &called))
    {
        return false;
    }
    // Marked active only after ReplaceCall has expanded the arguments, so a macro can be used
    // inside its own arguments.
    m_active.push_back(&macro);
    const bool expanded =
        ExpandTokens(macro.functionLike ? called : macro.replacement, &origin, depth + 1, out);
    m_active.pop_back();
    return expanded;
}

bool FxMacroExpander::ReplaceCall(const FxMacro& macro, std::span<const FxToken> tokens,
                                  std::size_t* position, const FxToken& origin, int depth,
                                  std::vector<FxToken>* replaced)
{
    // Taken before ReadArguments moves the position, after which the token before it is the ')'.
    const std::string& name = tokens[*position - 1].text;
    Arguments arguments;
    if (!ReadArguments(tokens, position, origin, &arguments))
    {
        return false;
    }
    // front() is valid because a successful ReadArguments has pushed at least one argument.
    if (!AcceptsArgumentCount(macro, arguments.size(), arguments.front().empty()))
    {
        return Fail(origin, "macro '" + name + "' takes " +
                                std::to_string(macro.parameters.size()) + " arguments");
    }
    std::vector<std::vector<FxToken>> expanded(arguments.size());
    for (std::size_t index = 0; index < arguments.size(); ++index)
    {
        if (!ExpandTokens(arguments[index], &origin, depth + 1, &expanded[index]))
        {
            return false;
        }
    }
    return Substitute(macro, expanded, replaced);
}

// Reads "(a, (b, c))" from the '(' at `position` to just past the ')'.
bool FxMacroExpander::ReadArguments(std::span<const FxToken> tokens, std::size_t* position,
                                    const FxToken& origin, Arguments* arguments)
{
    std::size_t start = ++*position;
    int nesting = 0;
    for (; *position < tokens.size(); ++*position)
    {
        const FxToken& token = tokens[*position];
        // Only a comma or ')' outside inner parentheses ends an argument: "(a, (b, c))" gives a
        // and (b, c).
        if ((token.Is(')') || token.Is(',')) && nesting == 0)
        {
            arguments->push_back(tokens.subspan(start, *position - start));
            start = *position + 1;
            if (token.Is(')'))
            {
                ++*position;
                return true;
            }
        }
        nesting += token.Is('(') ? 1 : token.Is(')') ? -1 : 0;
    }
    return Fail(origin, "macro call without ')'");
}

bool FxMacroExpander::Substitute(const FxMacro& macro,
                                 const std::vector<std::vector<FxToken>>& arguments,
                                 std::vector<FxToken>* replaced)
{
    for (const FxToken& token : macro.replacement)
    {
        const auto parameter =
            token.kind == FxTokenKind::Identifier
                ? std::find(macro.parameters.begin(), macro.parameters.end(), token.text)
                : macro.parameters.end();
        if (parameter == macro.parameters.end())
        {
            if (!Push(token, nullptr, replaced))
            {
                return false;
            }
            continue;
        }
        for (const FxToken& argument : arguments[parameter - macro.parameters.begin()])
        {
            if (!Push(argument, nullptr, replaced))
            {
                return false;
            }
        }
    }
    return true;
}

bool FxMacroExpander::Push(const FxToken& token, const FxToken* origin, std::vector<FxToken>* out)
{
    if (!Step(origin != nullptr ? *origin : token))
    {
        return false;
    }
    out->push_back(token);
    if (origin != nullptr)
    {
        out->back().line = origin->line;
        out->back().column = origin->column;
        // Keeps a '#' that came from a macro from being taken for the start of a preprocessor
        // line.
        out->back().startsLine = false;
    }
    return true;
}

bool FxMacroExpander::Step(const FxToken& at)
{
    // Counts each token pushed, intermediate copies included, and each replacement, so macros that
    // keep doubling one another's output stop here even at small depth. Expand does not reset the
    // count, so it adds up over calls.
    if (++m_steps > kMaxSteps)
    {
        return Fail(at, "macro expansion exceeds " + std::to_string(kMaxSteps) + " tokens");
    }
    return true;
}

bool FxMacroExpander::Fail(const FxToken& at, const std::string& message)
{
    m_error = FxErrorMessage(at.line, at.column, message);
    return false;
}
