#pragma once
// Line reader over a text held in memory (not owned). Drops comment lines
// ("//" anywhere, and "/*" ... "*/" blocks, both delimiting lines included),
// skips empty lines, trims white space and recognises "[section]" lines.

#include <string>

class CPTextReader
{
public:
    CPTextReader(const char* text, int length);
    virtual ~CPTextReader() = default;

    // Reads the next non-empty line; false when the text is used up.
    bool FetchLine();
    // FetchLine, then copies the line into `line` (empty when false).
    bool ReadLine(std::string& line);

    // False when the last line read was a "[section]" line (brackets removed).
    bool IsKeyLine() const { return m_keyLine; }
    const std::string& GetLine() const { return m_line; }
    // Line feeds passed so far.
    int GetLineNumber() const { return m_lineNumber; }

private:
    void ReadRawLine();
    void DropComments();
    void TakeSection();

    const char* m_text;
    int m_length;
    int m_position = 0;
    std::string m_line;
    int m_lineNumber = 0;
    bool m_inBlockComment = false;
    bool m_keyLine = false;
};
