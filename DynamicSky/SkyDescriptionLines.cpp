#include "DynamicSky/SkyDescriptionLines.h"

#include "DynamicSky/SkyTextLines.h"

void SkyDescriptionLines::Next()
{
    if (!m_lines.Next())
        m_cutShort = true;
}

float SkyDescriptionLines::ReadFloat()
{
    Next();
    return m_lines.Float(0);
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
    return m_lines.Vector();
}
