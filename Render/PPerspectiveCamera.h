#pragma once
// A camera with an eye, a target, an up vector, a vertical field of view and
// near and far distances. The owner writes these, marks the view or the
// projection dirty and calls Update, which rebuilds the matrices and the six
// frustum planes that IsBoxVisible tests against.
//
// Before the first update every matrix is the identity and the frustum is the
// clip box of the identity transform. A view that cannot be built (the eye
// on the target, or the up vector along the view direction) keeps the
// previous view, a projection that cannot be built (a field of view outside
// (0, pi) or NaN, near equal to far, a non-finite distance or a screen
// without area) keeps the previous projections, and a view-projection that
// cannot be inverted keeps the previous planes, so no matrix or plane ever
// holds a NaN.

#include "Render/PBaseCamera.h"
#include "platform/d3dx/D3DX9Math.h"

#include <array>
#include <string>

class CPPerspectiveCamera : public CPBaseCamera
{
public:
    static constexpr int kPlaneCount = 6;
    // The far distance of the far-fixed projection.
    static constexpr float kFixedFarDistance = 1000.0f;

    enum Plane
    {
        kNearPlane,
        kFarPlane,
        kLeftPlane,
        kRightPlane,
        kTopPlane,
        kBottomPlane
    };

    using Planes = std::array<D3DXPLANE, kPlaneCount>;

    CPPerspectiveCamera();

    unsigned int GetInstanceSize() const override;
    std::string GetTypeName() const override;

    // Rebuilds the view and the projection where marked dirty, then the
    // combined matrices and the planes; does nothing when neither is dirty.
    void Update();

    // False when the box lies wholly behind one plane (every corner at or
    // below 0); a box that straddles two planes outside a frustum corner
    // still counts as visible.
    bool IsBoxVisible(const D3DXVECTOR3& minimum, const D3DXVECTOR3& maximum) const;

    // The plane through three points, normal (p2 - p1) x (p3 - p1), not
    // normalised.
    static D3DXPLANE PlaneFromPoints(const D3DXVECTOR3& p1, const D3DXVECTOR3& p2,
                                     const D3DXVECTOR3& p3);

    void SetEye(const D3DXVECTOR3& eye) { m_eye = eye; }
    void SetTarget(const D3DXVECTOR3& target) { m_target = target; }
    void SetUp(const D3DXVECTOR3& up) { m_up = up; }
    void SetFieldOfView(float radians) { m_fieldOfView = radians; }
    void SetNear(float distance) { m_near = distance; }
    void SetFar(float distance) { m_far = distance; }
    void MarkViewDirty() { m_viewDirty = true; }
    void MarkProjectionDirty() { m_projectionDirty = true; }

    const D3DXVECTOR3& GetEye() const { return m_eye; }
    const D3DXVECTOR3& GetTarget() const { return m_target; }
    const D3DXVECTOR3& GetUp() const { return m_up; }
    float GetFieldOfView() const { return m_fieldOfView; }
    float GetNear() const { return m_near; }
    float GetFar() const { return m_far; }
    bool IsViewDirty() const { return m_viewDirty; }
    bool IsProjectionDirty() const { return m_projectionDirty; }

    const Planes& GetFrustumPlanes() const { return m_planes; }
    const D3DXMATRIX& GetViewProjectionMatrix() const { return m_viewProjection; }
    const D3DXMATRIX& GetInverseViewMatrix() const { return m_inverseView; }
    const D3DXMATRIX& GetInverseViewProjectionMatrix() const { return m_inverseViewProjection; }
    const D3DXMATRIX& GetDirectionViewProjectionMatrix() const { return m_directionViewProjection; }

private:
    void RebuildView();
    void RebuildProjection();
    bool RebuildCombinedMatrices();
    void RebuildPlanes();

    Planes m_planes;
    D3DXVECTOR3 m_target;
    D3DXVECTOR3 m_eye;
    D3DXVECTOR3 m_up;
    float m_fieldOfView = 0.0f;
    float m_near = 0.0f;
    float m_far = 0.0f;
    bool m_projectionDirty = false;
    bool m_viewDirty = false;
    D3DXMATRIX m_viewProjection;
    D3DXMATRIX m_inverseView;
    D3DXMATRIX m_inverseViewProjection;
    D3DXMATRIX m_directionViewProjection;
};
