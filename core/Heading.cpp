/*
 * Turns a body's rotation into its forward vector, and that vector into a signed angle.
 */
#include "core/Heading.h"

#include "core/GeometryHelpers.h"

D3DXVECTOR3 ForwardOf(const D3DXMATRIX& rotation)
{
    const D3DXVECTOR3 back(0.0f, -1.0f, 0.0f);
    D3DXVECTOR3 forward;
    D3DXVec3TransformNormal(&forward, &back, &rotation);
    return forward;
}

D3DXVECTOR3 ForwardOf(const D3DXQUATERNION& rotation)
{
    D3DXMATRIX turn;
    D3DXMatrixRotationQuaternion(&turn, &rotation);
    return ForwardOf(turn);
}

float HeadingOf(const D3DXVECTOR3& forward)
{
    const float heading = static_cast<float>(SafeAcos(forward.x));
    // The arc cosine spans 0 to pi, so y picks the side: (0, -1, 0) gives -pi/2.
    return forward.y < 0.0f ? -heading : heading;
}
