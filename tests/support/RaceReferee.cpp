/*
 * Turns car positions into distance driven round a closed centreline, and that distance into laps.
 * The constructor measures where each segment starts and where the finish lies; Watch then passes
 * each car to Follow, which adds the signed step since the car's last call to its running distance
 * and records lap ends. LapTimes and Places only read those lap ends.
 */
#include "tests/support/RaceReferee.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

// Segments looked at each way from a car's segment of the frame before.
constexpr std::size_t kSearchSegments = 6;

} // namespace

RaceReferee::RaceReferee(std::vector<D3DXVECTOR3> centreline, const D3DXVECTOR3& finishPoint)
    : m_points(std::move(centreline))
{
    for (std::size_t i = 0; i < m_points.size(); ++i)
    {
        // Before a segment is added, the running length is the distance at which that segment
        // starts.
        m_starts.push_back(m_length);
        const D3DXVECTOR3 step = m_points[(i + 1) % m_points.size()] - m_points[i];
        m_length += std::hypot(step.x, step.y);
    }
    const Projection finish = Nearest(finishPoint, 0, m_points.size());
    m_finish = m_starts[finish.segment] + finish.along;
}

RaceReferee::Projection RaceReferee::Project(const D3DXVECTOR3& point, std::size_t segment) const
{
    const D3DXVECTOR3& a = m_points[segment];
    const D3DXVECTOR3& b = m_points[(segment + 1) % m_points.size()];
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float length = std::hypot(dx, dy);
    const float px = point.x - a.x;
    const float py = point.y - a.y;
    // The clamp keeps the foot on the segment: for a (0, 0), b (10, 0) and the point (4, 3), along
    // is 4 and the offset +3. Height is ignored, and a and b must differ in x or y, as the length
    // divides.
    const float along = std::clamp((px * dx + py * dy) / length, 0.0f, length);
    const float cx = a.x + dx / length * along - point.x;
    const float cy = a.y + dy / length * along - point.y;
    const float side = (dx * py - dy * px) >= 0.0f ? 1.0f : -1.0f;
    const float squared = cx * cx + cy * cy;
    return {segment, along, side * std::sqrt(squared), squared};
}

RaceReferee::Projection RaceReferee::Nearest(const D3DXVECTOR3& point, std::size_t first,
                                             std::size_t count) const
{
    Projection best;
    best.squared = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < count; ++i)
    {
        const Projection projection = Project(point, (first + i) % m_points.size());
        if (projection.squared < best.squared)
            best = projection;
    }
    return best;
}

void RaceReferee::Watch(float time, const std::vector<D3DXVECTOR3>& cars)
{
    m_cars.resize(std::max(m_cars.size(), cars.size()));
    for (std::size_t i = 0; i < cars.size(); ++i)
        Follow(m_cars[i], time, cars[i]);
}

void RaceReferee::Follow(Watched& car, float time, const D3DXVECTOR3& position) const
{
    const std::size_t count = m_points.size();
    // Adding count first keeps the unsigned index from dropping below zero, and Nearest wraps it:
    // segment 2 of 40 searches 36 to 39, then 0 to 8.
    const Projection projection =
        car.seen ? Nearest(position, car.segment + count - kSearchSegments, 2 * kSearchSegments + 1)
                 : Nearest(position, 0, count);
    const float along = m_starts[projection.segment] + projection.along;
    if (!car.seen)
    {
        float distance = along - m_finish;
        // A car on the grid behind the line starts negative: with length 100, finish 10 and along
        // 95, 85 becomes -15.
        if (distance > m_length * 0.5f)
            distance -= m_length;
        car.distance = distance;
        car.stillSince = time;
        car.stillFrom = distance;
        car.seen = true;
    }
    else
    {
        float step = along - (m_starts[car.segment] + car.along);
        // Crossing the centreline's first point makes the raw step jump by a lap: from 98 to 3 of
        // 100 it is -95, corrected to +5.
        if (step > m_length * 0.5f)
            step -= m_length;
        else if (step < -m_length * 0.5f)
            step += m_length;
        car.distance += step;
    }
    car.segment = projection.segment;
    car.along = projection.along;
    car.offset = projection.offset;
    const int laps = static_cast<int>(car.lapEnds.size());
    // The threshold moves up with each lap recorded, so rolling back and crossing again adds no
    // second end: at length 100, laps end at 98, then 198.
    if (car.distance >= static_cast<float>(laps + 1) * m_length - kFinishReach)
        car.lapEnds.push_back(time);
    if (car.distance - car.stillFrom >= kStillDistance)
    {
        car.stillFrom = car.distance;
        car.stillSince = time;
    }
    car.longestStill = std::max(car.longestStill, time - car.stillSince);
}

std::vector<float> RaceReferee::LapTimes(std::size_t car) const
{
    const std::vector<float>& ends = LapEnds(car);
    std::vector<float> times;
    float start = 0.0f;
    for (const float end : ends)
    {
        times.push_back(end - start);
        start = end;
    }
    return times;
}

std::vector<std::size_t> RaceReferee::Places(int laps) const
{
    std::vector<std::size_t> finished;
    for (std::size_t i = 0; i < m_cars.size(); ++i)
    {
        if (LapsDone(i) >= laps)
            finished.push_back(i);
    }
    const auto end = [this, laps](std::size_t car)
    { return m_cars[car].lapEnds[static_cast<std::size_t>(laps - 1)]; };
    // Cars were collected by index, so the stable sort keeps index order when end times are equal.
    std::stable_sort(finished.begin(), finished.end(),
                     [&end](std::size_t a, std::size_t b) { return end(a) < end(b); });
    return finished;
}
