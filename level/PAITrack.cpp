/*
 * Builds a closed lap of stations from a ring of lines and answers where a point lies on it, how
 * wide the road is and how fast it can be driven. Build must come first; it chains the stations,
 * then finds their edges and corner speeds, and leaves the track empty when the ring is unusable.
 * Distances along the lap wrap at its length, and the lookups rely on the stations being stored in
 * rising order of distance. All geometry is in the xy plane; heights are dropped.
 */
#include "level/PAITrack.h"

#include "level/PLine.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

// The next line in driving order. Reversing swaps the link followed here and also the end of the
// line that Build starts from; the two must change together.
const CPLine* Neighbour(const CPLine* line, bool reversed)
{
    return reversed ? line->next : line->previous;
}

bool IsFinite(const D3DXVECTOR3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The nearest point to `point` on the segment from a to b, in xy.
D3DXVECTOR3 NearestOnSegment(const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3& point)
{
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float squared = dx * dx + dy * dy;
    // Written as a negated test so that NaN also ends here; a segment without length is its own
    // start point.
    if (!(squared > 0.0f))
        return a;
    // The clamp keeps the result between the two ends instead of on the endless line through them.
    const float t = std::clamp(((point.x - a.x) * dx + (point.y - a.y) * dy) / squared, 0.0f, 1.0f);
    return D3DXVECTOR3(a.x + dx * t, a.y + dy * t, 0.0f);
}

} // namespace

void CPAITrack::Build(const CPLine* first, bool reversed, const std::vector<const CPLine*>& edges)
{
    // Emptied first, so a null line leaves an empty track and not the one built before.
    m_stations.clear();
    m_length = 0.0f;
    if (first == nullptr)
        return;
    // Driving runs from a line's end to its start along the previous links.
    const CPLine* line = first;
    do
    {
        CPAIStation station;
        station.point = reversed ? line->start : line->end;
        const D3DXVECTOR3 to = reversed ? line->end : line->start;
        station.point.z = 0.0f;
        const D3DXVECTOR3 step(to.x - station.point.x, to.y - station.point.y, 0.0f);
        station.length = std::hypot(step.x, step.y);
        // A line without length has no direction and would divide by zero below. It is left out,
        // and the lap distance does not grow for it.
        if (station.length > 0.0f && std::isfinite(station.length) && IsFinite(station.point))
        {
            station.tangent = step / station.length;
            // The tangent turned a quarter to the left: driving along (1, 0) gives the normal (0,
            // 1), which makes offsets to the left positive.
            station.normal = D3DXVECTOR3(-station.tangent.y, station.tangent.x, 0.0f);
            station.along = m_length;
            m_length += station.length;
            m_stations.push_back(station);
        }
        line = Neighbour(line, reversed);
    } while (line != nullptr && line != first && m_stations.size() < 100000);
    // An open chain ends at null and a ring over the station limit ends early; both fail the first
    // test. The count is of stations kept, after lines without length were left out.
    if (line != first || m_stations.size() < 3)
    {
        m_stations.clear();
        m_length = 0.0f;
        return;
    }
    for (CPAIStation& station : m_stations)
        FindEdges(station, edges);
    // Has to wait until the ring is complete, since the first station's turn is measured from the
    // last one.
    FindCornerSpeeds();
}

// The nearest edge point on each side of the station's point; the default
// half width on a side without one.
void CPAITrack::FindEdges(CPAIStation& station, const std::vector<const CPLine*>& edges) const
{
    // The infinities stand for a side where nothing was found yet; they turn into the default half
    // width at the end.
    float left = std::numeric_limits<float>::infinity();
    float right = -std::numeric_limits<float>::infinity();
    for (const CPLine* edge : edges)
    {
        const D3DXVECTOR3 nearest = NearestOnSegment(edge->start, edge->end, station.point);
        const D3DXVECTOR3 d(nearest.x - station.point.x, nearest.y - station.point.y, 0.0f);
        // The negated test also drops a distance that is NaN.
        if (!(std::hypot(d.x, d.y) <= kEdgeReach))
            continue;
        // The sign only picks the side; what is kept is the full distance to the nearest edge
        // point, which may lie a little before or behind the station.
        const float offset = D3DXVec3Dot(&d, &station.normal);
        if (offset > 0.0f)
            left = std::min(left, std::hypot(d.x, d.y));
        else
            right = std::max(right, -std::hypot(d.x, d.y));
    }
    station.left = std::isfinite(left) ? left : kDefaultHalfWidth;
    station.right = std::isfinite(right) ? right : -kDefaultHalfWidth;
}

// The turn at a station is the change of direction from the station before
// it over the mean length of the two; the speed is sqrt(grip x radius).
void CPAITrack::FindCornerSpeeds()
{
    const auto count = static_cast<int>(m_stations.size());
    for (int i = 0; i < count; ++i)
    {
        const CPAIStation& before = m_stations[static_cast<std::size_t>((i + count - 1) % count)];
        CPAIStation& station = m_stations[static_cast<std::size_t>(i)];
        const float cross =
            before.tangent.x * station.tangent.y - before.tangent.y * station.tangent.x;
        const float dot = D3DXVec3Dot(&before.tangent, &station.tangent);
        // atan2 of cross and dot gives the full angle up to half a turn, so hairpins beyond 90
        // degrees are measured correctly.
        const float turn = std::fabs(std::atan2(cross, dot));
        const float span = 0.5f * (before.length + station.length);
        // Two pieces of length 10 with a turn of 0.1 between them make a radius of 100 and a speed
        // of sqrt(5 * 100), about 22.4. Near-straight pieces skip the division by a turn close to
        // zero.
        station.cornerSpeed =
            turn > 1e-4f ? std::min(std::sqrt(kCorneringGrip * span / turn), kFastestCorner)
                         : kFastestCorner;
    }
}

// Any index wraps round the lap, negative ones too: -1 is the last station. The track must not be
// empty, as the count is the divisor.
const CPAIStation& CPAITrack::GetStation(int index) const
{
    const auto count = static_cast<int>(m_stations.size());
    return m_stations[static_cast<std::size_t>(((index % count) + count) % count)];
}

float CPAITrack::Wrap(float along) const
{
    if (!std::isfinite(along) || m_length <= 0.0f)
        return 0.0f;
    // fmod keeps the sign of its input, so on a lap of 1000 the distance -10 first stays -10 and
    // is then lifted to 990.
    const float wrapped = std::fmod(along, m_length);
    return wrapped < 0.0f ? wrapped + m_length : wrapped;
}

// Measures a point against one piece. The distance along is held within the piece, and what sticks
// out past its ends goes into `squared`: on a piece of length 10, a point 12 along and 3 to the
// left gives along 10, offset 3 and 2 * 2 + 3 * 3 = 13.
CPAIPlace CPAITrack::PlaceOn(int station, const D3DXVECTOR3& point, float& squared) const
{
    const CPAIStation& s = GetStation(station);
    const D3DXVECTOR3 d(point.x - s.point.x, point.y - s.point.y, 0.0f);
    const float along = std::clamp(D3DXVec3Dot(&d, &s.tangent), 0.0f, s.length);
    const float offset = D3DXVec3Dot(&d, &s.normal);
    const float behind = D3DXVec3Dot(&d, &s.tangent) - along;
    squared = offset * offset + behind * behind;
    return {station, s.along + along, offset};
}

CPAIPlace CPAITrack::Locate(const D3DXVECTOR3& point, int hint) const
{
    // Station -1 is the answer for an empty track or a point that is not finite; callers test for
    // it.
    CPAIPlace best;
    if (m_stations.empty() || !IsFinite(point))
        return best;
    float bestSquared = std::numeric_limits<float>::infinity();
    const auto consider = [&](int station)
    {
        float squared = 0.0f;
        const CPAIPlace place = PlaceOn(station, point, squared);
        if (squared < bestSquared)
        {
            bestSquared = squared;
            best = place;
        }
    };
    // A near match around the hint is accepted without looking further. This saves time and also
    // keeps a car on its own stretch where another part of the lap runs close by.
    if (hint >= 0)
    {
        for (int i = -kNearStations; i <= kNearStations; ++i)
            consider((hint + i + GetStationCount()) % GetStationCount());
        if (bestSquared <= kNearDistance * kNearDistance)
            return best;
    }
    // Reached without a hint, or when the point is too far from the hinted stations, for instance
    // after a car was put somewhere else.
    for (int i = 0; i < GetStationCount(); ++i)
        consider(i);
    return best;
}

int CPAITrack::StationAt(float along) const
{
    if (m_stations.empty())
        return -1;
    const float wrapped = Wrap(along);
    // Finds the first station that begins after the distance and steps back one: with stations at
    // 0, 10 and 25, distance 12 finds 25 and returns the one at 10. The first station begins at 0,
    // so the result is never below 0.
    const auto found = std::upper_bound(m_stations.begin(), m_stations.end(), wrapped,
                                        [](float value, const CPAIStation& station)
                                        { return value < station.along; });
    return static_cast<int>(found - m_stations.begin()) - 1;
}

D3DXVECTOR3 CPAITrack::PointAt(float along) const
{
    const int index = StationAt(along);
    if (index < 0)
        return D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    const CPAIStation& station = GetStation(index);
    return station.point + station.tangent * (Wrap(along) - station.along);
}

void CPAITrack::LaneRange(float along, float margin, float& low, float& high) const
{
    const int index = StationAt(along);
    if (index < 0)
    {
        low = high = 0.0f;
        return;
    }
    const CPAIStation& station = GetStation(index);
    const CPAIStation& next = GetStation(index + 1);
    // The edges run linearly from this station's offsets to the next one's, so the range has no
    // jumps at the stations.
    const float t = station.length > 0.0f
                        ? std::clamp((Wrap(along) - station.along) / station.length, 0.0f, 1.0f)
                        : 0.0f;
    const float left = station.left + (next.left - station.left) * t;
    const float right = station.right + (next.right - station.right) * t;
    low = right + margin;
    high = left - margin;
    // With the edges at 1.5 and -1 and a margin of 2, low would be 1 and high -0.5; both become
    // the middle, 0.25. Callers can then pass the range to std::clamp, which needs low <= high.
    if (low > high)
        low = high = 0.5f * (left + right);
}

void CPAITrack::NarrowestRange(float from, float to, float margin, float& low, float& high) const
{
    // Starts with the range at `from` and narrows it at the start of each station passed on the
    // way to `to`.
    LaneRange(from, margin, low, high);
    const int first = StationAt(from);
    if (first < 0)
        return;
    for (int i = 1; i < GetStationCount(); ++i)
    {
        const CPAIStation& station = GetStation(first + i);
        // A station beyond the lap's start line has a smaller distance than `from`; adding the
        // length gives the way still to drive.
        float distance = station.along - Wrap(from);
        if (distance < 0.0f)
            distance += m_length;
        if (distance > to - from)
            break;
        float stationLow = 0.0f;
        float stationHigh = 0.0f;
        LaneRange(station.along, margin, stationLow, stationHigh);
        low = std::max(low, stationLow);
        high = std::min(high, stationHigh);
    }
    // When the ranges along the stretch share no common lane, the middle between the two limits is
    // the compromise.
    if (low > high)
        low = high = 0.5f * (low + high);
}

float CPAITrack::SafeSpeed(float along, float cruise, float deceleration, float horizon) const
{
    float speed = cruise;
    const int first = StationAt(along);
    if (first < 0)
        return speed;
    for (int i = 0; i < GetStationCount(); ++i)
    {
        const CPAIStation& station = GetStation(first + i);
        // The station the car is on begins behind it and would wrap to nearly a whole lap, so its
        // corner speed applies at distance 0.
        float distance = i == 0 ? 0.0f : station.along - Wrap(along);
        if (distance < 0.0f)
            distance += m_length;
        if (distance > horizon)
            break;
        const float corner = station.cornerSpeed;
        // From v * v = c * c + 2 * a * d: a corner of speed 10 that is 30 ahead, with a
        // deceleration of 5, allows sqrt(100 + 300) = 20 now.
        speed = std::min(speed, std::sqrt(corner * corner + 2.0f * deceleration * distance));
    }
    return speed;
}
