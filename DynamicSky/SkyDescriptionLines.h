#pragma once
// Reads of a sky description, one line per value, over the sky folder's
// positional lines: each read takes the next line and converts its first
// value (a vector takes the first three). A read past the last line gives 0
// or an empty name and marks the description as cut short. A number beyond
// kMaxMagnitude either way marks the description as out of range: sizes,
// radii, angles and colours of a sky never come near it, and anything larger
// would make drawn vertices infinite.

#include "platform/d3dx/D3DX9Math.h"

#include <string>

class SkyTextLines;

class SkyDescriptionLines
{
public:
    static constexpr float kMaxMagnitude = 1.0e6f;

    explicit SkyDescriptionLines(SkyTextLines& lines) : m_lines(lines) {}

    float ReadFloat();
    int ReadInt();
    std::string ReadName();
    D3DXVECTOR3 ReadVector();

    // True once a read found no line left.
    bool IsCutShort() const { return m_cutShort; }
    // True once a number read was beyond kMaxMagnitude.
    bool IsOutOfRange() const { return m_outOfRange; }

private:
    void Next();
    float Checked(float value);

    SkyTextLines& m_lines;
    bool m_cutShort = false;
    bool m_outOfRange = false;
};
