#pragma once
// Ray and triangle helpers of the bounding volumes, and inverse trigonometric
// functions that accept values slightly outside [-1, 1].

#include "platform/d3dx/D3DX9Math.h"

// The distance along the ray from `origin` in the unit `direction` to the
// plane. Returns -1 when the ray runs parallel to the plane or leaves its
// front side (normal . direction >= 0, or not a number); otherwise the
// distance, negative when the origin lies behind the plane.
float RayPlaneDistance(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction,
                       const D3DXPLANE& plane);

// Whether `point`, assumed to lie in the triangle's plane, is inside the
// triangle (a, b, c). Both are projected onto the coordinate plane that the
// triangle's normal faces most; points on an edge or a corner count as
// inside. A triangle without area contains nothing.
bool PointInTriangle(const D3DXVECTOR3& point, const D3DXVECTOR3& a, const D3DXVECTOR3& b,
                     const D3DXVECTOR3& c);

// The arc cosine and arc sine of x clamped to [-1, 1].
double SafeAcos(double x);
double SafeAsin(double x);
