/*
 * Feeds small shader texts through the lexer and then the preprocessor and compares what comes out
 * with literal strings. One helper runs both stages and folds tokens and errors into a single
 * string, so a table row needs just an input and an expected text. The first test compares the
 * whole output; the second looks for a fragment of the error message. Two more helpers build
 * inputs too long to write out, for the nesting and expansion limits.
 */
#include "platform/d3dx/FxPreprocessor.h"
#include "platform/d3dx/FxLexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// The tokens that count, separated by spaces; the error when there is one.
std::string Preprocess(const std::string& text)
{
    std::vector<FxToken> tokens;
    FxLexer lexer(text);
    // The lexer runs over the whole text first, and its error comes back in the same form as the
    // preprocessor's, so a row does not say which stage refused the input.
    if (!lexer.Tokenize(&tokens))
    {
        return lexer.Error();
    }
    std::vector<FxToken> out;
    FxPreprocessor preprocessor;
    if (!preprocessor.Run(tokens, &out))
    {
        return preprocessor.Error();
    }
    std::string joined;
    for (const FxToken& token : out)
    {
        // The separator goes in front of each token but the first, so the source's own spacing and
        // line breaks do not matter: "lights[4];" comes out as "lights [ 4 ] ;".
        joined += (joined.empty() ? "" : " ") + token.text;
    }
    return joined;
}

std::string Repeated(const std::string& text, int count)
{
    std::string repeated;
    for (int n = 0; n < count; ++n)
    {
        repeated += text;
    }
    return repeated;
}

// "#define M0 x x", then each macro twice the one before: 2^levels tokens.
std::string Doubling(const std::string& first, int levels)
{
    // The number of levels must be at least 1, since the last line calls M(levels - 1).
    // Doubling("x x", 3) defines M0 as "x x", M1 as "M0 M0" and M2 as "M1 M1", then calls M2,
    // which stands for 8 tokens. The text grows by one line per level while the expansion doubles.
    std::string text = "#define M0 " + first + "\n";
    for (int level = 1; level < levels; ++level)
    {
        const std::string before = "M" + std::to_string(level - 1);
        text += "#define M" + std::to_string(level) + " " + before + " " + before + "\n";
    }
    return text + "M" + std::to_string(levels - 1) + "\n";
}

// What the expected text means depends on the test: the full joined output for accepted input, a
// part of the message for refused input.
struct Case
{
    std::string text;
    std::string expected;
};

} // namespace

TEST(FxPreprocessorTest, OnlyTheTakenLinesCountWithTheirMacrosReplaced)
{
    // Some rows pin down rules that are easy to break. A macro's own name inside its body stays as
    // it is, so X gives "X + 1" and does not recurse. "F (x)" with a space defines a plain macro,
    // and a function macro named without a parenthesis after it is left alone. Unknown names count
    // as 0 in a condition. In skipped blocks the directives are followed just for nesting, so
    // #error and "garbage((" do no harm there, and an #elif after a taken branch is not evaluated,
    // even with 1 / 0.
    const Case cases[] = {
        {"#define MAX_LIGHTS 4\nfloat4 lights[MAX_LIGHTS];", "float4 lights [ 4 ] ;"},
        {"#define FOG\n#ifdef FOG\nfloat a;\n#else\nfloat b;\n#endif", "float a ;"},
        {"#ifndef FOG\nfloat a;\n#else\nfloat b;\n#endif", "float a ;"},
        {"#define X\n#ifdef X\n#ifdef Y\nA\n#else\nB\n#endif\n#else\n#ifdef X\nC\n#endif\n#endif",
         "B"},
        {"#define X 1\n#undef X\n#ifdef X\nA\n#endif\nX", "X"},
        {"#define N 3\n#if N > 4\nA\n#elif N == 3 && defined(N) && !defined M\nB\n#else\nC\n#endif",
         "B"},
        {"#if UNDEFINED_NAME\nA\n#elif 0\nB\n#else\nC\n#endif", "C"},
        {"#define PAIR 1, \\\n  2\nPAIR", "1 , 2"},
        {"#define PAIR 1, \\\r\n  2\r\nfloat2 p = {PAIR};\r\n", "float2 p = { 1 , 2 } ;"},
        {"float4 \\\r\n  c;", "float4 c ;"},
        {"#define SQR(x) ((x) * (x))\nSQR(SQR(2))",
         "( ( ( ( 2 ) * ( 2 ) ) ) * ( ( ( 2 ) * ( 2 ) ) ) )"},
        {"#define F(a, b) b a\nF((1, 2), 3) F", "3 ( 1 , 2 ) F"},
        {"#define F (x)\nF", "( x )"},
        {"#define X X + 1\nX", "X + 1"},
        {"#define N 4 // lights\nN /* more */ N", "4 4"},
        {"#pragma pack_matrix(row_major)\n#include \"common.fxh\"\n#line 7\n#\nA", "A"},
        {"#if 0\n#error off\n#bogus\n#if garbage((\n#endif\n#else\nB\n#endif", "B"},
        {"#if 1\nA\n#elif 1 / 0\n#else\nB\n#endif", "A"},
        {"a # b", "a # b"},
        {"\xEF\xBB\xBF#define N 1\nN", "1"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Preprocess(c.text), c.expected) << c.text;
    }
}

TEST(FxPreprocessorTest, MalformedLinesAndBlocksAreErrors)
{
    // An unclosed block is reported where it was opened: in the second row the #endif closes the
    // inner #if, so the outer one at (1,1) is named. In the last two rows M16 stands for 2^17 =
    // 131072 copies of the first macro's tokens. When those are the empty E nothing would be left
    // in the output, yet the same limit must stop the work, so it cannot depend on output size
    // alone.
    const Case cases[] = {
        {"float a;\n#ifdef X\nA", "memory(2,1): error: '#ifdef' without #endif"},
        {"#if 1\n#if 0\n#endif", "memory(1,1): error: '#if' without #endif"},
        {"#endif", "#endif without #if"},
        {"#else", "#else without #if"},
        {"#elif 1", "#elif without #if"},
        {"#if 1\n#else\n#else\n#endif", "#else after #else"},
        {"#if 1\n#else\n#elif 1\n#endif", "#elif after #else"},
        {"#error stop here", "#error stop here"},
        {"#bogus", "unknown directive '#bogus'"},
        {"#define", "#define without a macro name"},
        {"#define 4 x", "#define without a macro name"},
        {"#undef", "#undef without a macro name"},
        {"#ifdef\n#endif", "'#ifdef' without a macro name"},
        {"#if\n#endif", "'#if' without an expression"},
        {"#define E\n#if E\n#endif", "'#if' without an expression"},
        {"#if defined(X\n#endif", "'defined' without a macro name"},
        {"#if 1 / 0\n#endif", "division by zero"},
        {"#if 1.5\n#endif", "'1.5' is not an integer constant"},
        {"#define F(a, a) a", "macro parameter 'a' repeated"},
        {"#define F(a b) a", "malformed macro parameter list"},
        {"#define F(a) a\nF(1", "macro call without ')'"},
        {"#define F(a) a\nF(1, 2)", "macro 'F' takes 1 arguments"},
        {"#define F(x) x\n" + Repeated("F(", 200) + "1" + Repeated(")", 200), "nest too deeply"},
        {Doubling("x x", 17), "macro expansion exceeds 131072 tokens"},
        {"#define E\n" + Doubling("E E", 17), "macro expansion exceeds 131072 tokens"},
    };
    for (const Case& c : cases)
    {
        const std::string result = Preprocess(c.text);
        // A search is used because a message may carry more than the expected part, such as the
        // position in front of it. Printing the result shows which tokens came out if the input
        // was accepted instead.
        EXPECT_NE(result.find(c.expected), std::string::npos) << c.text << " gave " << result;
    }
}
