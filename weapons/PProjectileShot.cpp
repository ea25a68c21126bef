/*
 * Flies a shot in steps: Start fixes the shooter, the place and the velocity, and Advance then
 * runs one bounded step per call until a hit, a step of no length or the full range clears
 * m_alive. Step lets Accelerate change the velocity, cuts the move to the range left, looks for a
 * hit along it and only then moves the head. Derived kinds change the flight through Accelerate,
 * OnImpact and OnRangeEnd. Setup has to succeed before Start, since speed, range and damage come
 * from it.
 */
#include "weapons/PProjectileShot.h"

#include "Render/PParticleManager.h"
#include "Render/PRenderObject.h"
#include "core/Globals.h"
#include "core/PRayQuery.h"
#include "level/PLevel.h"
#include "weapons/PEffectPool.h"
#include "weapons/ShotParameters.h"
#include "weapons/ShotTargets.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
bool HitsSomething(CPRayQuery& query)
{
    return g_CurrentLevel != nullptr && CrossShotPath(*g_CurrentLevel, query);
}

// A negative step or one that is not a finite number becomes 0, which Advance skips without ending
// the shot.
float BoundedSeconds(float seconds)
{
    return std::isfinite(seconds) ? std::clamp(seconds, 0.0f, CPProjectileShot::kMaxStepSeconds)
                                  : 0.0f;
}

// The shooter's speed passed through the extra pointer, bounded; 0 without.
float ShooterSpeed(const void* extra)
{
    if (extra == nullptr)
        return 0.0f;
    const float speed = *static_cast<const float*>(extra);
    return std::isfinite(speed)
               ? std::clamp(speed, -CPProjectileShot::kMaxSpeed, CPProjectileShot::kMaxSpeed)
               : 0.0f;
}
} // namespace

CPProjectileShot::CPProjectileShot(std::string name) : CPShot(std::move(name)) {}

unsigned int CPProjectileShot::GetInstanceSize() const
{
    return sizeof(CPProjectileShot);
}

std::string CPProjectileShot::GetTypeName() const
{
    return "CPProjectileShot - " + GetName();
}

void CPProjectileShot::Clone(CPRefPtrT<CPShot>& copy) const
{
    auto* clone = new CPProjectileShot(GetName());
    // The copy gets the stored parameter list, not the flight, so it begins unstarted. A prototype
    // that was never set up has an empty list, which leaves the copy without a setup as well.
    clone->Setup(GetParameters());
    copy = clone;
}

bool CPProjectileShot::ReadCommonParameters(const std::vector<std::string>& parameters)
{
    // The fields are read into locals first, so a refused list leaves the members as they were.
    float speed = 0.0f;
    float range = 0.0f;
    float damage = 0.0f;
    std::string impact;
    std::string trail;
    const std::string frame = parameters.size() > 6 ? parameters[6] : std::string();
    if ((frame != "world" && frame != "owner") ||
        !ReadShotNumber(parameters, 1, 0.0f, kMaxSpeed, speed) || speed <= 0.0f ||
        !ReadShotNumber(parameters, 2, 0.0f, kMaxRange, range) || range <= 0.0f ||
        !ReadShotNumber(parameters, 3, 0.0f, kMaxDamage, damage) ||
        !ReadShotName(parameters, 4, impact) || !ReadShotName(parameters, 5, trail))
        return false;
    m_speed = speed;
    m_range = range;
    m_damage = damage;
    m_impactEffect = impact;
    m_trail = trail;
    m_ownerFrame = frame == "owner";
    return true;
}

bool CPProjectileShot::Setup(const std::vector<std::string>& parameters)
{
    if (parameters.size() < kParameterCount || !ReadCommonParameters(parameters))
        return false;
    // Speed 100 gives a streak of 100 * 0.02 = 2 units; speed 10 would give 0.2 and is raised to
    // 0.3, and speed 300 would give 6 and is cut to 4.
    SetStreak(std::clamp(m_speed * kStreakSeconds, kMinStreak, kMaxStreak), kStreakHalfWidth,
              kStreakColour);
    return CPShot::Setup(parameters);
}

void CPProjectileShot::SetStreak(float length, float halfWidth, D3DCOLOR colour)
{
    CPRenderObject* mesh = GetShotRenderObject();
    if (mesh == nullptr)
        return;
    // The first four corners lie in the xy plane and the last four in the yz plane. Both quads run
    // from y = 0 at the head toward +y, because Start turns -y onto the flight.
    const D3DXVECTOR3 corners[] = {{-halfWidth, 0.0f, 0.0f},  {halfWidth, 0.0f, 0.0f},
                                   {halfWidth, length, 0.0f}, {-halfWidth, length, 0.0f},
                                   {0.0f, 0.0f, -halfWidth},  {0.0f, 0.0f, halfWidth},
                                   {0.0f, length, halfWidth}, {0.0f, length, -halfWidth}};
    const D3DXVECTOR2 uv[] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    std::vector<CPRenderVertex> vertices;
    for (std::size_t k = 0; k < std::size(corners); ++k)
    {
        CPRenderVertex vertex;
        vertex.position = corners[k];
        vertex.diffuse = colour;
        vertex.texture0 = uv[k % 4];
        vertices.push_back(vertex);
    }
    mesh->SetGeometry(std::move(vertices), {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7});
}

void CPProjectileShot::Start(const D3DXVECTOR3* position, const D3DXVECTOR3* direction, float value,
                             CPRefPtrT<CPGameObject> owner, void* extra)
{
    m_shooter = AnsweringObject(owner.Get());
    D3DXVECTOR3 start = position != nullptr ? *position : D3DXVECTOR3();
    D3DXVECTOR3 aim = direction != nullptr ? *direction : D3DXVECTOR3();
    if (m_ownerFrame && owner.IsSet())
    {
        owner->UpdateTransforms();
        // The point takes the owner's translation and the aim does not, since a direction must
        // turn with the owner but not shift.
        D3DXVec3TransformCoord(&start, &start, &owner->GetWorldMatrix());
        D3DXVec3TransformNormal(&aim, &aim, &owner->GetWorldMatrix());
    }
    CPShot::Start(&start, &aim, value, owner, extra);
    SetPosition(GetShotPosition().x, GetShotPosition().y, GetShotPosition().z);
    m_travelled = 0.0f;
    const float length = D3DXVec3Length(&GetDirection());
    // A shooter moving backward can cancel the shot's speed: 40 with -50 gives 0, not a flight in
    // reverse, and the shot is then not alive from the start.
    const float speed = std::max(0.0f, m_speed + ShooterSpeed(extra));
    // The direction may have a length other than 1. With (0, 3, 4) and speed 100 the factor is 100
    // / 5 = 20 and the velocity (0, 60, 80).
    m_velocity = length > 0.0f ? GetDirection() * (speed / length) : D3DXVECTOR3();
    m_alive = D3DXVec3Length(&m_velocity) > 0.0f;
}

float CPProjectileShot::GetHitDamage() const
{
    // A started value of 0 counts and deals no damage; the base turns a value that is not finite
    // into -1, which selects the own damage.
    return GetValue() >= 0.0f ? std::min(GetValue(), kMaxDamage) : m_damage;
}

void CPProjectileShot::Advance(float seconds)
{
    if (!m_alive)
        return;
    seconds = BoundedSeconds(seconds);
    if (seconds <= 0.0f)
        return;
    if (!Step(seconds))
    {
        m_alive = false;
        return;
    }
    EmitTrail();
    if (m_travelled >= m_range)
    {
        OnRangeEnd();
        m_alive = false;
    }
}

void CPProjectileShot::Accelerate(float) {}

bool CPProjectileShot::Step(float seconds)
{
    Accelerate(seconds);
    D3DXVECTOR3 step = m_velocity * seconds;
    float length = D3DXVec3Length(&step);
    if (!(length > 0.0f))
        return false;
    // Advance ends the shot once the range is reached, so some range is left here. With range 100,
    // 98 travelled and a step of 5, the step is scaled by 2 / 5; Advance then sees 100 travelled
    // and calls OnRangeEnd.
    const float remaining = m_range - m_travelled;
    if (length > remaining)
    {
        step *= remaining / length;
        length = remaining;
    }
    CPRayQuery query;
    query.origin = GetShotPosition();
    query.direction = step / length;
    query.length = length;
    query.excluded = m_shooter.Get();
    if (HitsSomething(query))
    {
        OnImpact(query);
        return false;
    }
    const D3DXVECTOR3 head = GetShotPosition() + step;
    SetShotPosition(head);
    SetPosition(head.x, head.y, head.z);
    m_travelled += length;
    return true;
}

void CPProjectileShot::OnImpact(const CPRayQuery& query)
{
    if (CPGameObject* target = AnsweringObject(query.hitObject.Get()))
        target->ApplyDamage(query.hitPoint, query.direction, GetHitDamage(), false, false);
    if (!m_impactEffect.empty() && g_EffectPool != nullptr)
    {
        const D3DXVECTOR3 normal(query.hitPlane.a, query.hitPlane.b, query.hitPlane.c);
        g_EffectPool->Play(m_impactEffect, query.hitPoint, normal, -1.0f, {}, nullptr);
    }
}

void CPProjectileShot::EmitTrail()
{
    CPParticleManager* particles = GetParticleManager();
    if (m_trail.empty() || particles == nullptr)
        return;
    CPSpawnDescriptor spawn;
    spawn.typeName = m_trail;
    spawn.position = GetShotPosition();
    particles->Emit(spawn);
}
