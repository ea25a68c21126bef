/*
 * Turns a car's state into steering and throttle for one frame. Step places the car on the track,
 * collects the cars near it, lets KeepDistance and GiveWayAlongside move the wanted lane, and then
 * steers to a point ahead on that lane. The speed is the lowest of the limits from traffic, the
 * turn to the aim and the corners ahead. The place and the lane persist between frames, so an
 * instance serves one car, and Reset is needed before it starts afresh elsewhere.
 */
#include "level/PAIRacer.h"

#include <algorithm>
#include <cmath>

namespace
{

// One unit of throttle per two units of speed difference, so a car two or more below its target
// gets full throttle.
constexpr float kThrottleGain = 0.5f;
constexpr float kMinAim = 5.0f;
constexpr float kMaxAim = 12.0f;
// The aim distance grows with speed from kMinAim: at speed 10 it is 5 + 4 = 9, and from 17.5 on it
// stays at 12.
constexpr float kAimPerSpeed = 0.4f;
// The speed difference below which a car ahead is not worth passing.
constexpr float kPassMargin = 0.5f;
// How far past the car ahead the passing lane must stay free and wide.
constexpr float kPassLength = 25.0f;
// Aim distance per unit of distance from the lane, and the angle to the aim
// at which the car is down to the slowest corner speed.
constexpr float kRejoinAim = 1.5f;
constexpr float kWideAngle = 1.0f;
// Seconds without a car near before the lane drifts home.
constexpr float kQuietBeforeDrift = 2.0f;

// Replaces NaN and infinity by zero, so one bad input value does not spread into the lane or the
// speed, which are kept or compared later.
float Finite(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

} // namespace

void CPAIRacer::Reset()
{
    m_place = {};
    // Makes the next Step take a new home lane from wherever the car then is.
    m_started = false;
    m_lane = 0.0f;
    m_homeLane = 0.0f;
    m_quietTime = 0.0f;
}

CPAIInputs CPAIRacer::Step(const CPAICarState& car, const CPAITrack& track,
                           const std::vector<CPAICarState>& others, float cruiseSpeed, float dt)
{
    if (track.IsEmpty())
        return {};
    // The station of the last frame is the hint, which keeps the search local while the car moves
    // on normally. After Reset it is -1 and the whole lap is searched.
    m_place = track.Locate(car.position, m_place.station);
    if (m_place.station < 0)
        return {};
    const float speed = Finite(car.forwardSpeed);
    if (!m_started)
    {
        // On the first step the lane the car already stands in becomes its home lane, brought
        // inside the road's margins. This keeps cars on the lateral places they started from.
        float low = 0.0f;
        float high = 0.0f;
        track.LaneRange(m_place.along, kEdgeMargin, low, high);
        m_homeLane = std::clamp(m_place.offset, low, high);
        m_lane = m_homeLane;
        m_started = true;
    }
    const std::vector<Neighbour> neighbours = NeighboursOf(car, track, others);
    const bool quiet = neighbours.empty();
    // A single car within reach sets the time back to zero, so the drift home waits for an
    // unbroken quiet stretch.
    m_quietTime = quiet ? m_quietTime + std::max(0.0f, Finite(dt)) : 0.0f;
    if (m_quietTime > kQuietBeforeDrift)
    {
        const float drift = kLaneDrift * std::max(0.0f, Finite(dt));
        m_lane += std::clamp(m_homeLane - m_lane, -drift, drift);
    }
    // KeepDistance may choose a passing lane, GiveWayAlongside may then push it away from a car
    // alongside, and ClampLane comes last so that neither can leave the lane off the road.
    float target = KeepDistance(neighbours, track, speed, cruiseSpeed);
    GiveWayAlongside(neighbours);

    // A car far off its lane aims further ahead, so it comes back at an angle
    // it can straighten out from.
    const float aim = std::max(std::clamp(kMinAim + speed * kAimPerSpeed, kMinAim, kMaxAim),
                               std::fabs(m_place.offset - m_lane) * kRejoinAim);
    ClampLane(track, aim);
    float low = 0.0f;
    float high = 0.0f;
    track.LaneRange(m_place.along + aim, kEdgeMargin, low, high);
    const int aimStation = track.StationAt(m_place.along + aim);
    const D3DXVECTOR3 aimPoint =
        track.PointAt(m_place.along + aim) +
        track.GetStation(aimStation).normal * std::clamp(m_lane, low, high);
    CPAIInputs inputs;
    inputs.steering = CPAIDriver::SteeringToward(car, aimPoint);
    // The further the car has to turn to its aim, the slower it goes.
    const float turning = std::fabs(CPAIDriver::AngleTo(car, aimPoint));
    // An angle of 0.5 halves the cruise speed; at 1.0 and beyond the product is zero or negative
    // and kMinCornerSpeed takes over, so the car still moves while it turns round.
    target = std::min(target, std::max(CPAIDriver::kMinCornerSpeed,
                                       Finite(cruiseSpeed) * (1.0f - turning / kWideAngle)));
    target = std::min(target, track.SafeSpeed(m_place.along, Finite(cruiseSpeed),
                                              kBrakingDeceleration, kBrakeHorizon));
    // A target below the present speed gives a negative value: 19 wanted at speed 20 gives -0.5.
    inputs.throttle = std::clamp((target - speed) * kThrottleGain, -1.0f, 1.0f);
    return inputs;
}

std::vector<CPAIRacer::Neighbour>
CPAIRacer::NeighboursOf(const CPAICarState& car, const CPAITrack& track,
                        const std::vector<CPAICarState>& others) const
{
    std::vector<Neighbour> neighbours;
    const CPAIStation& here = track.GetStation(m_place.station);
    for (const CPAICarState& other : others)
    {
        const D3DXVECTOR3 d(other.position.x - car.position.x, other.position.y - car.position.y,
                            0.0f);
        // A cheap test along the local tangent drops far cars before the costlier Locate. It can
        // only be a first filter, as the road may bend; the distance along the lap is tested again
        // below.
        const float ahead = D3DXVec3Dot(&d, &here.tangent);
        if (!std::isfinite(ahead) || std::fabs(ahead) > kTrafficReach ||
            std::fabs(other.position.z - car.position.z) > kTrafficReach)
            continue;
        const CPAIPlace place = track.Locate(other.position, m_place.station);
        // Taken the short way round the lap: on a lap of 1000 with this car at 990 and the other
        // at 10, the difference of -980 becomes 20 ahead.
        float along = place.along - m_place.along;
        if (along > track.GetLength() * 0.5f)
            along -= track.GetLength();
        else if (along < -track.GetLength() * 0.5f)
            along += track.GetLength();
        if (std::fabs(along) > kTrafficReach)
            continue;
        // The part of the speed that runs along the road, so a car facing the other way counts as
        // negative and one standing across as about zero.
        const float speed = other.forwardSpeed *
                            D3DXVec3Dot(&other.forward, &track.GetStation(place.station).tangent);
        neighbours.push_back({along, place.offset, Finite(speed)});
    }
    return neighbours;
}

float CPAIRacer::KeepDistance(const std::vector<Neighbour>& neighbours, const CPAITrack& track,
                              float speed, float cruiseSpeed)
{
    const Neighbour* blocker = nullptr;
    for (const Neighbour& other : neighbours)
    {
        // Both the wanted lane and the actual offset count, because during a lane change the car
        // still fills its old place while it heads for the new one.
        const bool inLane = std::fabs(other.offset - m_lane) < kLaneWidth ||
                            std::fabs(other.offset - m_place.offset) < kLaneWidth;
        if (other.ahead > 0.0f && inLane && (blocker == nullptr || other.ahead < blocker->ahead))
            blocker = &other;
    }
    const float cruise = Finite(cruiseSpeed);
    if (blocker == nullptr)
        return cruise;
    // The distance runs between the two cars' positions, so one car length is taken off to get the
    // free space.
    const float gap = blocker->ahead - kCarLength;
    // At speed 20 the wanted gap is 2 + 0.6 * 20 = 14, and the car ahead is ignored until the gap
    // is down to twice that, 28.
    const float wanted = kMinGap + kGapPerSpeed * std::max(speed, 0.0f);
    if (gap > wanted * 2.0f)
        return cruise;
    if (cruise > blocker->speed + kPassMargin)
    {
        float low = 0.0f;
        float high = 0.0f;
        // The road must be wide enough from here to kPassLength beyond the blocker, so a pass is
        // not begun in front of a narrow stretch.
        track.NarrowestRange(m_place.along, m_place.along + blocker->ahead + kPassLength,
                             kEdgeMargin, low, high);
        const float sides[2] = {blocker->offset + kLaneWidth, blocker->offset - kLaneWidth};
        // The side that needs the smaller move is tried first; on a tie it is the left one.
        const bool leftFirst =
            std::fabs(sides[0] - m_place.offset) <= std::fabs(sides[1] - m_place.offset);
        for (int i = 0; i < 2; ++i)
        {
            const float lane = sides[leftFirst ? i : 1 - i];
            // The free stretch starts one car length behind this car, so a car alongside also
            // closes the lane.
            if (lane >= low && lane <= high &&
                IsLaneFree(neighbours, lane, -kCarLength, blocker->ahead + kPassLength))
            {
                m_lane = lane;
                return cruise;
            }
        }
    }
    // Behind a blocker at speed 10 with a wanted gap of 8, a gap of 8 allows 10 + 3 = 13, a gap of
    // 4 allows 10 + 1 - 1 = 10, and a gap of 2 or less allows 9. The car thus closes up gently and
    // falls back when too near.
    const float closing = std::max(0.0f, gap - kMinGap) * 0.5f;
    return std::min(cruise,
                    std::max(0.0f, blocker->speed + (gap < wanted ? closing - 1.0f : closing)));
}

bool CPAIRacer::IsLaneFree(const std::vector<Neighbour>& neighbours, float lane, float from,
                           float to) const
{
    return std::none_of(neighbours.begin(), neighbours.end(),
                        [&](const Neighbour& other)
                        {
                            return other.ahead >= from && other.ahead <= to &&
                                   std::fabs(other.offset - lane) < kLaneWidth;
                        });
}

// A car level with this one and in its way across pushes the lane to the
// side away from it.
void CPAIRacer::GiveWayAlongside(const std::vector<Neighbour>& neighbours)
{
    for (const Neighbour& other : neighbours)
    {
        if (std::fabs(other.ahead) > kCarLength + 1.0f ||
            std::fabs(other.offset - m_place.offset) >= kLaneWidth)
            continue;
        const float away = m_place.offset >= other.offset ? 1.0f : -1.0f;
        const float lane = other.offset + away * kLaneWidth;
        // The lane is only ever pushed outward: with the other car at 0 and this one at 1, a lane
        // of 1 becomes 3, while a lane of 4 is already clear and stays.
        if (away * (lane - m_lane) > 0.0f)
            m_lane = lane;
    }
}

void CPAIRacer::ClampLane(const CPAITrack& track, float ahead)
{
    float low = 0.0f;
    float high = 0.0f;
    // Limits the lane by the stretch up to the aim, not by the aim point alone, so a narrowing
    // before it counts too.
    track.NarrowestRange(m_place.along, m_place.along + ahead, kEdgeMargin, low, high);
    m_lane = std::clamp(m_lane, low, high);
}
