#pragma once
// The direction a body faces and its heading. The game's models face along
// their -y axis, so a body's forward direction is its rotation applied to
// (0, -1, 0).

#include "platform/d3dx/D3DX9Math.h"

// The rotation part of `rotation` applied to (0, -1, 0); a translation in the
// matrix is ignored.
D3DXVECTOR3 ForwardOf(const D3DXMATRIX& rotation);
// The quaternion's rotation applied to (0, -1, 0).
D3DXVECTOR3 ForwardOf(const D3DXQUATERNION& rotation);

// The angle about z from +x to `forward`, in [-pi, pi]: the arc cosine of its
// x component, negative where its y component is.
float HeadingOf(const D3DXVECTOR3& forward);
