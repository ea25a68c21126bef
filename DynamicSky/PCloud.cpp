/*
 * Builds one cloud from its text file and runs its fade. Load reads points, puffs and values in
 * file order through one shared line reader, so each reader must leave it where the next begins.
 * Afterwards PlaceAt, StartFade and UpdateFade work on position and transparency alone.
 */
#include "DynamicSky/PCloud.h"

#include "DynamicSky/SkyTextLines.h"

#include <cmath>

void CPCloud::Load(const std::string& name, float scale, float angle)
{
    m_scale = scale;
    m_angle = angle;
    SkyTextLines lines;
    if (!lines.Open(name))
        return;
    D3DXMATRIX rotation;
    D3DXMatrixRotationZ(&rotation, angle);
    // Points come first because ReadPuffs checks each puff's point index against the points kept.
    ReadPoints(lines, rotation);
    ReadPuffs(lines, rotation);
    ReadValues(lines);
}

void CPCloud::ReadPoints(SkyTextLines& lines, const D3DXMATRIX& rotation)
{
    if (!lines.Next())
        return;
    const int count = lines.Int(0);
    for (int index = 0; index < count && lines.Next(); ++index)
    {
        if (m_points.size() < kMaxPoints)
            m_points.push_back(Place(lines.Vector(), rotation));
    }
}

void CPCloud::ReadPuffs(SkyTextLines& lines, const D3DXMATRIX& rotation)
{
    if (!lines.Next())
        return;
    const int count = lines.Int(0);
    for (int index = 0; index < count; ++index)
    {
        PCloudPuff puff;
        if (!lines.Next())
            return;
        puff.position = Place(lines.Vector(), rotation);
        if (!lines.Next())
            return;
        puff.value1 = lines.Int(0);
        puff.value2 = lines.Int(1);
        if (!lines.Next())
            return;
        puff.value = lines.Float(0);
        if (!lines.Next())
            return;
        const int point = lines.Int(0);
        // The check is against the points kept, not the count in the file: with 1024 kept, index
        // 1030 becomes -1.
        puff.point = point >= 0 && static_cast<std::size_t>(point) < m_points.size() ? point : -1;
        if (!lines.Next())
            return;
        puff.width = lines.Float(0) * m_scale;
        puff.height = lines.Float(1) * m_scale;
        // Reached only after all five lines of the puff were read, so a half-read puff is never
        // stored.
        if (m_puffs.size() < kMaxPuffs)
            m_puffs.push_back(puff);
    }
}

void CPCloud::ReadValues(SkyTextLines& lines)
{
    if (!lines.Next())
        return;
    m_value2 = lines.Float(0);
    if (!lines.Next())
        return;
    m_value1 = lines.Float(0);
    for (float& colour : m_colours)
    {
        if (!lines.Next())
            return;
        colour = lines.Float(0);
    }
}

D3DXVECTOR3 CPCloud::Place(const D3DXVECTOR3& position, const D3DXMATRIX& rotation) const
{
    const D3DXVECTOR3 scaled = position * m_scale;
    D3DXVECTOR3 placed;
    D3DXVec3TransformCoord(&placed, &scaled, &rotation);
    return placed;
}

void CPCloud::PlaceAt(const D3DXVECTOR3& base)
{
    m_worldPosition = m_localPosition + base;
    m_placeChanged = true;
}

void CPCloud::StartFade(bool show, bool restart)
{
    m_fadingIn = show;
    m_fadingOut = !show;
    m_targetTransparency = show ? kOpaque : kClear;
    // Without a restart the fade goes on from the present transparency, so a cloud turned round
    // halfway does not jump.
    if (restart)
        m_transparency = show ? kClear : kOpaque;
    m_fadeChanged = true;
    m_placeChanged = true;
}

void CPCloud::UpdateFade(float amount)
{
    if (!m_fadingIn && !m_fadingOut)
        return;
    const float step = amount > 0.0f ? amount : 0.0f;
    const float gap = m_targetTransparency - m_transparency;
    // Landing on the target when the rest is no larger than the step prevents overshoot: from 250
    // toward 255 with a step of 10 the result is 255, and the fade ends.
    if (std::fabs(gap) <= step)
    {
        m_transparency = m_targetTransparency;
        m_fadingIn = false;
        m_fadingOut = false;
        return;
    }
    m_transparency += gap > 0.0f ? step : -step;
}

void CPCloud::ClearChangeMarks()
{
    m_fadeChanged = false;
    m_placeChanged = false;
}
