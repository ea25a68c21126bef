/*
 * Scales a vector to length one, or gives zero where it cannot.
 */
#include "core/UnitVector.h"

#include <cmath>

D3DXVECTOR3 UnitOrZero(const D3DXVECTOR3& v, float tinySquaredLength)
{
    const float squared = D3DXVec3LengthSq(&v);
    // Negated so that a NaN length also gives zero.
    if (!(squared >= tinySquaredLength) || !std::isfinite(squared))
        return D3DXVECTOR3();
    return v / std::sqrt(squared);
}
