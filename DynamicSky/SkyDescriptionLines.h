#pragma once
// Reads of a sky description, one line per value, over the sky folder's
// positional lines: each read takes the next line and converts its first
// value (a vector takes the first three). A read past the last line gives 0
// or an empty name and marks the description as cut short.

#include "platform/d3dx/D3DX9Math.h"

#include <string>

class SkyTextLines;

class SkyDescriptionLines
{
public:
    explicit SkyDescriptionLines(SkyTextLines& lines) : m_lines(lines) {}

    float ReadFloat();
    int ReadInt();
    std::string ReadName();
    D3DXVECTOR3 ReadVector();

    // True once a read found no line left.
    bool IsCutShort() const { return m_cutShort; }

private:
    void Next();

    SkyTextLines& m_lines;
    bool m_cutShort = false;
};
