#include "core/PTokenizer.h"

#include "core/StringHelpers.h"

CPTokenizer::CPTokenizer(const std::string& line, const std::string& separator, bool useQuotes)
    : m_line(line), m_separator(separator), m_useQuotes(useQuotes)
{
    Trim(m_line);
}

bool CPTokenizer::NextToken(std::string& token)
{
    token.clear();
    if (m_position >= m_line.size())
        return false;
    Scan scan;
    while (m_position < m_line.size() && !ReadCharacter(scan, token))
    {
    }
    if (token != " ")
        Trim(token);
    return true;
}

// Consumes one character (two for a doubled quote); true when it completed
// the separator. Separator characters still held at the end of the line are
// dropped.
bool CPTokenizer::ReadCharacter(Scan& scan, std::string& token)
{
    const char c = m_line[m_position];
    if (m_useQuotes && c == '"')
    {
        ReadQuote(scan, token);
        return false;
    }
    ++m_position;
    if (scan.inQuotes)
    {
        token += c;
        return false;
    }
    return ReadOutsideQuotes(c, scan, token);
}

void CPTokenizer::ReadQuote(Scan& scan, std::string& token)
{
    const bool doubled = m_position + 1 < m_line.size() && m_line[m_position + 1] == '"';
    if (scan.inQuotes && doubled)
    {
        token += '"';
        m_position += 2;
        return;
    }
    // Separator characters held back before a quote stay held: the match goes
    // on after the quoted text.
    scan.inQuotes = !scan.inQuotes;
    ++m_position;
}

bool CPTokenizer::ReadOutsideQuotes(char c, Scan& scan, std::string& token)
{
    if (scan.matched < m_separator.size() && c == m_separator[scan.matched])
        return ++scan.matched == m_separator.size();
    ReleaseHeld(scan, token);
    token += c;
    return false;
}

void CPTokenizer::ReleaseHeld(Scan& scan, std::string& token) const
{
    token.append(m_separator, 0, scan.matched);
    scan.matched = 0;
}
