/*
 * Turns an eye, a target and a lens into matrices and six world-space planes, then tests boxes
 * against those planes. Update is the path from the setters to the results: it rebuilds the halves
 * marked dirty, multiplies them, inverts the product and carries the corners of the clip volume
 * through that inverse to get the planes. A step that cannot give a usable result leaves its old
 * output in place, and the later steps go on with it. A setter alone changes nothing that
 * IsBoxVisible reads; a dirty mark and Update have to follow.
 */
#include "Render/PPerspectiveCamera.h"

#include "core/ConfigSettings.h"

#include <cmath>

namespace
{

constexpr int kCornerCount = 8;

// The corners of the clip volume, in the order the planes pick them from.
const std::array<D3DXVECTOR3, kCornerCount> kClipCorners = {{
    {-1.0f, -1.0f, 0.0f},
    {1.0f, -1.0f, 0.0f},
    {-1.0f, 1.0f, 0.0f},
    {1.0f, 1.0f, 0.0f},
    {-1.0f, -1.0f, 1.0f},
    {1.0f, -1.0f, 1.0f},
    {-1.0f, 1.0f, 1.0f},
    {1.0f, 1.0f, 1.0f},
}};

// For each plane, the three corners it passes through; the normal points into
// the frustum.
constexpr int kPlaneCorners[CPPerspectiveCamera::kPlaneCount][3] = {
    {0, 1, 2}, // near
    {6, 7, 5}, // far
    {2, 6, 4}, // left
    {7, 3, 5}, // right
    {2, 3, 6}, // top
    {1, 0, 4}, // bottom
};

// The clip-space point brought back to world space; false when it has no
// finite world position.
bool UnprojectCorner(const D3DXVECTOR3& clipPoint, const D3DXMATRIX& inverseViewProjection,
                     D3DXVECTOR3& worldPoint)
{
    D3DXVECTOR4 h;
    D3DXVec3Transform(&h, &clipPoint, &inverseViewProjection);
    if (h.w == 0.0f)
        return false;
    worldPoint = D3DXVECTOR3(h.x / h.w, h.y / h.w, h.z / h.w);
    return std::isfinite(worldPoint.x) && std::isfinite(worldPoint.y) &&
           std::isfinite(worldPoint.z);
}

bool IsFinite(const D3DXPLANE& plane)
{
    return std::isfinite(plane.a) && std::isfinite(plane.b) && std::isfinite(plane.c) &&
           std::isfinite(plane.d);
}

// Bit 0 of the index picks x, bit 1 y and bit 2 z: index 5 (binary 101) gives maximum x, minimum y
// and maximum z.
D3DXVECTOR3 BoxCorner(const D3DXVECTOR3& minimum, const D3DXVECTOR3& maximum, int index)
{
    return {(index & 1) != 0 ? maximum.x : minimum.x, (index & 2) != 0 ? maximum.y : minimum.y,
            (index & 4) != 0 ? maximum.z : minimum.z};
}

bool IsBoxBehindPlane(const D3DXPLANE& plane, const D3DXVECTOR3& minimum,
                      const D3DXVECTOR3& maximum)
{
    for (int corner = 0; corner < kCornerCount; ++corner)
    {
        const D3DXVECTOR3 point = BoxCorner(minimum, maximum, corner);
        // One corner strictly in front is enough to keep the box. With the plane (0, 0, 4, 0) a
        // box from z -1 to 0 gives -4 and 0 and is behind, while one reaching z 0.5 gives 2 and is
        // not.
        if (D3DXPlaneDotCoord(&plane, &point) > 0.0f)
            return false;
    }
    return true;
}

// A view direction and an up vector that span a plane, so a view can be built.
bool CanBuildView(const D3DXVECTOR3& direction, const D3DXVECTOR3& up)
{
    D3DXVECTOR3 side;
    // The cross product is zero when up is parallel to the direction or is zero itself; a NaN in
    // either vector fails the comparisons below.
    D3DXVec3Cross(&side, &up, &direction);
    return D3DXVec3LengthSq(&direction) > 0.0f && D3DXVec3LengthSq(&side) > 0.0f;
}

// A field of view strictly between 0 and pi, finite distinct clip distances
// and a screen with an area give a finite projection.
bool CanBuildProjection(float fieldOfView, float nearDistance, float farDistance)
{
    const bool fieldOfViewIsOpen = fieldOfView > 0.0f && fieldOfView < D3DX_PI;
    const bool distancesAreFinite = std::isfinite(nearDistance) && std::isfinite(farDistance);
    const bool screenHasArea = g_ScreenWidth > 0 && g_ScreenHeight > 0;
    // Near is also compared with the fixed far distance because RebuildProjection uses it for two
    // projections, and each needs near and far to differ: near 1000 with far 2000 would suit the
    // first but not the second.
    return fieldOfViewIsOpen && distancesAreFinite && nearDistance != farDistance &&
           nearDistance != CPPerspectiveCamera::kFixedFarDistance && screenHasArea;
}

} // namespace

CPPerspectiveCamera::CPPerspectiveCamera()
{
    D3DXMatrixIdentity(&m_viewProjection);
    D3DXMatrixIdentity(&m_inverseView);
    D3DXMatrixIdentity(&m_inverseViewProjection);
    D3DXMatrixIdentity(&m_directionViewProjection);
    // The identity inverse set above lets this call fill the planes, so IsBoxVisible has planes to
    // test before the first Update.
    RebuildPlanes();
}

unsigned int CPPerspectiveCamera::GetInstanceSize() const
{
    return sizeof(CPPerspectiveCamera);
}

std::string CPPerspectiveCamera::GetTypeName() const
{
    return "CPPerspectiveCamera";
}

void CPPerspectiveCamera::Update()
{
    // The flags are read first because each rebuild clears its own, even when it fails; a failed
    // one is tried again only after a new mark.
    const bool viewWasDirty = m_viewDirty;
    const bool projectionWasDirty = m_projectionDirty;
    if (viewWasDirty)
        RebuildView();
    if (projectionWasDirty)
        RebuildProjection();
    if (!viewWasDirty && !projectionWasDirty)
        return;
    if (RebuildCombinedMatrices())
        RebuildPlanes();
}

void CPPerspectiveCamera::RebuildView()
{
    m_viewDirty = false;
    const D3DXVECTOR3 direction = m_target - m_eye;
    if (!CanBuildView(direction, m_up))
        return;
    D3DXMatrixLookAtLH(&m_view, &m_eye, &m_target, &m_up);
    D3DXMatrixInverse(&m_inverseView, nullptr, &m_view);
    // The second view looks the same way from the origin, so moving eye and target together leaves
    // it unchanged.
    D3DXVECTOR3 unitDirection;
    D3DXVec3Normalize(&unitDirection, &direction);
    const D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
    D3DXMatrixLookAtLH(&m_directionView, &origin, &unitDirection, &m_up);
    D3DXMatrixInverse(&m_inverseDirectionView, nullptr, &m_directionView);
}

void CPPerspectiveCamera::RebuildProjection()
{
    m_projectionDirty = false;
    if (!CanBuildProjection(m_fieldOfView, m_near, m_far))
        return;
    const float aspect = static_cast<float>(g_ScreenWidth) / static_cast<float>(g_ScreenHeight);
    D3DXMatrixPerspectiveFovLH(&m_projection, m_fieldOfView, aspect, m_near, m_far);
    D3DXMatrixPerspectiveFovLH(&m_farFixedProjection, m_fieldOfView, aspect, m_near,
                               kFixedFarDistance);
}

// False when the view-projection has no inverse; the previous inverse stays.
bool CPPerspectiveCamera::RebuildCombinedMatrices()
{
    D3DXMatrixMultiply(&m_viewProjection, &m_view, &m_projection);
    D3DXMatrixMultiply(&m_directionViewProjection, &m_directionView, &m_farFixedProjection);
    return D3DXMatrixInverse(&m_inverseViewProjection, nullptr, &m_viewProjection) != nullptr;
}

void CPPerspectiveCamera::RebuildPlanes()
{
    std::array<D3DXVECTOR3, kCornerCount> corners;
    for (int i = 0; i < kCornerCount; ++i)
    {
        if (!UnprojectCorner(kClipCorners[i], m_inverseViewProjection, corners[i]))
            return;
    }
    // The planes are gathered aside and stored together, so a failure halfway never mixes old
    // planes with new ones.
    Planes planes;
    for (int i = 0; i < kPlaneCount; ++i)
    {
        const int* picks = kPlaneCorners[i];
        planes[i] = PlaneFromPoints(corners[picks[0]], corners[picks[1]], corners[picks[2]]);
        if (!IsFinite(planes[i]))
            return;
    }
    m_planes = planes;
}

bool CPPerspectiveCamera::IsBoxVisible(const D3DXVECTOR3& minimum, const D3DXVECTOR3& maximum) const
{
    for (const D3DXPLANE& plane : m_planes)
    {
        if (IsBoxBehindPlane(plane, minimum, maximum))
            return false;
    }
    return true;
}

D3DXPLANE CPPerspectiveCamera::PlaneFromPoints(const D3DXVECTOR3& p1, const D3DXVECTOR3& p2,
                                               const D3DXVECTOR3& p3)
{
    const D3DXVECTOR3 edge1 = p2 - p1;
    const D3DXVECTOR3 edge2 = p3 - p1;
    D3DXVECTOR3 normal;
    D3DXVec3Cross(&normal, &edge1, &edge2);
    // d is chosen so that p1 gives 0. As the normal keeps its length, the dot product with this
    // plane tells the side of a point but not its distance.
    return {normal.x, normal.y, normal.z, -D3DXVec3Dot(&normal, &p1)};
}
