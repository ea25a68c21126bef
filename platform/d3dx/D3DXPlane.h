#pragma once
// The D3DX plane a x + b y + c z + d = 0 and its functions. The normal (a, b,
// c) is kept as given; only D3DXPlaneNormalize and D3DXPlaneFromPoints scale
// it to unit length. Default-constructed planes are zero.

#include "platform/d3dx/D3DXVector.h"

struct D3DXPLANE
{
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 0.0f;

    D3DXPLANE() = default;
    D3DXPLANE(float a, float b, float c, float d) : a(a), b(b), c(c), d(d) {}
    explicit D3DXPLANE(const float* values) : a(values[0]), b(values[1]), c(values[2]), d(values[3])
    {
    }

    operator float*() { return &a; }
    operator const float*() const { return &a; }

    D3DXPLANE operator+() const { return *this; }
    D3DXPLANE operator-() const { return {-a, -b, -c, -d}; }

    bool operator==(const D3DXPLANE& p) const
    {
        return a == p.a && b == p.b && c == p.c && d == p.d;
    }
    bool operator!=(const D3DXPLANE& p) const { return !(*this == p); }
};

// a x + b y + c z + d w.
float D3DXPlaneDot(const D3DXPLANE* p, const D3DXVECTOR4* v);
// a x + b y + c z + d: the signed distance of a point when the normal has unit length.
float D3DXPlaneDotCoord(const D3DXPLANE* p, const D3DXVECTOR3* v);
// a x + b y + c z.
float D3DXPlaneDotNormal(const D3DXPLANE* p, const D3DXVECTOR3* v);
// The plane divided by the length of its normal; a zero normal gives the zero plane.
D3DXPLANE* D3DXPlaneNormalize(D3DXPLANE* out, const D3DXPLANE* p);
// The plane through the point with the normal as given (not normalised).
D3DXPLANE* D3DXPlaneFromPointNormal(D3DXPLANE* out, const D3DXVECTOR3* point,
                                    const D3DXVECTOR3* normal);
// The plane through three points, its unit normal (v2 - v1) x (v3 - v1).
D3DXPLANE* D3DXPlaneFromPoints(D3DXPLANE* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2,
                               const D3DXVECTOR3* v3);
// Where the infinite line through v1 and v2 meets the plane; null, with the
// output untouched, when the line is parallel to the plane.
D3DXVECTOR3* D3DXPlaneIntersectLine(D3DXVECTOR3* out, const D3DXPLANE* p, const D3DXVECTOR3* v1,
                                    const D3DXVECTOR3* v2);
