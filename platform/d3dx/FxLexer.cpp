/*
 * Splits effect text into tokens in one forward pass. Tokenize alternates between skipping space
 * and comments and reading one token, chosen by its first character. Characters are consumed
 * through Advance, which keeps line and column right for messages, while the skipping code gathers
 * the startsLine and spaced flags that Start moves into the next token. Position, counts and error
 * are not reset, so a lexer serves one Tokenize call.
 */
#include "platform/d3dx/FxLexer.h"

#include <cctype>

namespace
{

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsIdentifierStart(char c)
{
    // The cast matters: the cctype functions are undefined for negative values, which bytes above
    // 0x7F give where char is signed.
    return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_';
}

bool IsIdentifierPart(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

bool IsDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

bool IsSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

} // namespace

std::string FxErrorMessage(int line, int column, const std::string& message)
{
    return "memory(" + std::to_string(line) + "," + std::to_string(column) + "): error: " + message;
}

// Past the end it gives '\0', so lookahead needs no bounds check; loops that may run to the end
// compare m_position too, since the text could hold a zero byte.
char FxLexer::Peek(std::size_t ahead) const
{
    const std::size_t at = m_position + ahead;
    return at < m_text.size() ? m_text[at] : '\0';
}

void FxLexer::Advance()
{
    if (Peek() == '\n')
    {
        ++m_line;
        m_column = 1;
    }
    else
    {
        ++m_column;
    }
    ++m_position;
}

void FxLexer::Advance(std::size_t count)
{
    for (std::size_t step = 0; step < count; ++step)
    {
        Advance();
    }
}

std::size_t FxLexer::SpliceLength() const
{
    if (Peek() != '\\')
    {
        return 0;
    }
    if (Peek(1) == '\n')
    {
        return 2;
    }
    return Peek(1) == '\r' && Peek(2) == '\n' ? 3 : 0;
}

void FxLexer::SkipLine()
{
    // Stops before the newline, so that SkipSpaceAndComments sees it and marks the next token as
    // opening a line. A splice carries the comment on to the next line.
    while (m_position < m_text.size() && Peek() != '\n')
    {
        const std::size_t splice = SpliceLength();
        Advance(splice > 0 ? splice : 1);
    }
}

bool FxLexer::SkipBlockComment()
{
    const int line = m_line;
    const int column = m_column;
    Advance();
    Advance();
    while (m_position < m_text.size() && !(Peek() == '*' && Peek(1) == '/'))
    {
        Advance();
    }
    if (m_position >= m_text.size())
    {
        m_error = FxErrorMessage(line, column, "unterminated comment");
        return false;
    }
    Advance();
    Advance();
    return true;
}

bool FxLexer::SkipSpaceAndComments()
{
    while (m_position < m_text.size())
    {
        // A joined line end is consumed whole here, so its newline does not set m_startsLine and a
        // preprocessor line runs on.
        if (const std::size_t splice = SpliceLength(); splice > 0)
        {
            Advance(splice);
        }
        else if (IsSpace(Peek()))
        {
            m_startsLine = m_startsLine || Peek() == '\n';
            Advance();
        }
        else if (Peek() == '/' && Peek(1) == '/')
        {
            SkipLine();
        }
        else if (Peek() == '/' && Peek(1) == '*')
        {
            if (!SkipBlockComment())
            {
                return false;
            }
        }
        else
        {
            break;
        }
        m_spaced = true;
    }
    return true;
}

FxToken FxLexer::Start(FxTokenKind kind)
{
    FxToken token;
    token.kind = kind;
    token.line = m_line;
    token.column = m_column;
    token.startsLine = m_startsLine;
    token.spaced = m_spaced;
    m_startsLine = false;
    m_spaced = false;
    return token;
}

FxToken FxLexer::ReadIdentifier()
{
    FxToken token = Start(FxTokenKind::Identifier);
    while (IsIdentifierPart(Peek()))
    {
        token.text += Peek();
        Advance();
    }
    return token;
}

FxToken FxLexer::ReadNumber()
{
    FxToken token = Start(FxTokenKind::Number);
    // Takes the longest run that could be a number without checking it: "1.5e-3f" is one token,
    // and so is "0x1E+2", because a sign is taken after any e.
    while (IsIdentifierPart(Peek()) || Peek() == '.' ||
           ((Peek() == '+' || Peek() == '-') && !token.text.empty() &&
            (token.text.back() == 'e' || token.text.back() == 'E')))
    {
        token.text += Peek();
        Advance();
    }
    return token;
}

bool FxLexer::ReadString(FxToken* token)
{
    *token = Start(FxTokenKind::String);
    Advance();
    while (m_position < m_text.size() && Peek() != '"' && Peek() != '\n')
    {
        if (const std::size_t splice = SpliceLength(); splice > 0)
        {
            Advance(splice);
            continue;
        }
        // The backslash is dropped and the next character kept as it stands, even a quote, so \n
        // yields the letter n.
        if (Peek() == '\\' && Peek(1) != '\0')
        {
            Advance();
        }
        token->text += Peek();
        Advance();
    }
    if (Peek() != '"')
    {
        m_error = FxErrorMessage(token->line, token->column, "unterminated string");
        return false;
    }
    Advance();
    return true;
}

bool FxLexer::Tokenize(std::vector<FxToken>* tokens)
{
    tokens->clear();
    if (m_text.starts_with(kByteOrderMark))
    {
        m_position = kByteOrderMark.size();
    }
    while (SkipSpaceAndComments() && m_position < m_text.size())
    {
        const char c = Peek();
        if (IsIdentifierStart(c))
        {
            tokens->push_back(ReadIdentifier());
        }
        else if (IsDigit(c) || (c == '.' && IsDigit(Peek(1))))
        {
            tokens->push_back(ReadNumber());
        }
        else if (c == '"')
        {
            FxToken token;
            if (!ReadString(&token))
            {
                return false;
            }
            tokens->push_back(token);
        }
        else
        {
            FxToken token = Start(FxTokenKind::Punctuation);
            token.text = std::string(1, c);
            Advance();
            tokens->push_back(token);
        }
    }
    // The loop also ends when a comment is unterminated; only m_error tells that from the end of
    // the text.
    return m_error.empty();
}
