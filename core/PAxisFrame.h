#pragma once
// A frame of three axes and an origin that converts vectors and points between
// world and frame coordinates. A default-constructed frame is the Reset frame:
// X (-1, 0, 0), Y (0, 1, 0), Z (0, 0, 1), origin zero. The axes are kept as
// set; only RebuildXAxis and SetUpDirection normalise.

#include "platform/d3dx/D3DX9Math.h"

class CPAxisFrame
{
public:
    CPAxisFrame();
    CPAxisFrame(const CPAxisFrame& other) = default;
    CPAxisFrame& operator=(const CPAxisFrame& other) = default;
    virtual ~CPAxisFrame() = default;

    virtual const D3DXVECTOR3& GetXAxis() const { return m_xAxis; }
    virtual const D3DXVECTOR3& SetXAxis(float x, float y, float z);
    virtual const D3DXVECTOR3& GetZAxis() const { return m_zAxis; }
    virtual const D3DXVECTOR3& SetZAxis(float x, float y, float z);
    virtual const D3DXVECTOR3& GetYAxis() const { return m_yAxis; }
    virtual const D3DXVECTOR3& SetYAxis(float x, float y, float z);
    virtual const D3DXVECTOR3& GetOrigin() const { return m_origin; }
    virtual const D3DXVECTOR3& SetOrigin(float x, float y, float z);
    virtual bool IsRightHanded() const { return true; }
    virtual void Reset();

    // (X . v, Y . v, Z . v).
    virtual D3DXVECTOR3 ToFrameVector(const D3DXVECTOR3& v) const;
    // ToFrameVector of p - origin.
    virtual D3DXVECTOR3 ToFramePoint(const D3DXVECTOR3& p) const;
    // FromFrameVector of p, plus origin.
    virtual D3DXVECTOR3 FromFramePoint(const D3DXVECTOR3& p) const;
    // X v.x + Y v.y + Z v.z.
    virtual D3DXVECTOR3 FromFrameVector(const D3DXVECTOR3& v) const;

    // X = Y x Z (Z x Y when left-handed), normalised unless it has no length.
    virtual void RebuildXAxis();
    // Y = v, then X rebuilt, then Z = X x Y (Y x X when left-handed).
    virtual void SetUpAxis(const D3DXVECTOR3& v);
    // Z = z as given, then SetUpDirection (y).
    virtual void SetAxes(const D3DXVECTOR3& y, const D3DXVECTOR3& z);
    // SetUpAxis with v normalised (unless it has no length).
    virtual void SetUpDirection(const D3DXVECTOR3& v);

    // (-v.y, v.x, v.z); v.y keeps its sign when left-handed.
    virtual D3DXVECTOR3 ToEngineAxes(const D3DXVECTOR3& v) const;
    // FromFrameVector (ToEngineAxes (ToFrameVector (v))).
    virtual D3DXVECTOR3 ConvertVector(const D3DXVECTOR3& v) const;

private:
    D3DXVECTOR3 m_xAxis;
    D3DXVECTOR3 m_zAxis;
    D3DXVECTOR3 m_yAxis;
    D3DXVECTOR3 m_origin;
};

// The three standard frames set up at start-up, each equal to a Reset frame.
extern const CPAxisFrame g_StandardAxisFrames[3];
