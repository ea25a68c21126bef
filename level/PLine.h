#pragma once
// One straight piece of a spline's ring of lines: its end points, its 2D line
// equation (normal and offset), heading, extent and centre, and its
// neighbours on the ring. The spline that made it owns it and its
// neighbours.

#include "platform/d3dx/D3DX9Math.h"

#include <string>

class CPLine
{
public:
    CPLine() = default;
    virtual ~CPLine() = default;
    CPLine(const CPLine&) = delete;
    CPLine& operator=(const CPLine&) = delete;

    virtual std::string GetTypeName() const { return "CPLine"; }

    // Stores the end points and, when they differ in x or y, computes the
    // line's equation, extent, centre (z 0) and heading; false, with only the
    // end points stored, when they do not or the length is not a positive
    // finite number.
    bool SetEnds(const D3DXVECTOR3& startPoint, const D3DXVECTOR3& endPoint);
    // normal . p + offset: positive on the right of the direction of travel
    // from start to end seen from above, negative on the left.
    float SignedDistance(const D3DXVECTOR3& point) const;
    // The squared distance in xy from the point to the centre.
    float SquaredCentreDistance(const D3DXVECTOR3& point) const;

    unsigned char flag = 0;
    D3DXVECTOR3 start;
    D3DXVECTOR3 end;
    D3DXVECTOR3 minimum; // x and y only
    D3DXVECTOR3 maximum; // x and y only
    D3DXVECTOR3 centre;  // z: the ground below it once laid on the terrain
    float heading = 0.0f;
    D3DXVECTOR2 normal;
    float offset = 0.0f;
    CPLine* previous = nullptr;
    CPLine* next = nullptr;
};
