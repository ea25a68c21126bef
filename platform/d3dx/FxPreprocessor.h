#pragma once
// The preprocessor lines of effect text, over the lexer's tokens. A line
// whose first token is '#' is a directive:
// - #define / #undef keep the macros (FxMacroTable), which are replaced in
//   every line that follows (FxMacroExpander);
// - #if / #ifdef / #ifndef / #elif / #else / #endif choose the lines that
//   count, nested; #if and #elif evaluate a constant expression in which
//   "defined NAME" and "defined(NAME)" are 1 or 0 and names left after the
//   macros are replaced are 0;
// - #include, #pragma and #line are passed over (the stand-in never reads
//   other files), as is a lone '#';
// - #error fails with its text, as does any other directive.
// Directives in lines that do not count are passed over, except the ones
// that nest and close conditional blocks. A conditional block left open at
// the end of the text, or an #elif, #else or #endif without its #if, is an
// error.

#include "platform/d3dx/FxMacroExpander.h"
#include "platform/d3dx/FxMacroTable.h"

#include <span>
#include <string>
#include <vector>

class FxPreprocessor
{
public:
    FxPreprocessor() : m_expander(m_macros) {}
    FxPreprocessor(const FxPreprocessor&) = delete;
    FxPreprocessor& operator=(const FxPreprocessor&) = delete;

    // The tokens that count, with macros replaced; false with Error() set.
    bool Run(const std::vector<FxToken>& tokens, std::vector<FxToken>* out);
    const std::string& Error() const { return m_error; }

private:
    struct Conditional
    {
        const FxToken* opening = nullptr;
        bool counts = false;
        bool taken = false;
        bool sawElse = false;
    };
    using Line = std::span<const FxToken>;

    bool Counts() const { return m_conditionals.empty() || m_conditionals.back().counts; }
    bool Fail(const FxToken& at, const std::string& message);

    bool Directive(Line line);
    bool ConditionalDirective(const std::string& name, Line line, bool* handled);
    bool OtherDirective(const std::string& name, Line line);
    bool Open(Line line, bool condition);
    bool OpenDefined(Line line, bool whenDefined);
    bool OpenIf(Line line);
    bool Elif(Line line);
    bool Else(Line line);
    bool Endif(Line line);
    bool Condition(Line line, bool* holds);
    bool ResolveDefined(Line expression, std::vector<FxToken>* resolved);

    FxMacroTable m_macros;
    FxMacroExpander m_expander;
    std::vector<Conditional> m_conditionals;
    std::string m_error;
};
