/*
 * Turns the tokens of one #define line into a macro stored under its name, and finds it again by
 * that name. Define lets ReadParameters move a common position past the parameter list, if there
 * is one, and keeps the rest of the line as the replacement. The map changes only once the whole
 * line has been read, so a malformed line leaves an earlier macro of that name in force.
 */
#include "platform/d3dx/FxMacroTable.h"

#include <algorithm>

namespace
{

constexpr std::size_t kNamePosition = 2;

bool Report(const FxToken& at, const std::string& message, std::string* error)
{
    *error = FxErrorMessage(at.line, at.column, message);
    return false;
}

} // namespace

bool FxMacroTable::Define(std::span<const FxToken> line, std::string* error)
{
    // The line must hold at least one token, because back() gives the error its position.
    if (line.size() <= kNamePosition || line[kNamePosition].kind != FxTokenKind::Identifier)
    {
        return Report(line.back(), "#define without a macro name", error);
    }
    FxMacro macro;
    std::size_t position = kNamePosition + 1;
    // A '(' set apart by a space starts the replacement: "#define A (1)" is object-like and stands
    // for "(1)".
    if (position < line.size() && line[position].Is('(') && !line[position].spaced)
    {
        macro.functionLike = true;
        if (!ReadParameters(line, &position, &macro, error))
        {
            return false;
        }
    }
    macro.replacement.assign(line.begin() + static_cast<std::ptrdiff_t>(position), line.end());
    m_macros[line[kNamePosition].text] = std::move(macro);
    return true;
}

// Reads "(a, b)" from the '(' at `position` to just past the ')'.
bool FxMacroTable::ReadParameters(std::span<const FxToken> tokens, std::size_t* position,
                                  FxMacro* macro, std::string* error)
{
    const FxToken& open = tokens[*position];
    ++*position;
    if (*position < tokens.size() && tokens[*position].Is(')'))
    {
        ++*position;
        return true;
    }
    while (*position < tokens.size() && tokens[*position].kind == FxTokenKind::Identifier)
    {
        const std::string& name = tokens[*position].text;
        if (std::find(macro->parameters.begin(), macro->parameters.end(), name) !=
            macro->parameters.end())
        {
            return Report(tokens[*position], "macro parameter '" + name + "' repeated", error);
        }
        macro->parameters.push_back(name);
        ++*position;
        if (*position < tokens.size() && tokens[*position].Is(')'))
        {
            ++*position;
            return true;
        }
        if (*position >= tokens.size() || !tokens[*position].Is(','))
        {
            break;
        }
        ++*position;
    }
    // "(a b)" is reported at b; "(a," runs out of tokens and is reported at its '('.
    return Report(*position < tokens.size() ? tokens[*position] : open,
                  "malformed macro parameter list", error);
}

const FxMacro* FxMacroTable::Find(const std::string& name) const
{
    const auto found = m_macros.find(name);
    // The pointer stays valid as other macros are added, but not once this one is undefined.
    return found != m_macros.end() ? &found->second : nullptr;
}
