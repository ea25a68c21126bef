#pragma once
// The direction of a vector, for vectors that may be too short or not finite
// to have one.

#include "platform/d3dx/D3DX9Math.h"

#include <limits>

// The unit vector along v; the zero vector where v's squared length is below
// `tinySquaredLength` (by default: where v is zero) or is not finite.
D3DXVECTOR3 UnitOrZero(const D3DXVECTOR3& v,
                       float tinySquaredLength = std::numeric_limits<float>::denorm_min());
