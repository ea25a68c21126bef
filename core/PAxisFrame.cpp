/*
 * Converts between world and frame coordinates with dot products one way and weighted sums of the
 * axes the other. The two undo each other only while the axes are perpendicular and of unit
 * length, which the single-axis setters do not enforce. SetAxes leads through SetUpDirection and
 * SetUpAxis to RebuildXAxis.
 */
#include "core/PAxisFrame.h"

const CPAxisFrame g_StandardAxisFrames[3];

namespace
{
D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    D3DXVECTOR3 out;
    return *D3DXVec3Cross(&out, &a, &b);
}

// v normalised; a vector without length is returned as it is.
D3DXVECTOR3 NormalisedIfLong(const D3DXVECTOR3& v)
{
    D3DXVECTOR3 out;
    return D3DXVec3Length(&v) > 0.0f ? *D3DXVec3Normalize(&out, &v) : v;
}
} // namespace

CPAxisFrame::CPAxisFrame()
{
    // A derived class's Reset does not run during construction; the qualified call makes that
    // plain.
    CPAxisFrame::Reset();
}

const D3DXVECTOR3& CPAxisFrame::SetXAxis(float x, float y, float z)
{
    m_xAxis = D3DXVECTOR3(x, y, z);
    return m_xAxis;
}

const D3DXVECTOR3& CPAxisFrame::SetZAxis(float x, float y, float z)
{
    m_zAxis = D3DXVECTOR3(x, y, z);
    return m_zAxis;
}

const D3DXVECTOR3& CPAxisFrame::SetYAxis(float x, float y, float z)
{
    m_yAxis = D3DXVECTOR3(x, y, z);
    return m_yAxis;
}

const D3DXVECTOR3& CPAxisFrame::SetOrigin(float x, float y, float z)
{
    m_origin = D3DXVECTOR3(x, y, z);
    return m_origin;
}

void CPAxisFrame::Reset()
{
    m_yAxis = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
    m_xAxis = ToEngineAxes(m_yAxis);
    m_zAxis = D3DXVECTOR3(0.0f, 0.0f, 1.0f);
    m_origin = D3DXVECTOR3();
}

D3DXVECTOR3 CPAxisFrame::ToFrameVector(const D3DXVECTOR3& v) const
{
    return {D3DXVec3Dot(&m_xAxis, &v), D3DXVec3Dot(&m_yAxis, &v), D3DXVec3Dot(&m_zAxis, &v)};
}

D3DXVECTOR3 CPAxisFrame::ToFramePoint(const D3DXVECTOR3& p) const
{
    return ToFrameVector(p - m_origin);
}

D3DXVECTOR3 CPAxisFrame::FromFramePoint(const D3DXVECTOR3& p) const
{
    return FromFrameVector(p) + m_origin;
}

D3DXVECTOR3 CPAxisFrame::FromFrameVector(const D3DXVECTOR3& v) const
{
    return m_xAxis * v.x + m_yAxis * v.y + m_zAxis * v.z;
}

void CPAxisFrame::RebuildXAxis()
{
    // Parallel Y and Z axes have a zero cross product, which leaves X zero.
    m_xAxis = NormalisedIfLong(IsRightHanded() ? Cross(m_yAxis, m_zAxis) : Cross(m_zAxis, m_yAxis));
}

void CPAxisFrame::SetUpAxis(const D3DXVECTOR3& v)
{
    // The old Z only helps to find X and is then replaced by one perpendicular to both.
    // Right-handed, Y (0, 1, 0) with old Z (0, 1, 1) gives X (1, 0, 0) and Z (0, 0, 1).
    m_yAxis = v;
    RebuildXAxis();
    m_zAxis = IsRightHanded() ? Cross(m_xAxis, m_yAxis) : Cross(m_yAxis, m_xAxis);
}

void CPAxisFrame::SetAxes(const D3DXVECTOR3& y, const D3DXVECTOR3& z)
{
    // Must come first, since the call below derives X from this Z.
    m_zAxis = z;
    SetUpDirection(y);
}

void CPAxisFrame::SetUpDirection(const D3DXVECTOR3& v)
{
    SetUpAxis(NormalisedIfLong(v));
}

D3DXVECTOR3 CPAxisFrame::ToEngineAxes(const D3DXVECTOR3& v) const
{
    return {IsRightHanded() ? -v.y : v.y, v.x, v.z};
}

D3DXVECTOR3 CPAxisFrame::ConvertVector(const D3DXVECTOR3& v) const
{
    // In a Reset frame (1, 2, 3) becomes (-1, 2, 3), then (-2, -1, 3), and returns as (2, -1, 3).
    return FromFrameVector(ToEngineAxes(ToFrameVector(v)));
}
