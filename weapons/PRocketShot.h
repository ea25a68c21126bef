#pragma once
// A rocket: a projectile that falls under its gravity and explodes where it
// hits or where its range ends, starting its explosion effect there with its
// damage as the value and its shooter as the owner. The explosion does the
// damage.
//
// Parameter list: 0 "rocket", 1 speed, 2 range, 3 damage, 4 explosion effect
// name, 5 trail particle type ("none" for none), 6 start frame ("world" or
// "owner"), 7 gravity (units per second squared, 0 or more), last: sound.
//
// Drawn as a short thick streak that turns with its flight.

#include "weapons/PProjectileShot.h"

class CPRocketShot : public CPProjectileShot
{
public:
    static constexpr std::size_t kParameterCount = 9;
    static constexpr float kMaxGravity = 1000.0f;
    static constexpr float kBodyLength = 0.9f;
    static constexpr float kBodyHalfWidth = 0.12f;
    static constexpr D3DCOLOR kBodyColour = 0xFFB8B8B8;

    explicit CPRocketShot(std::string name);

    unsigned int GetInstanceSize() const override;
    std::string GetTypeName() const override;

    void Clone(CPRefPtrT<CPShot>& copy) const override;
    bool Setup(const std::vector<std::string>& parameters) override;

    float GetGravity() const { return m_gravity; }

protected:
    void Accelerate(float seconds) override;
    void OnImpact(const CPRayQuery& query) override;
    void OnRangeEnd() override;

private:
    void Explode(const D3DXVECTOR3& point);

    float m_gravity = 0.0f;
};
