#pragma once
// An oriented box: the exact pick shape of a part of a game object. Centre and
// half extents are in the box's own frame; the world matrix places the box in
// the world, and the local matrix keeps the box's placement relative to the
// object that owns it (the owner combines the two into the world matrix).
// Corners, face planes, minimum and maximum are world-space results of Update.
//
// Corners are numbered by the signs of their offsets along x, y, z: 0 (-,-,-),
// 1 (+,-,-), 2 (+,+,-), 3 (-,+,-), 4 (-,-,+), 5 (+,-,+), 6 (+,+,+), 7 (-,+,+).
// Faces, in order: -z, +x, +y, -x, -y, +z. Each plane's normal (not
// normalised) points out of the box unless the world matrix mirrors it.

#include "platform/d3dx/D3DX9Math.h"

#include <array>

class CPOrientedBox
{
public:
    static constexpr int kCornerCount = 8;
    static constexpr int kFaceCount = 6;
    // Update raises every half extent to at least this.
    static constexpr float kMinHalfExtent = 0.001f;

    // Centre and half extents zero.
    CPOrientedBox();
    // Identity matrices; minimum and maximum are centre -/+ half extents.
    // Corners and planes stay zero until Update.
    CPOrientedBox(const D3DXVECTOR3& centre, const D3DXVECTOR3& halfExtents);
    CPOrientedBox(const CPOrientedBox& other) = default;
    CPOrientedBox& operator=(const CPOrientedBox& other) = default;
    virtual ~CPOrientedBox() = default;

    // Recomputes corners, planes, minimum and maximum through the world matrix.
    void Update();

    // Casts the ray from `origin` along the unit `direction` against the faces.
    // On a hit returns true, shortens `length` to the nearest face hit within
    // it and sets `hitPlane` to that face's plane; otherwise leaves both. An
    // origin in front of all six planes (inside a mirrored box) is a hit at
    // length 0. A ray starting inside an unmirrored box leaves through faces
    // that face away from it, so it reports no hit.
    bool IntersectRay(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, float& length,
                      D3DXPLANE& hitPlane) const;

    const D3DXVECTOR3& GetCentre() const { return m_centre; }
    const D3DXVECTOR3& GetHalfExtents() const { return m_halfExtents; }
    const std::array<D3DXVECTOR3, kCornerCount>& GetCorners() const { return m_corners; }
    const std::array<D3DXPLANE, kFaceCount>& GetPlanes() const { return m_planes; }
    const D3DXVECTOR3& GetMin() const { return m_min; }
    const D3DXVECTOR3& GetMax() const { return m_max; }

    const D3DXMATRIX& GetWorldMatrix() const { return m_worldMatrix; }
    void SetWorldMatrix(const D3DXMATRIX& matrix) { m_worldMatrix = matrix; }
    const D3DXMATRIX& GetLocalMatrix() const { return m_localMatrix; }
    void SetLocalMatrix(const D3DXMATRIX& matrix) { m_localMatrix = matrix; }

private:
    bool IsInFrontOfAllPlanes(const D3DXVECTOR3& point) const;
    bool FaceContains(int face, const D3DXVECTOR3& point) const;

    D3DXVECTOR3 m_centre;
    D3DXVECTOR3 m_halfExtents;
    std::array<D3DXVECTOR3, kCornerCount> m_corners;
    std::array<D3DXPLANE, kFaceCount> m_planes;
    D3DXVECTOR3 m_min;
    D3DXVECTOR3 m_max;
    D3DXMATRIX m_worldMatrix;
    D3DXMATRIX m_localMatrix;
};
