/*
 * Steers a car along linked spline lines and sets its throttle from the bends ahead. Step finds
 * the nearest live line, aims at one further on, picks the lowest speed that the aim angle and
 * coming turns allow, and passes the result through Recover, which may override it with reversing.
 * The line and two timers carry over between frames, so Step should run once per frame with that
 * frame's dt.
 */
#include "level/PAIDriver.h"

#include "level/PLine.h"
#include "level/PSpline.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

// How much the throttle answers a speed difference, per unit of speed.
constexpr float kThrottleGain = 0.4f;
// The angle to the aim at which the car is down to the corner speed.
constexpr float kWideAngle = 0.8f;

float Finite(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

const CPLine* Neighbour(const CPLine* line, bool reversed)
{
    return reversed ? line->next : line->previous;
}

// The signed angle from the direction of line a to that of line b in xy.
float TurnBetween(const CPLine& a, const CPLine& b)
{
    const float ax = a.end.x - a.start.x;
    const float ay = a.end.y - a.start.y;
    const float bx = b.end.x - b.start.x;
    const float by = b.end.y - b.start.y;
    // Cross and dot product give a signed angle: from direction (1, 0) to (0, 1) it is +pi/2, a
    // left turn.
    return Finite(std::atan2(ax * by - ay * bx, ax * bx + ay * by));
}

bool IsLive(const CPAIRoute& route, const CPLine* line)
{
    return line != nullptr && route.isLive && route.isLive(line);
}

} // namespace

void CPAIDriver::Reset()
{
    m_line = nullptr;
    m_stuckTime = 0.0f;
    m_reverseTime = 0.0f;
}

CPAIInputs CPAIDriver::Step(const CPAICarState& car, const CPAIRoute& route, bool reversed,
                            float cruiseSpeed, float lookAheadDistance, float dt)
{
    m_line = FindLine(car.position, route);
    if (m_line == nullptr)
    {
        // Losing the line also clears the timers, so an unfinished reversal does not resume when a
        // line is found again.
        Reset();
        return {};
    }
    const float lines = std::ceil(Finite(lookAheadDistance) / CPSpline::kLineSpacing);
    // Clamping while still a float keeps the conversion to int in range for very large distances.
    const int lookAhead = static_cast<int>(
        std::clamp(lines, static_cast<float>(kMinLookAhead), static_cast<float>(kMaxLookAhead)));
    const CPLine* aim = Ahead(m_line, reversed, lookAhead);
    CPAIInputs inputs;
    inputs.steering = SteeringToward(car, aim->centre);

    // The further the car has to turn to its aim, the slower it goes.
    const float heading = std::fabs(AngleTo(car, aim->centre));
    // At cruise speed 20 an aim 0.4 radians off halves the speed to 10; from 0.8 radians on, the
    // floor of 6 applies.
    const float turning =
        std::max(kMinCornerSpeed, Finite(cruiseSpeed) * (1.0f - heading / kWideAngle));
    const float speed = std::min(SafeSpeed(m_line, reversed, kBrakeLines, cruiseSpeed), turning);
    // A shortfall of 2.5 already gives full throttle, and the same excess gives full braking.
    inputs.throttle = std::clamp((speed - Finite(car.forwardSpeed)) * kThrottleGain, -1.0f, 1.0f);
    return Recover(inputs, Finite(car.forwardSpeed), std::max(0.0f, Finite(dt)));
}

const CPLine* CPAIDriver::FindLine(const D3DXVECTOR3& position, const CPAIRoute& route) const
{
    const CPLine* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    auto consider = [&](const CPLine* line)
    {
        const float distance = line->SquaredCentreDistance(position);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = line;
        }
    };
    // The remembered line may belong to a spline that is gone, so its address is checked before
    // anything is read through it.
    if (IsLive(route, m_line))
    {
        consider(m_line);
        for (const bool reversed : {false, true})
        {
            const CPLine* line = m_line;
            // Walks up to six links each way, so at most 13 lines are compared while the car stays
            // near its line.
            for (int i = 0; i < kNearWindow && Neighbour(line, reversed) != nullptr; ++i)
            {
                line = Neighbour(line, reversed);
                consider(line);
            }
        }
        if (bestDistance <= kFarDistance * kFarDistance)
            return best;
    }
    if (route.candidates == nullptr)
        return best;
    // The best nearby line stays in the running, so a candidate must be strictly closer to replace
    // it.
    for (const CPLine* line : *route.candidates)
        if (IsLive(route, line))
            consider(line);
    return best;
}

// Counts the time the car stands still with the throttle open; after
// kStuckTime it backs up for kReverseTime with the steering turned the other
// way, then drives on.
CPAIInputs CPAIDriver::Recover(const CPAIInputs& ahead, float forwardSpeed, float dt)
{
    // A reversal under way comes first and ignores the speed, so it runs its full time. With dt
    // 0.5, three stuck frames reach 1.5 and start it; the next three frames reverse as the timer
    // falls 1.2, 0.7, 0.2, 0.
    if (m_reverseTime > 0.0f)
    {
        m_reverseTime = std::max(0.0f, m_reverseTime - dt);
        return {-1.0f, -ahead.steering};
    }
    // Requiring an open throttle keeps a car that is braking to a stop from counting as stuck.
    const bool stuck = ahead.throttle > 0.0f && std::fabs(forwardSpeed) < kStuckSpeed;
    m_stuckTime = stuck ? m_stuckTime + dt : 0.0f;
    if (m_stuckTime >= kStuckTime)
    {
        m_stuckTime = 0.0f;
        m_reverseTime = kReverseTime;
    }
    return ahead;
}

float CPAIDriver::AngleTo(const CPAICarState& car, const D3DXVECTOR3& point)
{
    const float dx = point.x - car.position.x;
    const float dy = point.y - car.position.y;
    const float cross = car.forward.x * dy - car.forward.y * dx;
    const float dot = car.forward.x * dx + car.forward.y * dy;
    return Finite(std::atan2(cross, dot));
}

float CPAIDriver::SteeringToward(const CPAICarState& car, const D3DXVECTOR3& point)
{
    // Angles are positive to the left but steering is positive to the right, hence the minus. A
    // point 0.2 radians to the left gives -0.3; the limit is reached at about 0.47 radians.
    const float steering = -AngleTo(car, point) * kSteeringGain * kRightTurn;
    return std::clamp(steering, -kMaxSteering, kMaxSteering);
}

const CPLine* CPAIDriver::Ahead(const CPLine* line, bool reversed, int count)
{
    for (int i = 0; i < count && line != nullptr && Neighbour(line, reversed) != nullptr; ++i)
        line = Neighbour(line, reversed);
    return line;
}

float CPAIDriver::TurnAhead(const CPLine* line, bool reversed, int count)
{
    float turn = 0.0f;
    for (int i = 0; i < count && line != nullptr && Neighbour(line, reversed) != nullptr; ++i)
    {
        const CPLine* following = Neighbour(line, reversed);
        // Absolute values keep the opposite bends of an S-curve from cancelling out.
        turn += std::fabs(TurnBetween(*line, *following));
        line = following;
    }
    return turn;
}

float CPAIDriver::CornerSpeed(float turn, float cruiseSpeed)
{
    const float cruise = std::max(Finite(cruiseSpeed), kMinCornerSpeed);
    const float bend = std::fabs(Finite(turn));
    // Equivalent to asking whether the grip allows cruise speed, but without dividing, so a
    // straight with zero bend never reaches the division below.
    if (bend * cruise * cruise <= kCorneringGrip * CPSpline::kLineSpacing)
        return cruise;
    // Treats spacing divided by bend as the corner's radius and solves speed squared over radius =
    // grip.
    return std::max(std::sqrt(kCorneringGrip * CPSpline::kLineSpacing / bend), kMinCornerSpeed);
}

float CPAIDriver::SafeSpeed(const CPLine* line, bool reversed, int count, float cruiseSpeed)
{
    float speed = CornerSpeed(0.0f, cruiseSpeed);
    float distance = 0.0f;
    for (int i = 0; i < count && line != nullptr && Neighbour(line, reversed) != nullptr; ++i)
    {
        const CPLine* following = Neighbour(line, reversed);
        const float corner = CornerSpeed(TurnBetween(*line, *following), cruiseSpeed);
        speed =
            std::min(speed, std::sqrt(corner * corner + 2.0f * kBrakingDeceleration * distance));
        // Added after the check, so the turn out of the current line counts as distance zero and
        // gets no braking room.
        distance += CPSpline::kLineSpacing;
        line = following;
    }
    return speed;
}
