#pragma once
// Tests in the xy plane used to file terrain triangles under grid cells. z is
// only compared for equality.

#include "platform/d3dx/D3DX9Math.h"

// Where p lies relative to the directed segment a -> b.
enum class SegmentSide
{
    kLeft = 0,
    kRight = 1,
    kBeyondEnd = 2,
    kBehindStart = 3,
    kBetween = 4,
    kAtStart = 5,
    kAtEnd = 6,
};

SegmentSide PointSegmentSide(const D3DXVECTOR3& p, const D3DXVECTOR3& a, const D3DXVECTOR3& b);

// True when p lies inside the triangle or on its edges, whatever its winding.
bool PointInTriangleXY(const D3DXVECTOR3& p, const D3DXVECTOR3& t1, const D3DXVECTOR3& t2,
                       const D3DXVECTOR3& t3);

// True when the segments p1 p2 and p3 p4 meet; parallel segments never do.
bool SegmentsCross(const D3DXVECTOR3& p1, const D3DXVECTOR3& p2, const D3DXVECTOR3& p3,
                   const D3DXVECTOR3& p4);

// The four corners of an axis-aligned square in the xy plane.
struct CellSquare
{
    D3DXVECTOR3 lowerLeft;
    D3DXVECTOR3 lowerRight;
    D3DXVECTOR3 upperLeft;
    D3DXVECTOR3 upperRight;
};

// True when a triangle vertex lies in the square, a square corner lies in the
// triangle or an edge of the square crosses an edge of the triangle.
bool CellOverlapsTriangle(const CellSquare& cell, const D3DXVECTOR3& t1, const D3DXVECTOR3& t2,
                          const D3DXVECTOR3& t3);
