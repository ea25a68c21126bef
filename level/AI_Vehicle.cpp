#include "level/AI_Vehicle.h"

#include "car/PVehicle.h"
#include "core/Globals.h"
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

// The car's heading: its rotation applied to (0, -1, 0), level with the ground.
D3DXVECTOR3 Heading(const CPVehicle& car)
{
    D3DXMATRIX rotation;
    D3DXMatrixRotationQuaternion(&rotation, &car.GetRotation());
    const D3DXVECTOR3 back(0.0f, -1.0f, 0.0f);
    D3DXVECTOR3 forward;
    D3DXVec3TransformNormal(&forward, &back, &rotation);
    forward.z = 0.0f;
    const float length = std::hypot(forward.x, forward.y);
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
    const float along = velocity.x * state.forward.x + velocity.y * state.forward.y;
    state.forwardSpeed = std::isfinite(along) ? along : 0.0f;
    return state;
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
        if (const CPPhysicData* data = car->GetPhysicData())
            m_mass = data->GetShape().mass;
        m_startPosition = car->GetPosition();
    }
    const float length = std::hypot(direction.x, direction.y);
    m_direction = length > 0.0f && std::isfinite(length)
                      ? D3DXVECTOR3(direction.x / length, direction.y / length, 0.0f)
                      : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    m_speed = std::fabs(speed);
    m_car = carReference.Get();
    if (g_CurrentLevel != nullptr && g_CurrentLevel->IsReversed())
        m_reversed = true;
}

void AI_Vehicle::SetTarget(int slot, const std::vector<CPLine*>* lines)
{
    if (slot >= 0 && slot < kTargetCount)
        m_targets[static_cast<std::size_t>(slot)] =
            lines != nullptr ? *lines : std::vector<CPLine*>();
    m_pathRing.clear();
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
    static const std::vector<CPLine*> kNone;
    return slot >= 0 && slot < kTargetCount ? m_targets[static_cast<std::size_t>(slot)] : kNone;
}

void AI_Vehicle::Drive(float dt)
{
    CPVehicle* car = m_car.Get();
    if (car == nullptr || g_PhysicsWorld == nullptr)
        return;
    const float lookAhead = std::max(m_distance * 0.5f, m_speed * 0.8f);
    const CPAIInputs inputs =
        m_driver.Step(StateOf(*car), Route(), m_reversed, CruiseSpeed(), lookAhead, dt);
    car->SetControls(inputs.throttle, inputs.steering);
    if (!car->IsLocked())
        g_PhysicsWorld->DriveCar(car, car->GetThrottle(), car->GetSteering());
}

CPAIRoute AI_Vehicle::Route() const
{
    const CPSpline* spline = m_pathSpline.Get();
    if (spline == nullptr)
        return {};
    return {m_targets[0].empty() ? &m_pathRing : &m_targets[0],
            [spline](const CPLine* line) { return spline->ContainsLine(line); }};
}

// A positive upper driving limit caps the cruise speed; both stay within the
// speeds the driver can hold.
float AI_Vehicle::CruiseSpeed() const
{
    const float cruise = m_drivingLimitMax > 0
                             ? std::min(kDefaultCruiseSpeed, static_cast<float>(m_drivingLimitMax))
                             : kDefaultCruiseSpeed;
    return std::clamp(cruise, kSlowestCruiseSpeed, kFastestCruiseSpeed);
}
