#pragma once
// Splits a line at a separator of one or more characters. With the quote
// flag, double quotes group text that may hold the separator ("" inside
// quotes stands for one quote). Tokens are trimmed, except a token that is
// exactly one space.

#include <string>

class CPTokenizer
{
public:
    CPTokenizer(const std::string& line, const std::string& separator, bool useQuotes);
    virtual ~CPTokenizer() = default;

    // Writes the next token (possibly empty) into `token`; false when the line is used up.
    bool NextToken(std::string& token);

private:
    struct Scan
    {
        bool inQuotes = false;
        size_t matched = 0; // separator characters matched and held back
    };

    bool ReadCharacter(Scan& scan, std::string& token);
    void ReadQuote(Scan& scan, std::string& token);
    bool ReadOutsideQuotes(char c, Scan& scan, std::string& token);
    void ReleaseHeld(Scan& scan, std::string& token) const;

    std::string m_line;
    std::string m_separator;
    size_t m_position = 0;
    bool m_useQuotes;
};
