/*
 * Deals an explosion's whole effect in the moment it starts: Start hurts and pushes the objects
 * around the centre and emits the particles. After that the shot only ages, through Advance, until
 * IsAlive turns false and its holder can retire it. Setup has to succeed first, since a radius of
 * 0 makes Falloff give 0 for every distance.
 */
#include "weapons/PExplosionShot.h"

#include "Render/PParticleManager.h"
#include "core/Globals.h"
#include "level/PLevel.h"
#include "weapons/ShotParameters.h"
#include "weapons/ShotTargets.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace
{
// The distance from the point to the nearest point of the object's pick
// shapes' box (its drawn box when it has none; 0 inside).
float DistanceToBox(const D3DXVECTOR3& point, const CPGameObject& object)
{
    const CPAABox box =
        object.GetPartsBox().IsEmpty() ? object.GetDrawnBox() : object.GetPartsBox();
    // Clamping each coordinate gives the nearest point of the box. For a box from -1 to 1 on each
    // axis and a point at (5, 0, 0) that is (1, 0, 0), so the distance is 4.
    const D3DXVECTOR3 nearest(std::clamp(point.x, box.minimum.x, box.maximum.x),
                              std::clamp(point.y, box.minimum.y, box.maximum.y),
                              std::clamp(point.z, box.minimum.z, box.maximum.z));
    const D3DXVECTOR3 offset = nearest - point;
    return D3DXVec3Length(&offset);
}

D3DXVECTOR3 AwayFrom(const D3DXVECTOR3& centre, const D3DXVECTOR3& position)
{
    D3DXVECTOR3 away = position - centre;
    const float length = D3DXVec3Length(&away);
    // Points closer than 0.0001 give no usable direction, so +z stands in and the division by a
    // tiny length is avoided.
    return length > 1.0e-4f ? away / length : D3DXVECTOR3(0.0f, 0.0f, 1.0f);
}
} // namespace

CPExplosionShot::CPExplosionShot(std::string name) : CPShot(std::move(name)) {}

unsigned int CPExplosionShot::GetInstanceSize() const
{
    return sizeof(CPExplosionShot);
}

std::string CPExplosionShot::GetTypeName() const
{
    return "CPExplosionShot - " + GetName();
}

void CPExplosionShot::Clone(CPRefPtrT<CPShot>& copy) const
{
    auto* clone = new CPExplosionShot(GetName());
    // The clone reads the same parameter list again instead of having its fields copied, and its
    // age begins at 0.
    clone->Setup(GetParameters());
    copy = clone;
}

bool CPExplosionShot::Setup(const std::vector<std::string>& parameters)
{
    float radius = 0.0f;
    float damage = 0.0f;
    float push = 0.0f;
    float lifetime = 0.0f;
    std::string particle;
    // Values are read into locals first, so a refused list leaves the members as they were. The
    // range check lets a radius of 0 through, hence the extra test.
    if (parameters.size() < kParameterCount ||
        !ReadShotNumber(parameters, 1, 0.0f, kMaxRadius, radius) || radius <= 0.0f ||
        !ReadShotNumber(parameters, 2, 0.0f, kMaxDamage, damage) ||
        !ReadShotNumber(parameters, 3, 0.0f, kMaxPush, push) ||
        !ReadShotName(parameters, 4, particle) ||
        !ReadShotNumber(parameters, 5, 0.0f, kMaxLifetime, lifetime))
        return false;
    m_radius = radius;
    m_damage = damage;
    m_push = push;
    m_particle = particle;
    m_lifetime = lifetime;
    return CPShot::Setup(parameters);
}

float CPExplosionShot::Falloff(float distance) const
{
    // The negated comparison also sends a NaN distance to 0. With radius 10, a distance of 2.5
    // gives 0.75.
    if (!(distance < m_radius) || !(m_radius > 0.0f))
        return 0.0f;
    return 1.0f - std::max(distance, 0.0f) / m_radius;
}

void CPExplosionShot::Start(const D3DXVECTOR3* position, const D3DXVECTOR3* direction, float value,
                            CPRefPtrT<CPGameObject> owner, void* extra)
{
    CPShot::Start(position, direction, value, owner, extra);
    // Instances are reused, so the age of the previous run must be cleared.
    m_age = 0.0f;
    const D3DXVECTOR3& centre = GetShotPosition();
    SetPosition(centre.x, centre.y, centre.z);
    // A value of 0 or more replaces the set damage, up to kMaxDamage. A value of 0 therefore does
    // no damage but still pushes.
    const float damage = GetValue() >= 0.0f ? std::min(GetValue(), kMaxDamage) : m_damage;
    HurtNearbyObjects(centre, damage);
    CPParticleManager* particles = GetParticleManager();
    if (m_particle.empty() || particles == nullptr)
        return;
    CPSpawnDescriptor spawn;
    spawn.typeName = m_particle;
    spawn.position = centre;
    spawn.firstParameter = m_lifetime;
    particles->Emit(spawn);
}

void CPExplosionShot::HurtNearbyObjects(const D3DXVECTOR3& centre, float damage)
{
    if (g_CurrentLevel == nullptr)
        return;
    CPGameObject::ObjectList nearby;
    CollectNearbyObjectsAndCars(*g_CurrentLevel, centre, m_radius, nearby);
    std::unordered_set<CPGameObject*> hurt;
    for (const CPRefPtrT<CPGameObject>& part : nearby)
    {
        // Several nearby parts can answer with the same object. The set lets it through once, and
        // the distance is then measured to that object's box, not to the part's.
        CPRefPtrT<CPGameObject> target = AnsweringObject(part.Get());
        if (!target.IsSet() || !hurt.insert(target.Get()).second)
            continue;
        const float share = Falloff(DistanceToBox(centre, *target));
        if (share <= 0.0f)
            continue;
        const D3DXVECTOR3 away = AwayFrom(centre, target->GetPosition());
        target->ApplyDamage(target->GetPosition(), away, damage * share, false, false);
        Push(*target, centre, share);
    }
}

void CPExplosionShot::Push(CPGameObject& object, const D3DXVECTOR3& centre, float share) const
{
    if (m_push <= 0.0f)
        return;
    const D3DXVECTOR3 away = AwayFrom(centre, object.GetPosition());
    // The direction has length 1, so strength 200 at share 0.5 pushes with 100.
    PushObject(object, object.GetPosition(), away * (m_push * share));
}

void CPExplosionShot::Advance(float seconds)
{
    // The age stops one second past the lifetime: it stays bounded, yet high enough for IsAlive to
    // be false. Zero, negative and non-finite times are ignored.
    if (std::isfinite(seconds) && seconds > 0.0f)
        m_age = std::min(m_age + seconds, m_lifetime + 1.0f);
}
