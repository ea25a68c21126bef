/*
 * Turns effect text into lists of parameters and techniques by recursive descent over one token
 * vector. Parse runs the lexer, the preprocessor and a bracket check in that order, then calls
 * ParseTopLevel until the tokens run out. The parsing and skipping methods share m_position, and
 * each leaves it just past what it read, so the next can go on from there. The first failure sets
 * m_error and returns false through all callers, and the effect may by then hold what was read
 * before it. Positions, names and value counts are not reset, so a parser serves one text.
 */
#include "platform/d3dx/FxParser.h"

#include "platform/d3dx/FxConstantExpression.h"
#include "platform/d3dx/FxLiteral.h"
#include "platform/d3dx/FxPreprocessor.h"
#include "platform/win32/AsciiCase.h"

#include <algorithm>
#include <charconv>
#include <span>
#include <utility>

namespace
{

// The names here and in kNumericBases are lower case because ReadTypeName is given a name already
// in lower case.
const std::pair<std::string_view, D3DXPARAMETER_TYPE> kObjectTypes[] = {
    {"string", D3DXPT_STRING},           {"texture", D3DXPT_TEXTURE},
    {"texture1d", D3DXPT_TEXTURE1D},     {"texture2d", D3DXPT_TEXTURE2D},
    {"texture3d", D3DXPT_TEXTURE3D},     {"texturecube", D3DXPT_TEXTURECUBE},
    {"sampler", D3DXPT_SAMPLER},         {"sampler1d", D3DXPT_SAMPLER1D},
    {"sampler2d", D3DXPT_SAMPLER2D},     {"sampler3d", D3DXPT_SAMPLER3D},
    {"samplercube", D3DXPT_SAMPLERCUBE}, {"vertexshader", D3DXPT_VERTEXSHADER},
    {"pixelshader", D3DXPT_PIXELSHADER},
};

const std::pair<std::string_view, D3DXPARAMETER_TYPE> kNumericBases[] = {
    {"float", D3DXPT_FLOAT}, {"half", D3DXPT_FLOAT}, {"double", D3DXPT_FLOAT}, {"int", D3DXPT_INT},
    {"uint", D3DXPT_INT},    {"dword", D3DXPT_INT},  {"bool", D3DXPT_BOOL},
};

// These are matched with their case, unlike type names and the words struct, technique and pass.
const std::string_view kQualifiers[] = {"shared", "static",   "uniform",   "extern",
                                        "const",  "volatile", "row_major", "column_major",
                                        "inline", "precise"};

bool IsDimension(char c)
{
    return c >= '1' && c <= '4';
}

// "", "N" or "NxM" after a numeric base name.
bool ReadShape(std::string_view suffix, FxParameterDeclaration* declaration)
{
    // Rows and columns keep the values they had for a scalar, as rows do for a vector; only a
    // matrix sets both.
    if (suffix.empty())
    {
        declaration->parameterClass = D3DXPC_SCALAR;
        return true;
    }
    if (suffix.size() == 1 && IsDimension(suffix[0]))
    {
        declaration->parameterClass = D3DXPC_VECTOR;
        declaration->columns = static_cast<UINT>(suffix[0] - '0');
        return true;
    }
    if (suffix.size() == 3 && IsDimension(suffix[0]) && suffix[1] == 'x' && IsDimension(suffix[2]))
    {
        // Matrices start out column-major; ParseDeclaration changes the class when row_major was
        // given.
        declaration->parameterClass = D3DXPC_MATRIX_COLUMNS;
        declaration->rows = static_cast<UINT>(suffix[0] - '0');
        declaration->columns = static_cast<UINT>(suffix[2] - '0');
        return true;
    }
    return false;
}

// Object names must match in full, while a numeric name is a base plus a shape: "float4x3" leaves
// "4x3", giving 4 rows and 3 columns. False means an unknown name, such as "float5", which
// ParseType takes for a structure.
bool ReadTypeName(const std::string& lower, FxParameterDeclaration* declaration)
{
    for (const auto& [name, type] : kObjectTypes)
    {
        if (lower == name)
        {
            declaration->parameterClass = D3DXPC_OBJECT;
            declaration->type = type;
            return true;
        }
    }
    if (lower == "matrix")
    {
        return ReadTypeName("float4x4", declaration);
    }
    if (lower == "vector")
    {
        return ReadTypeName("float4", declaration);
    }
    for (const auto& [base, type] : kNumericBases)
    {
        if (lower.starts_with(base) &&
            ReadShape(std::string_view(lower).substr(base.size()), declaration))
        {
            declaration->type = type;
            return true;
        }
    }
    return false;
}

bool IsNumericBase(const std::string& lower)
{
    return std::any_of(std::begin(kNumericBases), std::end(kNumericBases),
                       [&lower](const auto& entry) { return entry.first == lower; });
}

// from_chars stops at the first character it cannot use, so "1.5f" gives 1.5. It knows no "0x"
// prefix, so hexadecimal text is read from its third character: "0x10" gives 16. Text that is
// unreadable or out of range leaves 0.
float NumberValue(const std::string& text)
{
    float value = 0.0f;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    {
        unsigned long long integer = 0;
        std::from_chars(text.data() + 2, text.data() + text.size(), integer, 16);
        return static_cast<float>(integer);
    }
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

bool IsQualifier(const std::string& word)
{
    return std::find(std::begin(kQualifiers), std::end(kQualifiers), word) != std::end(kQualifiers);
}

} // namespace

// There must be a token left; callers test AtEnd first or use CurrentIs and CurrentIsWord, which
// do so themselves.
const FxToken& FxParser::Current() const
{
    return m_tokens[m_position];
}

bool FxParser::CurrentIsWord(std::string_view word) const
{
    return !AtEnd() && Current().kind == FxTokenKind::Identifier &&
           EqualsIgnoringCase(Current().text, word);
}

bool FxParser::Fail(const std::string& message)
{
    if (AtEnd())
    {
        const int line = m_tokens.empty() ? 1 : m_tokens.back().line;
        const int column = m_tokens.empty() ? 1 : m_tokens.back().column;
        m_error = FxErrorMessage(line, column, message + " at end of file");
        return false;
    }
    return FailAt(Current(), message);
}

bool FxParser::FailAt(const FxToken& at, const std::string& message)
{
    m_error = FxErrorMessage(at.line, at.column, message);
    return false;
}

// Keeps a stack of open brackets, so that "( }" is refused as well as a bracket left open.
// SkipBalanced relies on this: it counts a single kind of bracket and ignores how the others nest.
bool FxParser::CheckBalance()
{
    std::vector<const FxToken*> open;
    for (const FxToken& token : m_tokens)
    {
        if (token.Is('{') || token.Is('(') || token.Is('['))
        {
            open.push_back(&token);
            continue;
        }
        const char expected = token.Is('}') ? '{' : token.Is(')') ? '(' : token.Is(']') ? '[' : 0;
        if (expected == 0)
        {
            continue;
        }
        if (open.empty() || !open.back()->Is(expected))
        {
            m_error = FxErrorMessage(token.line, token.column, "unbalanced '" + token.text + "'");
            return false;
        }
        open.pop_back();
    }
    if (!open.empty())
    {
        m_error = FxErrorMessage(open.back()->line, open.back()->column,
                                 "'" + open.back()->text + "' is never closed");
        return false;
    }
    return true;
}

// Must start on the `open` token. The loop tests depth only after the first token has raised it to
// 1, and ends just past the matching close: on "{ { } }" the depth runs 1, 2, 1, 0.
bool FxParser::SkipBalanced(char open, char close)
{
    int depth = 0;
    do
    {
        if (AtEnd())
        {
            return Fail(std::string("missing '") + close + "'");
        }
        depth += Current().Is(open) ? 1 : Current().Is(close) ? -1 : 0;
        ++m_position;
    } while (depth > 0);
    return true;
}

bool FxParser::SkipUntilSemicolon()
{
    while (!AtEnd() && !CurrentIs(';'))
    {
        // A group is passed over whole, so a ';' inside braces or parentheses does not end the
        // statement.
        if (CurrentIs('{') || CurrentIs('('))
        {
            const char open = Current().text[0];
            if (!SkipBalanced(open, open == '{' ? '}' : ')'))
            {
                return false;
            }
            continue;
        }
        ++m_position;
    }
    if (AtEnd())
    {
        return Fail("missing ';'");
    }
    ++m_position;
    return true;
}

// Returns the number of ';' before the '>', since each annotation ends with one: "<int a = 1; int
// b = 2;>" gives 2. A missing '>' is not reported here; the tokens run out and the caller fails on
// what it expects next.
UINT FxParser::SkipAnnotations()
{
    UINT annotations = 0;
    if (!CurrentIs('<'))
    {
        return 0;
    }
    ++m_position;
    while (!AtEnd() && !CurrentIs('>'))
    {
        annotations += CurrentIs(';') ? 1 : 0;
        ++m_position;
    }
    if (!AtEnd())
    {
        ++m_position;
    }
    return annotations;
}

bool FxParser::Parse(FxEffectText* effect)
{
    FxLexer lexer(m_text);
    std::vector<FxToken> tokens;
    if (!lexer.Tokenize(&tokens))
    {
        m_error = lexer.Error();
        return false;
    }
    FxPreprocessor preprocessor;
    if (!preprocessor.Run(tokens, &m_tokens))
    {
        m_error = preprocessor.Error();
        return false;
    }
    // This has to follow the preprocessor, since macros and conditional lines can add or remove
    // brackets.
    if (!CheckBalance())
    {
        return false;
    }
    while (!AtEnd())
    {
        if (!ParseTopLevel(effect))
        {
            return false;
        }
    }
    if (effect->techniques.empty())
    {
        return Fail("the effect has no technique");
    }
    return true;
}

// Called with at least one token left. A word that is not a known keyword starts a declaration, so
// type names need no check here.
bool FxParser::ParseTopLevel(FxEffectText* effect)
{
    if (CurrentIs(';'))
    {
        ++m_position;
        return true;
    }
    if (Current().kind != FxTokenKind::Identifier)
    {
        return Fail("unexpected '" + Current().text + "'");
    }
    if (CurrentIsWord("struct"))
    {
        return ParseStruct();
    }
    if (CurrentIsWord("typedef"))
    {
        return SkipUntilSemicolon();
    }
    if (CurrentIsWord("technique") || CurrentIsWord("technique9"))
    {
        return ParseTechnique(effect);
    }
    return ParseDeclaration(effect);
}

bool FxParser::ParseStruct()
{
    ++m_position;
    if (AtEnd() || Current().kind != FxTokenKind::Identifier)
    {
        return Fail("structure without a name");
    }
    ++m_position;
    if (!CurrentIs('{'))
    {
        return Fail("expected '{'");
    }
    // The members are not recorded; a parameter of this type gets its class from ParseType, which
    // does not know the name.
    return SkipBalanced('{', '}') && SkipUntilSemicolon();
}

bool FxParser::ParseTechnique(FxEffectText* effect)
{
    ++m_position;
    FxTechniqueDeclaration technique;
    if (!AtEnd() && Current().kind == FxTokenKind::Identifier)
    {
        technique.name = Current().text;
        ++m_position;
    }
    technique.annotations = SkipAnnotations();
    if (!CurrentIs('{'))
    {
        return Fail("expected '{' after the technique name");
    }
    ++m_position;
    // This also ends when the tokens run out: CurrentIs and CurrentIsWord are then both false,
    // which leads to the "expected a pass" failure.
    while (!CurrentIs('}'))
    {
        if (CurrentIs(';'))
        {
            ++m_position;
        }
        else if (!CurrentIsWord("pass"))
        {
            return Fail("expected a pass");
        }
        else if (!ParsePass(&technique))
        {
            return false;
        }
    }
    ++m_position;
    // Added only once its '}' is reached, so a technique that fails midway is not in the effect.
    effect->techniques.push_back(std::move(technique));
    return true;
}

// Starts on the word "pass". The name is optional, and so are the annotations; only the '{' is
// required.
bool FxParser::ParsePass(FxTechniqueDeclaration* technique)
{
    ++m_position;
    FxPassDeclaration pass;
    if (!AtEnd() && Current().kind == FxTokenKind::Identifier)
    {
        pass.name = Current().text;
        ++m_position;
    }
    pass.annotations = SkipAnnotations();
    if (!CurrentIs('{'))
    {
        return Fail("expected '{' after the pass name");
    }
    technique->passes.push_back(std::move(pass));
    return SkipBalanced('{', '}');
}

bool FxParser::ParseType(FxParameterDeclaration* declaration)
{
    if (AtEnd() || Current().kind != FxTokenKind::Identifier)
    {
        return Fail("expected a type");
    }
    const std::string name = Current().text;
    ++m_position;
    // This comes before the '<' test so that a plain `matrix` is already float4x4 and a plain
    // `vector` float4; a template shape then overwrites those sizes.
    if (!ReadTypeName(ToLowerAscii(name), declaration))
    {
        declaration->parameterClass = D3DXPC_STRUCT;
        declaration->type = D3DXPT_VOID;
    }
    const bool matrix = EqualsIgnoringCase(name, "matrix");
    if ((matrix || EqualsIgnoringCase(name, "vector")) && CurrentIs('<'))
    {
        return ParseTemplateShape(matrix, declaration);
    }
    return true;
}

// Reads "<float, 4, 3>" after `matrix` or "<float, 3>" after `vector`.
bool FxParser::ParseTemplateShape(bool matrix, FxParameterDeclaration* declaration)
{
    ++m_position;
    if (AtEnd() || Current().kind != FxTokenKind::Identifier ||
        !IsNumericBase(ToLowerAscii(Current().text)))
    {
        return Fail("expected a scalar type");
    }
    // The shape is spelled as an ordinary type name, so "<float, 4, 3>" becomes "float4x3" and
    // ReadTypeName can read it.
    std::string shape = ToLowerAscii(Current().text);
    ++m_position;
    if (!ParseDimension(&shape))
    {
        return false;
    }
    if (matrix)
    {
        shape += 'x';
        if (!ParseDimension(&shape))
        {
            return false;
        }
    }
    if (!CurrentIs('>'))
    {
        return Fail("expected '>'");
    }
    ++m_position;
    // The result needs no test: the base was found in kNumericBases and each dimension is a digit
    // from 1 to 4.
    ReadTypeName(shape, declaration);
    return true;
}

// Reads ", N" with N from 1 to 4 and appends N to `shape`.
bool FxParser::ParseDimension(std::string* shape)
{
    if (!CurrentIs(','))
    {
        return Fail("expected ','");
    }
    ++m_position;
    std::int64_t size = 0;
    if (AtEnd() || Current().kind != FxTokenKind::Number ||
        !FxIntegerLiteral(Current().text, &size) || size < 1 || size > 4)
    {
        return Fail("expected a dimension from 1 to 4");
    }
    *shape += std::to_string(size);
    ++m_position;
    return true;
}

// Reads the qualifiers and the type once, then applies them to each declarator up to the ';'.
// "shared float a, b[2];" gives two shared parameters. Qualifiers may come in any order and may
// repeat; those other than shared, static and row_major are passed over.
bool FxParser::ParseDeclaration(FxEffectText* effect)
{
    bool shared = false;
    bool isStatic = false;
    bool rowMajor = false;
    while (!AtEnd() && Current().kind == FxTokenKind::Identifier && IsQualifier(Current().text))
    {
        shared = shared || Current().text == "shared";
        isStatic = isStatic || Current().text == "static";
        rowMajor = rowMajor || Current().text == "row_major";
        ++m_position;
    }
    FxParameterDeclaration type;
    if (!ParseType(&type))
    {
        return false;
    }
    type.shared = shared;
    if (rowMajor && type.parameterClass == D3DXPC_MATRIX_COLUMNS)
    {
        type.parameterClass = D3DXPC_MATRIX_ROWS;
    }
    while (true)
    {
        if (AtEnd() || Current().kind != FxTokenKind::Identifier)
        {
            return Fail("declaration without a name");
        }
        // Only the '(' after the name tells a function from a variable, so this must be tested
        // before ParseDeclarator records the name.
        if (m_position + 1 < m_tokens.size() && m_tokens[m_position + 1].Is('('))
        {
            return ParseFunction();
        }
        if (!ParseDeclarator(type, isStatic, effect))
        {
            return false;
        }
        if (CurrentIs(';'))
        {
            ++m_position;
            return true;
        }
        if (!CurrentIs(','))
        {
            return Fail("expected ';'");
        }
        ++m_position;
    }
}

// Starts on the function's name, which is not entered in m_names, so overloads do not clash. The
// semantic of the result goes into a declaration that is dropped. A prototype has no body and runs
// to its ';'.
bool FxParser::ParseFunction()
{
    ++m_position;
    FxParameterDeclaration returned;
    if (!SkipBalanced('(', ')') || !ParseSemantic(&returned))
    {
        return false;
    }
    return CurrentIs('{') ? SkipBalanced('{', '}') : SkipUntilSemicolon();
}

// Takes any number of ": word" parts, as in "a : COLOR0 : register(c0)". A register binding is
// dropped with its parentheses; of several semantics the last is kept.
bool FxParser::ParseSemantic(FxParameterDeclaration* declaration)
{
    while (CurrentIs(':'))
    {
        ++m_position;
        if (AtEnd() || Current().kind != FxTokenKind::Identifier)
        {
            return Fail("expected a semantic");
        }
        const bool binding = EqualsIgnoringCase(Current().text, "register");
        if (!binding)
        {
            declaration->semantic = Current().text;
        }
        ++m_position;
        if (binding && CurrentIs('(') && !SkipBalanced('(', ')'))
        {
            return false;
        }
    }
    return true;
}

// Collects the literals in order without regard to grouping: "{{1, -2}, {0, 1}}" gives 1, -2, 0,
// 1. The depth keeps a ',' inside braces or parentheses from ending the value, as it would between
// declarators. The ending ';' or ',' is left for ParseDeclaration.
bool FxParser::ParseInitialValue(FxParameterDeclaration* declaration)
{
    int depth = 0;
    bool negative = false;
    while (!AtEnd() && !(depth == 0 && (CurrentIs(';') || CurrentIs(','))))
    {
        const FxToken& token = Current();
        depth += (token.Is('{') || token.Is('(')) ? 1 : (token.Is('}') || token.Is(')')) ? -1 : 0;
        if (token.kind == FxTokenKind::Number)
        {
            const float value = NumberValue(token.text);
            declaration->initialNumbers.push_back(negative ? -value : value);
        }
        else if (token.kind == FxTokenKind::String)
        {
            declaration->initialString = token.text;
        }
        else if (token.kind == FxTokenKind::Identifier &&
                 (token.text == "true" || token.text == "false"))
        {
            declaration->initialNumbers.push_back(token.text == "true" ? 1.0f : 0.0f);
        }
        // A sign counts only for the token right after it.
        negative = token.Is('-');
        ++m_position;
    }
    return AtEnd() ? Fail("missing ';'") : true;
}

bool FxParser::ParseDeclarator(const FxParameterDeclaration& type, bool isStatic,
                               FxEffectText* effect)
{
    const FxToken& name = Current();
    // Each declarator works on its own copy, so the array size, semantic or initial value of one
    // does not carry over to the next.
    FxParameterDeclaration declaration = type;
    declaration.name = name.text;
    ++m_position;
    if (CurrentIs('[') && !ParseArraySize(&declaration))
    {
        return false;
    }
    if (!ParseSemantic(&declaration))
    {
        return false;
    }
    declaration.annotations = SkipAnnotations();
    if (CurrentIs('='))
    {
        ++m_position;
        if (!ParseInitialValue(&declaration))
        {
            return false;
        }
    }
    return Declare(name, std::move(declaration), isStatic, effect);
}

// Reads "[size]" (or "[]", no size); the size is a constant expression.
bool FxParser::ParseArraySize(FxParameterDeclaration* declaration)
{
    const std::size_t open = m_position;
    if (!SkipBalanced('[', ']'))
    {
        return false;
    }
    // Leaves out both brackets: for "[4]" the position has moved on by 3, so one token remains,
    // and for "[]" none.
    const std::span<const FxToken> size(m_tokens.data() + open + 1, m_position - open - 2);
    if (size.empty())
    {
        return true;
    }
    std::int64_t elements = 0;
    FxConstantExpression expression(size);
    if (!expression.Evaluate(&elements))
    {
        m_error = expression.Error();
        return false;
    }
    if (elements < 1 || elements > kMaxElements)
    {
        return FailAt(m_tokens[open],
                      "array size must be from 1 to " + std::to_string(kMaxElements));
    }
    declaration->elements = static_cast<UINT>(elements);
    return true;
}

// Adds a declared variable: a parameter unless static, its name unique.
bool FxParser::Declare(const FxToken& name, FxParameterDeclaration declaration, bool isStatic,
                       FxEffectText* effect)
{
    // Static names are entered too, before the early return below, so a parameter cannot reuse
    // one; they add nothing to the value count.
    if (!m_names.insert(declaration.name).second)
    {
        return FailAt(name, "redefinition of '" + declaration.name + "'");
    }
    if (isStatic)
    {
        return true;
    }
    // A float4x4 array of 10 counts 4 * 4 * 10 = 160; without an array size it counts as one
    // element, 16.
    const std::size_t values = static_cast<std::size_t>(declaration.rows) * declaration.columns *
                               std::max<UINT>(declaration.elements, 1);
    // m_values never passes kMaxValues, so the subtraction cannot wrap. A single float4x4 array of
    // 65536 elements holds 1048576 values and just fits.
    if (values > kMaxValues - m_values)
    {
        return FailAt(name,
                      "the parameters hold more than " + std::to_string(kMaxValues) + " values");
    }
    m_values += values;
    effect->parameters.push_back(std::move(declaration));
    return true;
}
