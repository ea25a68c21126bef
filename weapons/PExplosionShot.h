#pragma once
// An explosion: when started it hurts and pushes every object near its centre
// (CPLevel::CollectNearbyObjects), each once, by its value (its own damage
// when started with a value below 0) scaled by 1 - d / radius, where d is the
// distance from the centre to the box of the object's pick shapes; nothing at or beyond the
// radius. Pushes go to objects with a rigid body, away from the centre, with
// the push strength scaled the same way. It emits its particles and ends
// after its lifetime.
//
// Parameter list: 0 "explosion", 1 radius (above 0), 2 damage, 3 push
// strength, 4 particle type ("none" for none), 5 lifetime (seconds), last:
// sound.

#include "weapons/PShot.h"

#include <string>
#include <vector>

class CPExplosionShot : public CPShot
{
public:
    static constexpr std::size_t kParameterCount = 7;
    static constexpr float kMaxRadius = 1000.0f;
    static constexpr float kMaxDamage = 1.0e6f;
    static constexpr float kMaxPush = 1.0e6f;
    static constexpr float kMaxLifetime = 60.0f;

    explicit CPExplosionShot(std::string name);

    unsigned int GetInstanceSize() const override;
    std::string GetTypeName() const override;

    void Clone(CPRefPtrT<CPShot>& copy) const override;
    bool IsAlive() override { return m_age < m_lifetime; }
    bool Setup(const std::vector<std::string>& parameters) override;
    void Start(const D3DXVECTOR3* position, const D3DXVECTOR3* direction, float value,
               CPRefPtrT<CPGameObject> owner, void* extra) override;
    void Advance(float seconds) override;

    float GetRadius() const { return m_radius; }
    float GetDamage() const { return m_damage; }
    float GetPush() const { return m_push; }
    const std::string& GetParticle() const { return m_particle; }
    float GetLifetime() const { return m_lifetime; }
    // The share of the full damage an object gets at `distance` from the
    // centre: 1 - distance / radius, 0 at or beyond the radius.
    float Falloff(float distance) const;

private:
    void HurtNearbyObjects(const D3DXVECTOR3& centre, float damage);
    void Push(CPGameObject& object, const D3DXVECTOR3& centre, float share) const;

    float m_radius = 0.0f;
    float m_damage = 0.0f;
    float m_push = 0.0f;
    std::string m_particle;
    float m_lifetime = 0.0f;
    float m_age = 0.0f;
};
