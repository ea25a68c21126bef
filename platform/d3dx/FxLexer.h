#pragma once
// Splits effect text into tokens: identifiers, numbers, strings and single
// punctuation characters. Comments are dropped; a backslash at the end of a
// line (LF or CRLF) joins the next line to it. Each token records whether it
// opens a line, so that preprocessor lines ('#' opening a line, up to the next
// token that opens one) can be told apart. A UTF-8 byte order mark opening
// the text is passed over. An unterminated comment or string is an error.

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
    // Only spaces and comments stand between the token and the line's start.
    bool startsLine = false;
    // Space or a comment stands between the token and the one before.
    bool spaced = false;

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
    void Advance(std::size_t count);
    // The length of a backslash ending the line with its line end; 0 if none.
    std::size_t SpliceLength() const;
    void SkipLine();
    bool SkipBlockComment();
    bool SkipSpaceAndComments();
    FxToken Start(FxTokenKind kind);
    FxToken ReadIdentifier();
    FxToken ReadNumber();
    bool ReadString(FxToken* token);

    std::string_view m_text;
    std::size_t m_position = 0;
    int m_line = 1;
    int m_column = 1;
    bool m_startsLine = true;
    bool m_spaced = true;
    std::string m_error;
};

// "memory(line,column): error: message", the form of the compiler's messages.
std::string FxErrorMessage(int line, int column, const std::string& message);
