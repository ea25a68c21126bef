#pragma once
// A scripted enemy's attack, injury and death logic. The enemy game object
// (its owner) holds a pointer to it and forwards the end of a play-once
// animation (OnAnimationEnd), the report frame of the running animation
// (Update) and every hit (OnHit). The component chains its attack
// animations (melee blows, the fire cycle "fire_in", "fire", "fire_out", the
// deaths), delivers each blow or shot at the report frame against the level's
// player car, and handles its injuries and death: blood, oil or gibs, the
// kill reward and the "enemy_death" event.
//
// Whoever builds the enemy creates the component, configures it through the
// setters and stores it in the owner's weapon-component slot. The owner is
// held by serial: once it has ended the component does nothing.

#include "core/PAnimationRequest.h"
#include "core/PGameObject.h"
#include "core/PGameObjectWeapon.h"
#include "core/PWeakRef.h"
#include "platform/d3dx/D3DX9Math.h"

#include <cstdint>
#include <string>
#include <unordered_map>

class CPActionHook;
class CPAxisFrame;

class CPWeaponComponent : public CPGameObjectWeapon
{
public:
    // The blow or shot of one attack animation. Melee: the offset runs from
    // the enemy's position to the point of the blow (its length is the
    // blow's reach). Fire: the offset is the muzzle; push and damage unused.
    struct AttackRecord
    {
        std::int32_t reportFrame = -1;
        D3DXVECTOR3 offset;
        D3DXVECTOR3 pushDirection;
        float pushStrength = 0.0f;
        float damage = 0.0f;
    };

    static constexpr int kRecordCount = 3;
    static constexpr int kFireRecord = 3;
    static constexpr int kMaxMeleeCount = 2;
    // Keys of the state table.
    static constexpr std::int32_t kStateAfterFire = 1;
    static constexpr std::int32_t kStateDead = 4;
    static constexpr int kShotgunPellets = 8;

    CPWeaponComponent();
    virtual ~CPWeaponComponent();
    CPWeaponComponent(const CPWeaponComponent&) = delete;
    CPWeaponComponent& operator=(const CPWeaponComponent&) = delete;

    // Starts the named animation on the owner, played once with the report
    // frame when `once`, endlessly otherwise; nothing when it is the current
    // action and `restart` is false.
    virtual void SetAction(const std::string& name, bool once, bool restart,
                           std::int32_t reportFrame);
    // A play-once animation of the owner ended: chooses the next action.
    void OnAnimationEnd() override;
    // The running animation reached its report frame: delivers the blow or
    // the shot.
    void Update() override;
    // The owner was hit at `point` from `direction`.
    void OnHit(const D3DXVECTOR3& point, const D3DXVECTOR3& direction, float amount, bool noEffect,
               bool oilOnly) override;

    // Configuration.
    void SetActionHook(CPActionHook* hook) { m_hook = hook; }
    // The facing (Y axis) and position (origin) of the enemy; without a
    // frame the owner's world matrix gives both. Not owned.
    void SetFrame(const CPAxisFrame* frame) { m_frame = frame; }
    void SetOwner(CPGameObject* owner) { m_owner = owner; }
    CPGameObject* GetOwner() const { return m_owner.Get(); }
    void SetRestFacing(const D3DXVECTOR3& facing) { m_restFacing = facing; }
    // A non-finite health is taken as 0.
    void SetHealth(float health);
    float GetHealth() const { return m_health; }
    void SetAttackKind(const std::string& kind) { m_attackKind = kind; }
    const std::string& GetAttackKind() const { return m_attackKind; }
    // Bounded to 1..kMaxMeleeCount.
    void SetMeleeCount(int count);
    int GetMeleeCount() const { return m_meleeCount; }
    void SetGibHeight(float height);
    void SetBloodKind(const std::string& kind) { m_bloodKind = kind; }
    const std::string& GetBloodKind() const { return m_bloodKind; }
    // Records are numbered 1 to 3; false, with nothing changed, for any
    // other number or a record with a non-finite number.
    bool SetAttackRecord(int number, const AttackRecord& record);
    const AttackRecord& GetAttackRecord(int number) const;
    void SetGibs(bool gibs) { m_gibs = gibs; }
    void SetName(const std::string& name) { m_name = name; }
    const std::string& GetName() const { return m_name; }
    // Sound names by key: "hit1" (melee1 lands), "hit2" (melee2 lands).
    void SetSound(const std::string& key, const std::string& soundName);
    void SetState(std::int32_t key, std::int32_t value) { m_stateTable[key] = value; }
    void SetReward(std::int32_t reward) { m_reward = reward; }
    void SetIgnoreHits(bool ignore) { m_ignoreHits = ignore; }
    void SetDeathReportSuppressed(bool suppressed) { m_deathReportSuppressed = suppressed; }
    void SetBusy(bool busy) { m_busy = busy; }

    // State.
    std::int32_t GetStateValue() const { return m_stateValue; }
    std::int32_t GetStateTime() const { return m_stateTime; }
    void SetStateTime(std::int32_t time) { m_stateTime = time; }
    const CPAnimationRequest& GetCurrentAction() const { return m_currentAction; }
    const std::string& GetMeleeName() const { return m_meleeName; }
    bool IsFiring() const { return m_firing != 0; }
    bool IsBusy() const { return m_busy; }
    bool IsDead() const { return m_dead; }
    bool IsDeathReported() const { return m_deathReported; }
    std::int32_t GetRocketCount() const { return m_rocketCount; }

private:
    struct Aim;

    std::int32_t StateFor(std::int32_t key);
    void EnterState(std::int32_t key);
    void RestartMelee();
    void RestartFire();
    bool ComputeAim(Aim& aim) const;
    void DeliverMelee(const Aim& aim, int number);
    void DeliverFire(const Aim& aim);
    void FireRocket(const D3DXVECTOR3& muzzle, const D3DXVECTOR3& aim);
    void PlayHitSound(const std::string& key);
    void ReportDeath();
    void Die();
    void BurstIntoGibs(CPGameObject& owner);
    CPRefPtrT<CPGameObject> ShotOwner() const;

    CPActionHook* m_hook = nullptr;
    std::int32_t m_stateValue = 0;
    std::int32_t m_stateTime = 0;
    std::unordered_map<std::int32_t, std::int32_t> m_stateTable;
    const CPAxisFrame* m_frame = nullptr;
    CPWeakRef<CPGameObject> m_owner;
    D3DXVECTOR3 m_restFacing{0.0f, 1.0f, 0.0f};
    float m_health = 0.0f;
    std::string m_attackKind;
    int m_meleeCount = 1;
    float m_gibHeight = 0.0f;
    CPAnimationRequest m_currentAction;
    std::string m_bloodKind;
    std::string m_meleeName;
    AttackRecord m_records[kRecordCount];
    std::int32_t m_firing = 0;
    bool m_ignoreHits = false;
    bool m_gibs = false;
    std::string m_name;
    std::unordered_map<std::string, std::string> m_sounds;
    bool m_busy = false;
    std::int32_t m_reward = 0;
    std::int32_t m_rocketCount = 0;
    bool m_dead = false;
    bool m_deathReportSuppressed = false;
    bool m_deathReported = false;
};
