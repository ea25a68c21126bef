#pragma once
// Splits effect text into tokens: identifiers, numbers, strings and single
// punctuation characters. Comments and preprocessor lines are dropped; an
// unterminated comment or string is an error.

#include <string>
#include <string_view>
#include <vector>

enum class FxTokenKind
{
    Identifier,
    Number,
    String,
    Punctuation,
};

struct FxToken
{
    FxTokenKind kind = FxTokenKind::Punctuation;
    std::string text;
    int line = 1;
    int column = 1;

    bool Is(char punctuation) const
    {
        return kind == FxTokenKind::Punctuation && text.size() == 1 && text[0] == punctuation;
    }
};

class FxLexer
{
public:
    explicit FxLexer(std::string_view text) : m_text(text) {}

    // False with Error() set when the text cannot be split.
    bool Tokenize(std::vector<FxToken>* tokens);
    const std::string& Error() const { return m_error; }

private:
    char Peek(std::size_t ahead = 0) const;
    void Advance();
    bool AtLineStart() const;
    void SkipLine();
    bool SkipBlockComment();
    bool SkipSpaceAndComments();
    FxToken Start(FxTokenKind kind) const;
    FxToken ReadIdentifier();
    FxToken ReadNumber();
    bool ReadString(FxToken* token);

    std::string_view m_text;
    std::size_t m_position = 0;
    int m_line = 1;
    int m_column = 1;
    std::string m_error;
};

// "memory(line,column): error: message", the form of the compiler's messages.
std::string FxErrorMessage(int line, int column, const std::string& message);
