#pragma once
// A referee that watches a race from outside the engine: each frame it is
// given the race time and every car's position, projects each position onto
// the track's centreline (a closed polyline in driving order) and keeps the
// car's distance along the track, unwrapped, from the finish line. A car
// completes lap k in the first frame in which it has come within the game's
// reach (kFinishReach) of the finish line for the k-th time after the start:
// its distance reaches k laps less the reach. From the lap ends it gives lap
// times, laps done and finishing places; it also keeps each car's distance
// from the centreline and how long each car went without advancing.
//
// A car is projected onto the centreline near where it was in the frame
// before, so parts of the track that pass close to each other (a hairpin's
// legs) never swap.

#include "platform/d3dx/D3DX9Math.h"

#include <cstddef>
#include <vector>

class RaceReferee
{
public:
    static constexpr float kFinishReach = 2.0f;
    // A car advancing less than this is standing still.
    static constexpr float kStillDistance = 1.0f;

    RaceReferee(std::vector<D3DXVECTOR3> centreline, const D3DXVECTOR3& finishPoint);

    // One frame at race time `time` (seconds since the race started) with
    // the cars' positions, always in the same order.
    void Watch(float time, const std::vector<D3DXVECTOR3>& cars);

    float LapLength() const { return m_length; }
    // Distance along the track from the finish line, growing over laps
    // (negative on the grid behind the line).
    float Distance(std::size_t car) const { return m_cars.at(car).distance; }
    // Distance from the centreline in the last frame, positive to the left.
    float Offset(std::size_t car) const { return m_cars.at(car).offset; }
    // 0 for a car not watched yet.
    int LapsDone(std::size_t car) const
    {
        return car < m_cars.size() ? static_cast<int>(m_cars[car].lapEnds.size()) : 0;
    }
    // The race time of each completed lap's end.
    const std::vector<float>& LapEnds(std::size_t car) const { return m_cars.at(car).lapEnds; }
    std::vector<float> LapTimes(std::size_t car) const;
    // The longest time the car went without advancing kStillDistance.
    float LongestStill(std::size_t car) const { return m_cars.at(car).longestStill; }
    // The cars that completed `laps` laps, by the time they did (earlier
    // car first within one frame).
    std::vector<std::size_t> Places(int laps) const;

private:
    struct Watched
    {
        bool seen = false;
        std::size_t segment = 0;
        float along = 0.0f;
        float distance = 0.0f;
        float offset = 0.0f;
        std::vector<float> lapEnds;
        float stillSince = 0.0f;
        float stillFrom = 0.0f;
        float longestStill = 0.0f;
    };
    struct Projection
    {
        std::size_t segment = 0;
        float along = 0.0f;
        float offset = 0.0f;
        float squared = 0.0f;
    };

    Projection Project(const D3DXVECTOR3& point, std::size_t segment) const;
    Projection Nearest(const D3DXVECTOR3& point, std::size_t first, std::size_t count) const;
    void Follow(Watched& car, float time, const D3DXVECTOR3& position) const;

    std::vector<D3DXVECTOR3> m_points;
    // The distance along the centreline at which each segment starts.
    std::vector<float> m_starts;
    float m_length = 0.0f;
    float m_finish = 0.0f;
    std::vector<Watched> m_cars;
};
