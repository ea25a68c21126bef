#pragma once
// Reads effect text into FxEffectText. Top level: parameter declarations
// (qualifiers, type, one or more declarators each with an optional array
// size, semantic or register binding, annotations and initial value),
// functions and structures (passed over), typedefs, and technique blocks with
// pass blocks (their state assignments passed over). `static` variables are
// not parameters. Types the reader does not know (typedef names) become
// structure parameters.

#include "platform/d3dx/FxEffectText.h"
#include "platform/d3dx/FxLexer.h"

#include <string>
#include <string_view>
#include <vector>

class FxParser
{
public:
    explicit FxParser(std::string_view text) : m_text(text) {}

    // False with Error() set when the text cannot be read.
    bool Parse(FxEffectText* effect);
    const std::string& Error() const { return m_error; }

private:
    const FxToken& Current() const;
    bool AtEnd() const { return m_position >= m_tokens.size(); }
    bool CurrentIs(char punctuation) const { return !AtEnd() && Current().Is(punctuation); }
    bool CurrentIsWord(std::string_view word) const;
    bool Fail(const std::string& message);
    bool CheckBalance();

    bool SkipBalanced(char open, char close);
    bool SkipUntilSemicolon();
    UINT SkipAnnotations();

    bool ParseTopLevel(FxEffectText* effect);
    bool ParseStruct();
    bool ParseTechnique(FxEffectText* effect);
    bool ParsePass(FxTechniqueDeclaration* technique);
    bool ParseDeclaration(FxEffectText* effect);
    bool ParseType(FxParameterDeclaration* declaration);
    bool ParseDeclarator(const FxParameterDeclaration& type, bool isStatic, FxEffectText* effect);
    bool ParseFunction();
    bool ParseSemantic(FxParameterDeclaration* declaration);
    bool ParseInitialValue(FxParameterDeclaration* declaration);

    std::string_view m_text;
    std::vector<FxToken> m_tokens;
    std::size_t m_position = 0;
    std::string m_error;
};
