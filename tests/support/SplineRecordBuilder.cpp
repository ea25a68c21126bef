/*
 * Computes the control points of straight spline segments and serialises segments into a byte
 * string, with RectangleLoop chaining four of them into a closed path.
 */
#include "tests/support/SplineRecordBuilder.h"

#include "tests/support/LittleEndianBytes.h"

SplineSegmentPoints StraightSegment(const D3DXVECTOR3& from, const D3DXVECTOR3& to)
{
    // From x = 0 to x = 6 the step is 2, giving points at 0, 2, 4 and 6.
    const D3DXVECTOR3 step = (to - from) / 3.0f;
    return {from, from + step, from + step * 2.0f, to};
}

std::string SplineRecord(const std::string& name, bool closed,
                         const std::vector<SplineSegmentPoints>& segments,
                         std::int32_t segmentCount)
{
    LittleEndianBytes bytes;
    bytes.LengthPrefixed(name).Int(closed ? 1 : 0).Int(segmentCount);
    for (const SplineSegmentPoints& segment : segments)
    {
        // Both end points are written before the two control points, unlike the order of the
        // struct's fields.
        for (const D3DXVECTOR3& point : {segment.p0, segment.p3, segment.p1, segment.p2})
            bytes.Float(point.x).Float(point.y).Float(point.z);
    }
    return bytes.Bytes();
}

std::string SplineRecord(const std::string& name, bool closed,
                         const std::vector<SplineSegmentPoints>& segments)
{
    return SplineRecord(name, closed, segments, static_cast<std::int32_t>(segments.size()));
}

std::vector<SplineSegmentPoints> RectangleLoop(float width, float depth)
{
    const D3DXVECTOR3 corners[] = {
        {0.0f, 0.0f, 0.0f}, {width, 0.0f, 0.0f}, {width, depth, 0.0f}, {0.0f, depth, 0.0f}};
    std::vector<SplineSegmentPoints> loop;
    // The remainder wraps the last side, i = 3, back to corner 0 and so closes the loop.
    for (int i = 0; i < 4; ++i)
        loop.push_back(StraightSegment(corners[i], corners[(i + 1) % 4]));
    return loop;
}
