#pragma once
// A projectile (tracer, bullet, plasma, gauss): flies from its start along its
// direction at its speed plus the shooter's speed, tests each step of its
// path against the level, the cars and the level's objects (CrossShotPath)
// with the shooter excluded, hurts what it hits at the
// hit point with its value (its own damage when started with a value below
// 0), starts its impact effect there and ends; it also ends at its range.
//
// Parameter list: 0 "projectile", 1 speed (units per second), 2 range
// (units), 3 damage, 4 impact effect name ("none" for none), 5 trail particle
// type ("none" for none), 6 start frame: "world" (the start is given in the
// world) or "owner" (in the owner's frame, as the plasma gun starts its shot
// at its flare), last: sound. Speed and range above 0, damage 0 or more, all
// finite; anything else is refused.
//
// It is drawn as a streak: two crossed quads trailing behind its head along
// its flight, longer the faster it flies.

#include "core/PWeakRef.h"
#include "weapons/PShot.h"

#include <string>
#include <vector>

class CPRayQuery;

class CPProjectileShot : public CPShot
{
public:
    static constexpr std::size_t kParameterCount = 8;
    static constexpr float kMaxSpeed = 10000.0f;
    static constexpr float kMaxRange = 10000.0f;
    static constexpr float kMaxDamage = 1.0e6f;
    // A longer frame is run as this long, so one step never tunnels far.
    static constexpr float kMaxStepSeconds = 0.25f;
    // The tracer streak: its length is the distance flown in kStreakSeconds,
    // within kMinStreak..kMaxStreak.
    static constexpr float kStreakSeconds = 0.02f;
    static constexpr float kMinStreak = 0.3f;
    static constexpr float kMaxStreak = 4.0f;
    static constexpr float kStreakHalfWidth = 0.04f;
    static constexpr D3DCOLOR kStreakColour = 0xFFFFE080;

    explicit CPProjectileShot(std::string name);

    unsigned int GetInstanceSize() const override;
    std::string GetTypeName() const override;

    void Clone(CPRefPtrT<CPShot>& copy) const override;
    bool IsAlive() override { return m_alive; }
    bool Setup(const std::vector<std::string>& parameters) override;
    // `extra`, when given, points to the shooter's speed (a float), added to
    // the projectile's own speed.
    void Start(const D3DXVECTOR3* position, const D3DXVECTOR3* direction, float value,
               CPRefPtrT<CPGameObject> owner, void* extra) override;
    void Advance(float seconds) override;

    float GetSpeed() const { return m_speed; }
    float GetRange() const { return m_range; }
    float GetDamage() const { return m_damage; }
    float GetTravelled() const { return m_travelled; }
    const D3DXVECTOR3& GetVelocity() const { return m_velocity; }
    const std::string& GetImpactEffect() const { return m_impactEffect; }
    const std::string& GetTrail() const { return m_trail; }
    bool StartsInOwnerFrame() const { return m_ownerFrame; }
    // The damage a hit deals: the started value, or the own damage when the
    // value is below 0.
    float GetHitDamage() const;

protected:
    // Makes the shot's mesh a streak of the length and half width trailing
    // behind the head (the object's origin) along +y, opposite the flight.
    void SetStreak(float length, float halfWidth, D3DCOLOR colour);
    // Reads the common fields (1 to 6); false for a list they refuse.
    bool ReadCommonParameters(const std::vector<std::string>& parameters);
    CPGameObject* GetShooter() const { return m_shooter.Get(); }
    void SetVelocity(const D3DXVECTOR3& velocity) { m_velocity = velocity; }
    void End() { m_alive = false; }
    // Changes to the velocity over one step (the rocket's gravity).
    virtual void Accelerate(float seconds);
    // The step met something: the projectile hurts it and starts its impact
    // effect.
    virtual void OnImpact(const CPRayQuery& query);
    // The projectile ran its range without a hit.
    virtual void OnRangeEnd() {}

private:
    bool Step(float seconds);
    void EmitTrail();

    float m_speed = 0.0f;
    float m_range = 0.0f;
    float m_damage = 0.0f;
    std::string m_impactEffect;
    std::string m_trail;
    bool m_ownerFrame = false;
    D3DXVECTOR3 m_velocity;
    float m_travelled = 0.0f;
    bool m_alive = false;
    CPWeakRef<CPGameObject> m_shooter;
};
