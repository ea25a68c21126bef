#pragma once
// A visual effect (sparks, blood, oil, gibs, bonus glows): emits its particle
// type at its start, moving along its direction at its speed, and ends once
// its particles' lifetime has passed.
//
// Parameter list: 0 "visual", 1 particle type, 2 lifetime (seconds, above
// 0), 3 particle speed (0 or more), last: sound.

#include "weapons/PShot.h"

#include <string>
#include <vector>

class CPVisualShot : public CPShot
{
public:
    static constexpr std::size_t kParameterCount = 5;
    static constexpr float kMaxLifetime = 60.0f;
    static constexpr float kMaxSpeed = 1000.0f;

    explicit CPVisualShot(std::string name);

    unsigned int GetInstanceSize() const override;
    std::string GetTypeName() const override;

    void Clone(CPRefPtrT<CPShot>& copy) const override;
    bool IsAlive() override { return m_age < m_lifetime; }
    bool Setup(const std::vector<std::string>& parameters) override;
    void Start(const D3DXVECTOR3* position, const D3DXVECTOR3* direction, float value,
               CPRefPtrT<CPGameObject> owner, void* extra) override;
    void Advance(float seconds) override;

    const std::string& GetParticle() const { return m_particle; }
    float GetLifetime() const { return m_lifetime; }
    float GetParticleSpeed() const { return m_particleSpeed; }

private:
    std::string m_particle;
    float m_lifetime = 0.0f;
    float m_particleSpeed = 0.0f;
    float m_age = 0.0f;
};
