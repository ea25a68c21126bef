/*
 * Bends the projectile's flight by gravity and turns both a hit and the end of the range into the
 * same explosion. The base still runs each step: it calls Accelerate before moving, then OnImpact
 * or OnRangeEnd when the flight is over, and these two end in Explode.
 */
#include "weapons/PRocketShot.h"

#include "core/Globals.h"
#include "core/PRayQuery.h"
#include "weapons/PEffectPool.h"
#include "weapons/ShotParameters.h"

CPRocketShot::CPRocketShot(std::string name) : CPProjectileShot(std::move(name)) {}

unsigned int CPRocketShot::GetInstanceSize() const
{
    return sizeof(CPRocketShot);
}

std::string CPRocketShot::GetTypeName() const
{
    return "CPRocketShot - " + GetName();
}

void CPRocketShot::Clone(CPRefPtrT<CPShot>& copy) const
{
    auto* clone = new CPRocketShot(GetName());
    clone->Setup(GetParameters());
    copy = clone;
}

bool CPRocketShot::Setup(const std::vector<std::string>& parameters)
{
    float gravity = 0.0f;
    if (parameters.size() < kParameterCount || !ReadCommonParameters(parameters) ||
        !ReadShotNumber(parameters, 7, 0.0f, kMaxGravity, gravity))
        return false;
    m_gravity = gravity;
    SetStreak(kBodyLength, kBodyHalfWidth, kBodyColour);
    return CPShot::Setup(parameters);
}

// Gravity acts before the move: 10 over 0.1 seconds takes 1 from the z speed of this very step.
// Without gravity the direction does not change, so the rotation set by Start is kept.
void CPRocketShot::Accelerate(float seconds)
{
    D3DXVECTOR3 velocity = GetVelocity();
    velocity.z -= m_gravity * seconds;
    SetVelocity(velocity);
    const float speed = D3DXVec3Length(&velocity);
    if (m_gravity > 0.0f && speed > 0.0f)
    {
        const D3DXQUATERNION turn = RotationOnto(velocity / speed);
        SetRotation(turn.x, turn.y, turn.z, turn.w);
    }
}

// The base version is not called, which keeps the target from being hurt twice, by the hit and by
// the explosion.
void CPRocketShot::OnImpact(const CPRayQuery& query)
{
    Explode(query.hitPoint);
}

void CPRocketShot::OnRangeEnd()
{
    Explode(GetShotPosition());
}

void CPRocketShot::Explode(const D3DXVECTOR3& point)
{
    if (GetImpactEffect().empty() || g_EffectPool == nullptr)
        return;
    g_EffectPool->Play(GetImpactEffect(), point, D3DXVECTOR3(0.0f, 0.0f, 1.0f), GetHitDamage(),
                       GetShooter(), nullptr);
}
