/*
 * Turns a centre, half extents and a world matrix into world-space corners, face planes and
 * bounds, and casts rays against them. Update must run after the matrix is set and before
 * IntersectRay, which reads only the stored corners and planes. The face table links the two: it
 * picks the corners that make each plane and the triangles that limit each face.
 */
#include "core/POrientedBox.h"

#include "core/GeometryHelpers.h"

namespace
{
struct Face
{
    // The order of the three sets the normal's direction. For -z with half extents 1, corners 0,
    // 2, 1 give edges (2,2,0) and (2,0,0), whose cross product is (0,0,-4), pointing outwards.
    int normalCorners[3]; // the plane passes through the first
    int triangles[2][3];  // the face as two triangles, for hit tests
};

constexpr Face kFaces[CPOrientedBox::kFaceCount] = {
    {{0, 2, 1}, {{0, 1, 2}, {0, 2, 3}}}, // -z
    {{1, 6, 5}, {{1, 5, 6}, {1, 2, 6}}}, // +x
    {{2, 7, 6}, {{2, 6, 7}, {2, 7, 3}}}, // +y
    {{3, 4, 7}, {{3, 4, 7}, {3, 4, 0}}}, // -x
    {{0, 5, 4}, {{0, 4, 5}, {0, 5, 1}}}, // -y
    {{5, 7, 4}, {{4, 5, 6}, {4, 6, 7}}}, // +z
};

// The offset signs of corner i along x, y, z (corner numbering of the class).
D3DXVECTOR3 CornerSigns(int corner)
{
    const bool positiveX = corner == 1 || corner == 2 || corner == 5 || corner == 6;
    const bool positiveY = corner == 2 || corner == 3 || corner == 6 || corner == 7;
    const bool positiveZ = corner >= 4;
    return {positiveX ? 1.0f : -1.0f, positiveY ? 1.0f : -1.0f, positiveZ ? 1.0f : -1.0f};
}

D3DXPLANE PlaneThrough(const D3DXVECTOR3& first, const D3DXVECTOR3& second,
                       const D3DXVECTOR3& third)
{
    const D3DXVECTOR3 edge1 = second - first;
    const D3DXVECTOR3 edge2 = third - first;
    D3DXVECTOR3 normal;
    D3DXVec3Cross(&normal, &edge1, &edge2);
    D3DXPLANE plane;
    return *D3DXPlaneFromPointNormal(&plane, &first, &normal);
}

void RaiseToMinimum(float& halfExtent)
{
    // The negated test also catches a NaN. A zero extent would flatten some faces to a line, and
    // their cross product would give no normal.
    if (!(halfExtent >= CPOrientedBox::kMinHalfExtent))
        halfExtent = CPOrientedBox::kMinHalfExtent;
}
} // namespace

CPOrientedBox::CPOrientedBox() : CPOrientedBox(D3DXVECTOR3(), D3DXVECTOR3()) {}

CPOrientedBox::CPOrientedBox(const D3DXVECTOR3& centre, const D3DXVECTOR3& halfExtents)
    : m_centre(centre), m_halfExtents(halfExtents), m_corners{}, m_planes{},
      m_min(centre - halfExtents), m_max(centre + halfExtents)
{
    D3DXMatrixIdentity(&m_worldMatrix);
    D3DXMatrixIdentity(&m_localMatrix);
}

void CPOrientedBox::Update()
{
    RaiseToMinimum(m_halfExtents.x);
    RaiseToMinimum(m_halfExtents.y);
    RaiseToMinimum(m_halfExtents.z);

    for (int corner = 0; corner < kCornerCount; ++corner)
    {
        // With centre (5,0,0) and half extents (1,2,3), corner 1 has signs (+,-,-) and lies at
        // (6,-2,-3) before the world matrix is applied.
        const D3DXVECTOR3 signs = CornerSigns(corner);
        const D3DXVECTOR3 local(m_centre.x + signs.x * m_halfExtents.x,
                                m_centre.y + signs.y * m_halfExtents.y,
                                m_centre.z + signs.z * m_halfExtents.z);
        D3DXVec3TransformCoord(&m_corners[corner], &local, &m_worldMatrix);
    }

    for (int face = 0; face < kFaceCount; ++face)
    {
        const int* corners = kFaces[face].normalCorners;
        m_planes[face] =
            PlaneThrough(m_corners[corners[0]], m_corners[corners[1]], m_corners[corners[2]]);
    }

    // Starting from a real corner keeps the origin out of the bounds of a box that lies away from
    // it. The bounds follow the world axes, so a unit half-extent box turned 45 degrees about z
    // reaches about 1.414 along x and y.
    m_min = m_corners[0];
    m_max = m_corners[0];
    for (const D3DXVECTOR3& corner : m_corners)
    {
        D3DXVec3Minimize(&m_min, &m_min, &corner);
        D3DXVec3Maximize(&m_max, &m_max, &corner);
    }
}

bool CPOrientedBox::IntersectRay(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction,
                                 float& length, D3DXPLANE& hitPlane) const
{
    if (IsInFrontOfAllPlanes(origin))
    {
        // No face was crossed, so hitPlane keeps the caller's value.
        length = 0.0f;
        return true;
    }

    bool hit = false;
    for (int face = 0; face < kFaceCount; ++face)
    {
        const float distance = RayPlaneDistance(origin, direction, m_planes[face]);
        // Only a hit strictly nearer than the current length goes on, so at equal distances the
        // earlier face wins; a NaN distance is dropped too.
        if (distance < 0.0f || !(distance < length))
            continue;
        // A plane has no edges, so the point must also lie in one of the face's two triangles.
        if (FaceContains(face, origin + direction * distance))
        {
            hitPlane = m_planes[face];
            length = distance;
            hit = true;
        }
    }
    return hit;
}

bool CPOrientedBox::IsInFrontOfAllPlanes(const D3DXVECTOR3& point) const
{
    // A point exactly on a plane does not count as in front. Before the first Update the planes
    // are all zero, so the answer is false.
    for (const D3DXPLANE& plane : m_planes)
        if (!(D3DXPlaneDotCoord(&plane, &point) > 0.0f))
            return false;
    return true;
}

bool CPOrientedBox::FaceContains(int face, const D3DXVECTOR3& point) const
{
    for (const auto& triangle : kFaces[face].triangles)
        if (PointInTriangle(point, m_corners[triangle[0]], m_corners[triangle[1]],
                            m_corners[triangle[2]]))
            return true;
    return false;
}
