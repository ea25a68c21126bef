#pragma once
// The steering rule of a computer-driven car: follow a ring of spline lines.
// Each frame the driver finds the line nearest to the car (near the line of
// the last frame, or among all route lines when the car is far from it),
// steers toward the centre of a line some way ahead in driving order, slows
// down (negative throttle) before sharp turns and above the cruise speed, and
// backs up for a moment when the car has not moved for a while.
//
// The driver follows a line only while the route's check accepts it (the
// check never reads the line), so it never follows a line of an ended
// spline.

#include "platform/d3dx/D3DX9Math.h"

#include <functional>
#include <vector>

class CPLine;

// The lines a driver may follow: the candidates searched when the car has no
// line near it, and the check that a line still belongs to a live ring (it
// compares the address only). No check accepts nothing.
struct CPAIRoute
{
    const std::vector<CPLine*>* candidates = nullptr;
    std::function<bool(const CPLine*)> isLive;
};

// The car as the driver sees it. `forward` is the unit heading of the car.
struct CPAICarState
{
    D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 forward{0.0f, -1.0f, 0.0f};
    float forwardSpeed = 0.0f;
};

struct CPAIInputs
{
    float throttle = 0.0f;
    float steering = 0.0f;
};

class CPAIDriver
{
public:
    // Steering input that turns the car to its right; the car's largest.
    static constexpr float kRightTurn = 1.0f;
    static constexpr float kMaxSteering = 0.7f;
    static constexpr float kSteeringGain = 1.5f;
    // Lines looked at each way from the last line before searching them all.
    static constexpr int kNearWindow = 6;
    // Beyond this distance from the line of the last frame, every line is searched.
    static constexpr float kFarDistance = 25.0f;
    static constexpr int kMinLookAhead = 2;
    static constexpr int kMaxLookAhead = 6;
    // Lines ahead whose turns set the speed.
    static constexpr int kBrakeLines = 8;
    static constexpr float kMinCornerSpeed = 6.0f;
    // The sideways acceleration the driver takes a corner with, and the
    // deceleration it plans its braking with.
    static constexpr float kCorneringGrip = 5.0f;
    static constexpr float kBrakingDeceleration = 4.0f;
    static constexpr float kStuckSpeed = 0.6f;
    static constexpr float kStuckTime = 1.5f;
    static constexpr float kReverseTime = 1.2f;

    // Forgets the line and the recovery state.
    void Reset();
    // The inputs for one frame of `dt` seconds on the route's ring;
    // `reversed` drives along the next links instead of the previous ones.
    // No live line: zero inputs.
    CPAIInputs Step(const CPAICarState& car, const CPAIRoute& route, bool reversed,
                    float cruiseSpeed, float lookAheadDistance, float dt);

    // The line found in the last step.
    const CPLine* GetLine() const { return m_line; }
    bool IsRecovering() const { return m_reverseTime > 0.0f; }

    // The signed angle in the ground plane from the car's heading to the
    // point, positive to the left (counter-clockwise seen from above).
    static float AngleTo(const CPAICarState& car, const D3DXVECTOR3& point);
    // The steering input toward the point, bounded to kMaxSteering.
    static float SteeringToward(const CPAICarState& car, const D3DXVECTOR3& point);
    // The line `count` lines on in driving order (stops early at a broken ring).
    static const CPLine* Ahead(const CPLine* line, bool reversed, int count);
    // The sum of the absolute turns between consecutive lines over `count`
    // lines on from `line`, in radians.
    static float TurnAhead(const CPLine* line, bool reversed, int count);
    // The speed for a turn of `turn` radians from one line to the next,
    // kMinCornerSpeed to the cruise speed.
    static float CornerSpeed(float turn, float cruiseSpeed);
    // The speed from which the car can still brake to the corner speed of
    // each of the `count` lines on from `line`.
    static float SafeSpeed(const CPLine* line, bool reversed, int count, float cruiseSpeed);

private:
    const CPLine* FindLine(const D3DXVECTOR3& position, const CPAIRoute& route) const;
    CPAIInputs Recover(const CPAIInputs& ahead, float forwardSpeed, float dt);

    const CPLine* m_line = nullptr;
    float m_stuckTime = 0.0f;
    float m_reverseTime = 0.0f;
};
