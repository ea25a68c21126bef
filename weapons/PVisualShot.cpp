/*
 * Sends one spawn request to the particle manager at the start and then only counts time. Start
 * sets the age to 0 and Advance raises it; once it reaches the lifetime read by Setup, the effect
 * is no longer alive.
 */
#include "weapons/PVisualShot.h"

#include "Render/PParticleManager.h"
#include "weapons/ShotParameters.h"

#include <algorithm>
#include <cmath>

CPVisualShot::CPVisualShot(std::string name) : CPShot(std::move(name)) {}

unsigned int CPVisualShot::GetInstanceSize() const
{
    return sizeof(CPVisualShot);
}

std::string CPVisualShot::GetTypeName() const
{
    return "CPVisualShot - " + GetName();
}

void CPVisualShot::Clone(CPRefPtrT<CPShot>& copy) const
{
    auto* clone = new CPVisualShot(GetName());
    clone->Setup(GetParameters());
    copy = clone;
}

bool CPVisualShot::Setup(const std::vector<std::string>& parameters)
{
    std::string particle;
    float lifetime = 0.0f;
    float speed = 0.0f;
    if (parameters.size() < kParameterCount || !ReadShotName(parameters, 1, particle) ||
        !ReadShotNumber(parameters, 2, 0.0f, kMaxLifetime, lifetime) || lifetime <= 0.0f ||
        !ReadShotNumber(parameters, 3, 0.0f, kMaxSpeed, speed))
        return false;
    m_particle = particle;
    m_lifetime = lifetime;
    m_particleSpeed = speed;
    return CPShot::Setup(parameters);
}

void CPVisualShot::Start(const D3DXVECTOR3* position, const D3DXVECTOR3* direction, float value,
                         CPRefPtrT<CPGameObject> owner, void* extra)
{
    CPShot::Start(position, direction, value, owner, extra);
    m_age = 0.0f;
    const D3DXVECTOR3& start = GetShotPosition();
    SetPosition(start.x, start.y, start.z);
    CPParticleManager* particles = GetParticleManager();
    // Without a particle type or manager nothing is emitted, yet the age still runs, so the effect
    // ends at its usual time.
    if (m_particle.empty() || particles == nullptr)
        return;
    D3DXVECTOR3 unit;
    // Only the heading of the direction counts: (0, 3, 4) with speed 10 gives the velocity (0, 6,
    // 8), and a zero direction gives no velocity.
    D3DXVec3Normalize(&unit, &GetDirection());
    CPSpawnDescriptor spawn;
    spawn.typeName = m_particle;
    spawn.position = start;
    spawn.velocity = unit * m_particleSpeed;
    spawn.firstParameter = m_lifetime;
    particles->Emit(spawn);
}

void CPVisualShot::Advance(float seconds)
{
    // The age stops 1 second past the lifetime (at 3 for a lifetime of 2), so it is over the limit
    // yet cannot grow without end.
    if (std::isfinite(seconds) && seconds > 0.0f)
        m_age = std::min(m_age + seconds, m_lifetime + 1.0f);
}
