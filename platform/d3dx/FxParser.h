#pragma once
// Reads effect text into FxEffectText, after its preprocessor lines
// (FxPreprocessor). Top level: parameter declarations (qualifiers, type, one
// or more declarators each with an optional array size, semantic or register
// binding, annotations and initial value), functions and structures (passed
// over), typedefs, and technique blocks with pass blocks (their state
// assignments passed over). `static` variables are not parameters, but their
// names, like the parameters', must be unique. Types the reader does not know
// (typedef names) become structure parameters; `matrix<T, R, C>` and
// `vector<T, N>` have the shape of TRxC and TN.
//
// Bounds: an array size is a constant expression from 1 to kMaxElements, and
// the values of all parameters (a number component, texture or string each)
// number at most kMaxValues.

#include "platform/d3dx/FxEffectText.h"
#include "platform/d3dx/FxLexer.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

class FxParser
{
public:
    static constexpr std::int64_t kMaxElements = 65536;
    static constexpr std::size_t kMaxValues = std::size_t{1} << 20;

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
    bool FailAt(const FxToken& at, const std::string& message);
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
    bool ParseTemplateShape(bool matrix, FxParameterDeclaration* declaration);
    bool ParseDimension(std::string* shape);
    bool ParseDeclarator(const FxParameterDeclaration& type, bool isStatic, FxEffectText* effect);
    bool ParseArraySize(FxParameterDeclaration* declaration);
    bool Declare(const FxToken& name, FxParameterDeclaration declaration, bool isStatic,
                 FxEffectText* effect);
    bool ParseFunction();
    bool ParseSemantic(FxParameterDeclaration* declaration);
    bool ParseInitialValue(FxParameterDeclaration* declaration);

    std::string_view m_text;
    std::vector<FxToken> m_tokens;
    std::size_t m_position = 0;
    std::unordered_set<std::string> m_names;
    std::size_t m_values = 0;
    std::string m_error;
};
