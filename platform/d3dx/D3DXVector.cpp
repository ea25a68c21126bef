/*
 * Builds the non-inline vector arithmetic on a few primitives. Compound assignments reuse the
 * binary operators, lengths reduce to dot products, and the normalising functions share one
 * template that handles zero length. Functions with an output pointer finish the whole result
 * before storing it, which is what lets the output be one of the inputs. Pointers are dereferenced
 * directly, so callers must pass valid ones.
 */
#include "platform/d3dx/D3DXVector.h"

#include <algorithm>
#include <cmath>

D3DXVECTOR2& D3DXVECTOR2::operator+=(const D3DXVECTOR2& v)
{
    return *this = *this + v;
}
D3DXVECTOR2& D3DXVECTOR2::operator-=(const D3DXVECTOR2& v)
{
    return *this = *this - v;
}
// The factor arrives by value, so v *= v.x scales both components by the old x.
D3DXVECTOR2& D3DXVECTOR2::operator*=(float f)
{
    return *this = *this * f;
}
D3DXVECTOR2& D3DXVECTOR2::operator/=(float f)
{
    return *this = *this / f;
}

D3DXVECTOR3& D3DXVECTOR3::operator+=(const D3DXVECTOR3& v)
{
    return *this = *this + v;
}
D3DXVECTOR3& D3DXVECTOR3::operator-=(const D3DXVECTOR3& v)
{
    return *this = *this - v;
}
D3DXVECTOR3& D3DXVECTOR3::operator*=(float f)
{
    return *this = *this * f;
}
D3DXVECTOR3& D3DXVECTOR3::operator/=(float f)
{
    return *this = *this / f;
}

D3DXVECTOR4& D3DXVECTOR4::operator+=(const D3DXVECTOR4& v)
{
    return *this = *this + v;
}
D3DXVECTOR4& D3DXVECTOR4::operator-=(const D3DXVECTOR4& v)
{
    return *this = *this - v;
}
D3DXVECTOR4& D3DXVECTOR4::operator*=(float f)
{
    return *this = *this * f;
}
D3DXVECTOR4& D3DXVECTOR4::operator/=(float f)
{
    return *this = *this / f;
}

namespace
{
// v divided by its length, or v itself (zero) when the length is zero.
template <class Vector> Vector Normalized(const Vector& v, float length)
{
    // The test is for exactly zero: a tiny non-zero length still divides, and a NaN length spreads
    // NaN to the result.
    return length == 0.0f ? Vector() : v / length;
}
} // namespace

// For (3, 4) the sum of squares is 25 and the length 5. Very large components can overflow the sum
// to infinity first.
float D3DXVec2Length(const D3DXVECTOR2* v)
{
    return std::sqrt(D3DXVec2LengthSq(v));
}
float D3DXVec2LengthSq(const D3DXVECTOR2* v)
{
    return D3DXVec2Dot(v, v);
}
float D3DXVec2Dot(const D3DXVECTOR2* v1, const D3DXVECTOR2* v2)
{
    return v1->x * v2->x + v1->y * v2->y;
}

D3DXVECTOR2* D3DXVec2Normalize(D3DXVECTOR2* out, const D3DXVECTOR2* v)
{
    *out = Normalized(*v, D3DXVec2Length(v));
    return out;
}

float D3DXVec3Length(const D3DXVECTOR3* v)
{
    return std::sqrt(D3DXVec3LengthSq(v));
}
float D3DXVec3LengthSq(const D3DXVECTOR3* v)
{
    return D3DXVec3Dot(v, v);
}
float D3DXVec3Dot(const D3DXVECTOR3* v1, const D3DXVECTOR3* v2)
{
    return v1->x * v2->x + v1->y * v2->y + v1->z * v2->z;
}

// The order of the operands sets the sign: (1, 0, 0) and (0, 1, 0) give (0, 0, 1), swapped they
// give (0, 0, -1). Parallel vectors give zero.
D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2)
{
    *out = D3DXVECTOR3(v1->y * v2->z - v1->z * v2->y, v1->z * v2->x - v1->x * v2->z,
                       v1->x * v2->y - v1->y * v2->x);
    return out;
}

D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v)
{
    *out = Normalized(*v, D3DXVec3Length(v));
    return out;
}

D3DXVECTOR3* D3DXVec3Add(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2)
{
    *out = *v1 + *v2;
    return out;
}

D3DXVECTOR3* D3DXVec3Subtract(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2)
{
    *out = *v1 - *v2;
    return out;
}

D3DXVECTOR3* D3DXVec3Scale(D3DXVECTOR3* out, const D3DXVECTOR3* v, float s)
{
    *out = *v * s;
    return out;
}

D3DXVECTOR3* D3DXVec3Lerp(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2, float s)
{
    *out = *v1 + (*v2 - *v1) * s;
    return out;
}

// Works per component, so the result may equal neither input: (1, 5, 3) and (4, 2, 3) give (1, 2,
// 3).
D3DXVECTOR3* D3DXVec3Minimize(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2)
{
    *out = D3DXVECTOR3(std::min(v1->x, v2->x), std::min(v1->y, v2->y), std::min(v1->z, v2->z));
    return out;
}

D3DXVECTOR3* D3DXVec3Maximize(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2)
{
    *out = D3DXVECTOR3(std::max(v1->x, v2->x), std::max(v1->y, v2->y), std::max(v1->z, v2->z));
    return out;
}

// w counts like the other components: (1, 2, 2, 4) sums to 25 and has length 5.
float D3DXVec4Length(const D3DXVECTOR4* v)
{
    return std::sqrt(D3DXVec4Dot(v, v));
}
float D3DXVec4Dot(const D3DXVECTOR4* v1, const D3DXVECTOR4* v2)
{
    return v1->x * v2->x + v1->y * v2->y + v1->z * v2->z + v1->w * v2->w;
}

D3DXVECTOR4* D3DXVec4Normalize(D3DXVECTOR4* out, const D3DXVECTOR4* v)
{
    *out = Normalized(*v, D3DXVec4Length(v));
    return out;
}
