#pragma once
// Replaces the macros in effect text's tokens. A function-like macro is
// replaced only where '(' follows its name; its arguments are expanded first,
// then put in place of its parameters. Each replacement is read again for
// macros, but never for the macro being replaced, so a macro that names
// itself stays a name. Replacing tokens take the place (line and column) of
// the name they replace.
//
// All expansions of one text together are bounded: at most kMaxSteps tokens
// produced and macros replaced, and macros nested at most kMaxDepth deep.

#include "platform/d3dx/FxMacroTable.h"

#include <span>
#include <string>
#include <vector>

class FxMacroExpander
{
public:
    static constexpr std::size_t kMaxSteps = std::size_t{1} << 17;
    static constexpr int kMaxDepth = 128;

    explicit FxMacroExpander(const FxMacroTable& macros) : m_macros(macros) {}

    // Appends `tokens` to `out` with the macros replaced; false with Error()
    // set when a call is malformed or a bound is passed.
    bool Expand(std::span<const FxToken> tokens, std::vector<FxToken>* out);
    const std::string& Error() const { return m_error; }

private:
    using Arguments = std::vector<std::span<const FxToken>>;

    bool ExpandTokens(std::span<const FxToken> tokens, const FxToken* origin, int depth,
                      std::vector<FxToken>* out);
    bool IsReplaced(std::span<const FxToken> tokens, std::size_t position,
                    const FxMacro** macro) const;
    bool Replace(const FxMacro& macro, std::span<const FxToken> tokens, std::size_t* position,
                 const FxToken& origin, int depth, std::vector<FxToken>* out);
    bool ReplaceCall(const FxMacro& macro, std::span<const FxToken> tokens, std::size_t* position,
                     const FxToken& origin, int depth, std::vector<FxToken>* replaced);
    bool ReadArguments(std::span<const FxToken> tokens, std::size_t* position,
                       const FxToken& origin, Arguments* arguments);
    bool Substitute(const FxMacro& macro, const std::vector<std::vector<FxToken>>& arguments,
                    std::vector<FxToken>* replaced);
    bool Push(const FxToken& token, const FxToken* origin, std::vector<FxToken>* out);
    bool Step(const FxToken& at);
    bool Fail(const FxToken& at, const std::string& message);

    const FxMacroTable& m_macros;
    std::vector<const FxMacro*> m_active;
    std::size_t m_steps = 0;
    std::string m_error;
};
