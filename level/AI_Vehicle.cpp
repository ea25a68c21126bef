/*
 * Drives one computer-controlled car by turning its position, heading and speed into throttle and
 * steering each frame. Setup and SetTarget supply the car, limits and splines, and mark the track
 * for rebuilding when it may have changed. Drive then asks the line driver for inputs and, where a
 * track can be built, replaces them with the racer's. The car and splines can vanish between
 * frames, so each use fetches them again and copes with null.
 */
#include "level/AI_Vehicle.h"

#include "car/PCar.h"
#include "car/PVehicle.h"
#include "core/Globals.h"
#include "core/Heading.h"
#include "level/PLevel.h"
#include "level/PLine.h"
#include "level/PSpline.h"
#include "world/PPhysicData.h"
#include "world/PPhysicsWorld.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr float kDefaultCruiseSpeed = 20.0f;
constexpr float kSlowestCruiseSpeed = 5.0f;
constexpr float kFastestCruiseSpeed = 60.0f;
// The share of its description's top speed a car races at.
constexpr float kTopSpeedShare = 0.65f;

// The car's heading: its rotation applied to (0, -1, 0), level with the ground.
D3DXVECTOR3 Heading(const CPVehicle& car)
{
    D3DXVECTOR3 forward = ForwardOf(car.GetRotation());
    forward.z = 0.0f;
    const float length = std::hypot(forward.x, forward.y);
    // Written as a negated comparison so that a NaN length also takes the fallback, as does a car
    // pointing straight up or down.
    if (!(length > 1e-6f) || !std::isfinite(length))
        return D3DXVECTOR3(0.0f, -1.0f, 0.0f);
    return forward / length;
}

CPAICarState StateOf(const CPVehicle& car)
{
    CPAICarState state;
    state.position = car.GetPosition();
    state.forward = Heading(car);
    const D3DXVECTOR3 velocity = car.GetVelocity();
    // The dot product with the heading gives the speed along it in the ground plane: negative when
    // the car rolls backwards, and blind to sideways sliding.
    const float along = velocity.x * state.forward.x + velocity.y * state.forward.y;
    state.forwardSpeed = std::isfinite(along) ? along : 0.0f;
    return state;
}

// The other live cars of the current level: the player car and the
// opponents.
std::vector<CPAICarState> OtherCars(const CPVehicle& car)
{
    std::vector<CPAICarState> others;
    if (g_CurrentLevel == nullptr)
        return others;
    if (const CPVehicle* player = g_CurrentLevel->GetPlayerCar();
        player != nullptr && player != &car)
        others.push_back(StateOf(*player));
    for (const CPRefPtrT<CPVehicle>& opponent : g_CurrentLevel->GetOpponents())
    {
        // The car is recognised by address, so it never counts itself among the cars to race
        // against.
        if (opponent.IsSet() && opponent.Get() != &car)
            others.push_back(StateOf(*opponent));
    }
    return others;
}

std::vector<const CPLine*> EdgeLines(const CPSpline* left, const CPSpline* right)
{
    std::vector<const CPLine*> edges;
    for (const CPSpline* spline : {left, right})
    {
        if (spline == nullptr)
            continue;
        for (int i = 0; i < spline->GetLineCount(); ++i)
            edges.push_back(spline->GetLine(i));
    }
    return edges;
}

} // namespace

AI_Vehicle::AI_Vehicle() : m_startTime(static_cast<float>(g_TotalTime)) {}

AI_Vehicle::~AI_Vehicle() = default;

unsigned int AI_Vehicle::GetInstanceSize() const
{
    return sizeof(AI_Vehicle);
}

std::string AI_Vehicle::GetTypeName() const
{
    return "AI_Vehicle";
}

void AI_Vehicle::Setup(CPVehicle* car, const D3DXVECTOR3& direction, float speed,
                       CPRefPtrT<CPVehicle> carReference, std::int32_t limitMin,
                       std::int32_t limitMax)
{
    m_drivingLimitMin = limitMin;
    m_drivingLimitMax = limitMax;
    if (car != nullptr)
    {
        // Without a car or physics data the earlier mass stays in place.
        if (const CPPhysicData* data = car->GetPhysicData())
            m_mass = data->GetShape().mass;
        m_startPosition = car->GetPosition();
    }
    const float length = std::hypot(direction.x, direction.y);
    m_direction = length > 0.0f && std::isfinite(length)
                      ? D3DXVECTOR3(direction.x / length, direction.y / length, 0.0f)
                      : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    m_speed = std::fabs(speed);
    // The car to drive comes from carReference; the car argument only supplies mass and start
    // position.
    m_car = carReference.Get();
    if (g_CurrentLevel != nullptr && g_CurrentLevel->IsReversed() && !m_reversed)
    {
        m_reversed = true;
        m_trackDirty = true;
    }
}

void AI_Vehicle::SetTarget(int slot, const std::vector<CPLine*>* lines)
{
    if (slot >= 0 && slot < kTargetCount)
        m_targets[static_cast<std::size_t>(slot)] =
            lines != nullptr ? *lines : std::vector<CPLine*>();
    // The ring holds raw pointers into the spline taken earlier, so it is emptied before the early
    // return below can leave it without a matching spline.
    m_pathRing.clear();
    m_trackDirty = true;
    if (g_CurrentLevel == nullptr)
    {
        m_pathSpline = nullptr;
        m_leftSpline = nullptr;
        m_rightSpline = nullptr;
        return;
    }
    m_pathSpline = g_CurrentLevel->GetPathSpline().Get();
    m_leftSpline = g_CurrentLevel->GetLeftSpline().Get();
    m_rightSpline = g_CurrentLevel->GetRightSpline().Get();
    if (const CPSpline* path = m_pathSpline.Get())
        for (int i = 0; i < path->GetLineCount(); ++i)
            m_pathRing.push_back(path->GetLine(i));
}

void AI_Vehicle::ReleaseCar()
{
    m_car = nullptr;
}

CPVehicle* AI_Vehicle::GetCar() const
{
    return m_car.Get();
}

CPSpline* AI_Vehicle::GetPathSpline() const
{
    return m_pathSpline.Get();
}

CPSpline* AI_Vehicle::GetLeftSpline() const
{
    return m_leftSpline.Get();
}

CPSpline* AI_Vehicle::GetRightSpline() const
{
    return m_rightSpline.Get();
}

const std::vector<CPLine*>& AI_Vehicle::GetTarget(int slot) const
{
    // A static empty list lets an invalid slot return a reference that outlives the call.
    static const std::vector<CPLine*> kNone;
    return slot >= 0 && slot < kTargetCount ? m_targets[static_cast<std::size_t>(slot)] : kNone;
}

void AI_Vehicle::Drive(float dt)
{
    CPVehicle* car = m_car.Get();
    if (car == nullptr || g_PhysicsWorld == nullptr)
        return;
    // The larger of the two wins: with m_distance at 30 the first gives 15, so m_speed matters
    // only above 18.75; a speed of 25 gives 20.
    const float lookAhead = std::max(m_distance * 0.5f, m_speed * 0.8f);
    const CPAICarState state = StateOf(*car);
    // The line driver steps every frame, even when the racer's inputs replace its own, because its
    // current line and stuck timers decide which of the two is used.
    CPAIInputs inputs = m_driver.Step(state, Route(), m_reversed, CruiseSpeed(), lookAhead, dt);
    // The checks run left to right, so a dirty track is not built until the driver has a line and
    // is not backing up.
    if (m_driver.GetLine() != nullptr && !m_driver.IsRecovering() && PrepareTrack())
        inputs = m_racer.Step(state, m_track, OtherCars(*car), CruiseSpeed(), dt);
    car->SetControls(inputs.throttle, inputs.steering);
    // The values are read back from the car, so what SetControls stored is what gets driven, not
    // the raw inputs.
    if (!car->IsLocked())
        g_PhysicsWorld->DriveCar(car, car->GetThrottle(), car->GetSteering());
}

CPAIRoute AI_Vehicle::Route() const
{
    const CPSpline* spline = m_pathSpline.Get();
    if (spline == nullptr)
        return {};
    // The route points at member lists and captures the bare spline pointer, so it must be used at
    // once and not kept across frames.
    return {m_targets[0].empty() ? &m_pathRing : &m_targets[0],
            [spline](const CPLine* line) { return spline->ContainsLine(line); }};
}

float AI_Vehicle::CruiseSpeed() const
{
    float cruise = kDefaultCruiseSpeed;
    if (const CPVehicle* car = m_car.Get())
    {
        if (const CPRefPtrT<CPCar> model = car->GetCar(); model.IsSet())
            cruise = model->GetDescription().maxFrontSpeed * kTopSpeedShare;
    }
    if (!std::isfinite(cruise))
        cruise = kDefaultCruiseSpeed;
    // A limit of zero or less means no cap. A top speed of 50 gives 32.5, and a limit of 25 lowers
    // that to 25; a limit of 3 still ends at 5, because the clamp comes last.
    if (m_drivingLimitMax > 0)
        cruise = std::min(cruise, static_cast<float>(m_drivingLimitMax));
    return std::clamp(cruise, kSlowestCruiseSpeed, kFastestCruiseSpeed);
}

bool AI_Vehicle::PrepareTrack()
{
    if (!m_trackDirty)
        return !m_track.IsEmpty();
    // Cleared before building, so splines that give an empty track are not tried again each frame,
    // only after the flag is set anew.
    m_trackDirty = false;
    m_racer.Reset();
    const CPSpline* path = m_pathSpline.Get();
    m_track.Build(path != nullptr ? path->GetFirstLine() : nullptr, m_reversed,
                  EdgeLines(m_leftSpline.Get(), m_rightSpline.Get()));
    return !m_track.IsEmpty();
}
