#pragma once
// The macros of effect text's #define lines: object-like ("#define NAME
// tokens", the tokens possibly none) and function-like ("#define NAME(a, b)
// tokens", the parenthesis touching the name). A later #define of a name
// replaces the earlier one; #undef removes it.

#include "platform/d3dx/FxLexer.h"

#include <span>
#include <string>
#include <unordered_map>
#include <vector>

struct FxMacro
{
    bool functionLike = false;
    std::vector<std::string> parameters;
    std::vector<FxToken> replacement;
};

class FxMacroTable
{
public:
    // Reads a #define line (its tokens from '#' on); false with `error` set
    // when the name or the parameter list is malformed.
    bool Define(std::span<const FxToken> line, std::string* error);
    void Undefine(const std::string& name) { m_macros.erase(name); }
    // The macro of that name, or null.
    const FxMacro* Find(const std::string& name) const;
    bool IsDefined(const std::string& name) const { return Find(name) != nullptr; }

private:
    static bool ReadParameters(std::span<const FxToken> tokens, std::size_t* position,
                               FxMacro* macro, std::string* error);

    std::unordered_map<std::string, FxMacro> m_macros;
};
