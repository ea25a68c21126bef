#pragma once
// The racing rule of a computer-driven car on a CPAITrack: the car keeps a
// lane (a lateral offset from the centreline) inside the road's edges less
// its own half width and a margin, aims a little ahead along its lane, and
// takes its speed from its cruise speed, the corners ahead and the car in
// front of it. A slower car ahead in its lane is passed on the side where
// the road leaves room and no other car is; with no room the car keeps its
// distance behind it. A car alongside pushes the lane away from it.

#include "level/PAIDriver.h"
#include "level/PAITrack.h"

#include <vector>

class CPAIRacer
{
public:
    // Half the width the driver keeps free around its own centre to the
    // road's edges, and the lateral distance between two cars' lanes.
    static constexpr float kEdgeMargin = 2.0f;
    static constexpr float kLaneWidth = 3.0f;
    static constexpr float kCarLength = 4.5f;
    // The gap kept to the car ahead: kMinGap plus kGapPerSpeed seconds.
    static constexpr float kMinGap = 2.0f;
    static constexpr float kGapPerSpeed = 0.6f;
    // Only cars this near along the track are looked at.
    static constexpr float kTrafficReach = 40.0f;
    static constexpr float kBrakingDeceleration = 5.0f;
    static constexpr float kBrakeHorizon = 60.0f;
    // Lane change per second when no car is near, toward the home lane.
    static constexpr float kLaneDrift = 0.5f;

    // Forgets the place and the lane.
    void Reset();
    // The inputs for one frame of `dt` seconds; `others` are the other cars.
    CPAIInputs Step(const CPAICarState& car, const CPAITrack& track,
                    const std::vector<CPAICarState>& others, float cruiseSpeed, float dt);

    float GetLane() const { return m_lane; }
    const CPAIPlace& GetPlace() const { return m_place; }

private:
    // Another car as seen from this one: along the track ahead (negative
    // behind), its lateral offset and its speed along the track.
    struct Neighbour
    {
        float ahead;
        float offset;
        float speed;
    };

    std::vector<Neighbour> NeighboursOf(const CPAICarState& car, const CPAITrack& track,
                                        const std::vector<CPAICarState>& others) const;
    // The speed allowed behind the car ahead in the lane, after trying to
    // pass it; the cruise speed when the lane is clear.
    float KeepDistance(const std::vector<Neighbour>& neighbours, const CPAITrack& track,
                       float speed, float cruiseSpeed);
    bool IsLaneFree(const std::vector<Neighbour>& neighbours, float lane, float from,
                    float to) const;
    void GiveWayAlongside(const std::vector<Neighbour>& neighbours);
    void ClampLane(const CPAITrack& track, float ahead);

    CPAIPlace m_place;
    bool m_started = false;
    float m_lane = 0.0f;
    float m_homeLane = 0.0f;
    float m_quietTime = 0.0f;
};
