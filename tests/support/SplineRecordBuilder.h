#pragma once
// Writes the spline records of a level file from code: the name, the closed
// flag, the segment count and the segments (P0, P3, P1, P2, twelve floats).

#include "platform/d3dx/D3DX9Math.h"

#include <cstdint>
#include <string>
#include <vector>

struct SplineSegmentPoints
{
    D3DXVECTOR3 p0;
    D3DXVECTOR3 p1;
    D3DXVECTOR3 p2;
    D3DXVECTOR3 p3;
};

// A straight segment from `from` to `to` with its control points at a third
// and two thirds, so the curve runs at an even speed (its measure is 0.9 of
// its length).
SplineSegmentPoints StraightSegment(const D3DXVECTOR3& from, const D3DXVECTOR3& to);

// The record with the segment count as given (which may differ from the
// segments written, for records that lie about it).
std::string SplineRecord(const std::string& name, bool closed,
                         const std::vector<SplineSegmentPoints>& segments,
                         std::int32_t segmentCount);
std::string SplineRecord(const std::string& name, bool closed,
                         const std::vector<SplineSegmentPoints>& segments);

// A closed loop of straight segments around the rectangle from (0, 0) to
// (width, depth) at height 0, counter-clockwise seen from above.
std::vector<SplineSegmentPoints> RectangleLoop(float width, float depth);
