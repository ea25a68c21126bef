#include "core/PTextReader.h"

#include "core/StringHelpers.h"

CPTextReader::CPTextReader(const char* text, int length)
    : m_text(text), m_length(text != nullptr && length > 0 ? length : 0)
{
}

bool CPTextReader::FetchLine()
{
    m_line.clear();
    do
    {
        ReadRawLine();
        DropComments();
        Trim(m_line);
    } while (m_line.empty() && m_position < m_length);
    TakeSection();
    return !m_line.empty();
}

bool CPTextReader::ReadLine(std::string& line)
{
    const bool found = FetchLine();
    line = m_line;
    return found;
}

// Appends bytes up to a zero byte, a line feed or the end of the text; the
// terminator is consumed but not kept, and only a line feed is counted.
void CPTextReader::ReadRawLine()
{
    while (m_position < m_length)
    {
        const char c = m_text[m_position++];
        if (c == '\0')
            return;
        if (c == '\n')
        {
            ++m_lineNumber;
            return;
        }
        m_line += c;
    }
}

void CPTextReader::DropComments()
{
    if (m_line.find("//") != std::string::npos)
        m_line.clear();
    if (m_line.find("/*") != std::string::npos)
        m_inBlockComment = true;
    if (m_line.find("*/") != std::string::npos)
    {
        m_inBlockComment = false;
        m_line.clear();
    }
    if (m_inBlockComment)
        m_line.clear();
}

void CPTextReader::TakeSection()
{
    const bool isSection = m_line.size() >= 2 && m_line.front() == '[' && m_line.back() == ']';
    m_keyLine = !isSection;
    if (isSection)
        m_line = m_line.substr(1, m_line.size() - 2);
}
