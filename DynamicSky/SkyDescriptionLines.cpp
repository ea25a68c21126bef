/*
 * Each read advances one line, and the float and vector reads also pass their numbers through
 * Checked. Problems only set lasting flags, so a caller can read a whole description and test it
 * once at the end.
 */
#include "DynamicSky/SkyDescriptionLines.h"

#include "DynamicSky/SkyTextLines.h"

#include <cmath>

void SkyDescriptionLines::Next()
{
    if (!m_lines.Next())
        m_cutShort = true;
}

float SkyDescriptionLines::Checked(float value)
{
    // Negated so that NaN, which fails every comparison, is flagged too.
    if (!(std::fabs(value) <= kMaxMagnitude))
        m_outOfRange = true;
    return value;
}

float SkyDescriptionLines::ReadFloat()
{
    Next();
    return Checked(m_lines.Float(0));
}

int SkyDescriptionLines::ReadInt()
{
    Next();
    return m_lines.Int(0);
}

std::string SkyDescriptionLines::ReadName()
{
    Next();
    return m_lines.Text(0);
}

D3DXVECTOR3 SkyDescriptionLines::ReadVector()
{
    Next();
    const D3DXVECTOR3 vector = m_lines.Vector();
    return {Checked(vector.x), Checked(vector.y), Checked(vector.z)};
}
