/*
 * Runs an enemy's attacks, hits and death. SetAction starts an animation on the owner,
 * OnAnimationEnd picks what follows by the name of the one that ended, and Update delivers the
 * blow or shot that belongs to the current action. The action names kept in m_currentAction tie
 * the three together, so a name changed in one place must change in the others. OnHit lowers the
 * health and leads to Die, which pays the reward and reports the death. Update needs an owner and
 * a player car in the current level and does nothing without them.
 */
#include "weapons/PWeaponComponent.h"

// Departures from the plain reading of the enemy's rules, each mending a
// fault:
// - The turn from the rest facing to the facing is atan2 of the cross and dot
//   products, so a facing at a right angle to the rest facing turns by a
//   right angle (not by nothing) and a rest facing of any length works.
// - The melee ray starts 1.5 above the enemy's own position, not at the
//   absolute height 1.5, so enemies above or below height 0 can still land
//   blows; the blow's damage direction is the direction toward the car.
// - The melee draw takes the melee count bounded to 1..2 (no division by
//   zero); the spread keeps a defined turn for aims straight up or down.
// - The enemy's own shots are started with the enemy as owner, so its
//   projectiles do not hit the enemy that fired them.
// - Hits with a non-finite amount change nothing; a negative amount heals
//   nothing.

#include "Sound/NSound.h"
#include "Sound/PSoundManager.h"
#include "car/PVehicle.h"
#include "career/PGameState.h"
#include "core/DecimalText.h"
#include "core/Globals.h"
#include "core/PAxisFrame.h"
#include "core/PCommandDispatcher.h"
#include "core/PRayQuery.h"
#include "core/Random.h"
#include "core/UnitVector.h"
#include "level/PLevel.h"
#include "weapons/PActionHook.h"
#include "weapons/PEffectPool.h"
#include "weapons/ShotTargets.h"
#include "world/PPhysicData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
constexpr float kTwoPi = 6.2831855f;
constexpr float kMeleeRayHeight = 1.5f;
constexpr float kAimHeight = 0.3f;

bool IsFiniteVector(const D3DXVECTOR3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Turns counter-clockwise seen from +z and keeps the height: (1, 0, 5) by a quarter turn gives (0,
// 1, 5).
D3DXVECTOR3 TurnAboutZ(const D3DXVECTOR3& v, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return D3DXVECTOR3(v.x * c - v.y * s, v.x * s + v.y * c, v.z);
}

// A direction inside the cone of half-angle `spread` around the unit aim.
D3DXVECTOR3 SpreadDirection(const D3DXVECTOR3& aim, float spread)
{
    // alpha is how far the result leans away from the aim and beta the side it leans to; the y of
    // the cone vector runs along the aim.
    const float alpha = RandomFraction() * spread;
    const float beta = RandomFraction() * kTwoPi;
    const D3DXVECTOR3 cone(-std::sin(alpha) * std::cos(beta), std::cos(alpha),
                           std::sin(alpha) * std::sin(beta));
    // The cross product with z shrinks to nothing for an aim along z, so from 0.9 on (within about
    // 26 degrees of the z axis) x is the reference instead.
    const D3DXVECTOR3 reference =
        std::fabs(aim.z) < 0.9f ? D3DXVECTOR3(0.0f, 0.0f, 1.0f) : D3DXVECTOR3(1.0f, 0.0f, 0.0f);
    D3DXVECTOR3 side;
    D3DXVec3Cross(&side, &aim, &reference);
    side = UnitOrZero(side);
    D3DXVECTOR3 third;
    D3DXVec3Cross(&third, &side, &aim);
    return side * cone.x + aim * cone.y + third * cone.z;
}

void PlayEffect(const char* name, const D3DXVECTOR3& position, const D3DXVECTOR3& direction,
                CPRefPtrT<CPGameObject> owner = {})
{
    if (g_EffectPool != nullptr)
        g_EffectPool->Play(name, position, direction, -1.0f, owner, nullptr);
}

} // namespace

// Worked out anew by each Update and passed down; its fields hold good only after ComputeAim
// returned true. The car is a borrowed pointer.
struct CPWeaponComponent::Aim
{
    float turn = 0.0f;  // from the rest facing to the facing, about z
    D3DXVECTOR3 origin; // the enemy's position
    D3DXVECTOR3 target; // the player car's position
    D3DXVECTOR3 toward; // unit, from the enemy to the car
    CPVehicle* car = nullptr;
};

CPWeaponComponent::CPWeaponComponent() = default;

CPWeaponComponent::~CPWeaponComponent() = default;

void CPWeaponComponent::SetHealth(float health)
{
    m_health = std::isfinite(health) ? health : 0.0f;
}

void CPWeaponComponent::SetMeleeCount(int count)
{
    m_meleeCount = std::clamp(count, 1, kMaxMeleeCount);
}

void CPWeaponComponent::SetGibHeight(float height)
{
    m_gibHeight = std::isfinite(height) ? height : 0.0f;
}

// Records are numbered from 1. One bad field refuses the whole record and keeps the old one, so
// the attack code can use these numbers without testing them again.
bool CPWeaponComponent::SetAttackRecord(int number, const AttackRecord& record)
{
    if (number < 1 || number > kRecordCount || !IsFiniteVector(record.offset) ||
        !IsFiniteVector(record.pushDirection) || !std::isfinite(record.pushStrength) ||
        !std::isfinite(record.damage))
        return false;
    m_records[number - 1] = record;
    return true;
}

const CPWeaponComponent::AttackRecord& CPWeaponComponent::GetAttackRecord(int number) const
{
    return m_records[std::clamp(number, 1, kRecordCount) - 1];
}

void CPWeaponComponent::SetSound(const std::string& key, const std::string& soundName)
{
    m_sounds[key] = soundName;
}

std::int32_t CPWeaponComponent::StateFor(std::int32_t key)
{
    return m_stateTable[key];
}

void CPWeaponComponent::EnterState(std::int32_t key)
{
    m_stateTime = 0;
    m_stateValue = StateFor(key);
}

// Asking for the running action again without restart does nothing, so a caller may repeat the
// request without the animation jumping back. The name must not be a reference to
// m_currentAction.name, because the request is emptied before the name is copied into it.
void CPWeaponComponent::SetAction(const std::string& name, bool once, bool restart,
                                  std::int32_t reportFrame)
{
    if (name == m_currentAction.name && !restart)
        return;
    m_currentAction = CPAnimationRequest();
    m_currentAction.name = name;
    m_currentAction.playCount = once ? 1 : 0;
    m_currentAction.reportFrame = once ? reportFrame : -1;
    if (CPGameObject* owner = m_owner.Get())
        owner->StartAnimation(m_currentAction, false);
}

void CPWeaponComponent::OnAnimationEnd()
{
    // The name is copied because the calls below replace m_currentAction. Firing runs from fire_in
    // to fire, which repeats while m_firing is 1; once that has changed, fire ends without a
    // follower being started here, and fire_out closes the sequence.
    const std::string ended = m_currentAction.name;
    if (ended == "melee1" || ended == "melee2")
        RestartMelee();
    else if (ended == "fire")
    {
        if (m_firing == 1)
            RestartFire();
    }
    else if (ended == "fire_in")
    {
        SetAction("fire", true, true, GetAttackRecord(kFireRecord).reportFrame);
        m_firing = 1;
    }
    else if (ended == "fire_out")
    {
        EnterState(kStateAfterFire);
        m_firing = 0;
    }
    else if (ended == "death1" || ended == "death2")
    {
        if (CPGameObject* owner = m_owner.Get())
            owner->SetPickable(false);
    }
    m_busy = false;
}

void CPWeaponComponent::RestartMelee()
{
    // For a count of 2 the remainder is 0 or 1, so a draw of 7 gives number 2: the action "melee2"
    // and attack record 2.
    const int number = EngineRand() % m_meleeCount + 1;
    m_meleeName = "melee" + std::to_string(number);
    SetAction(m_meleeName, true, true, GetAttackRecord(number).reportFrame);
    if (m_hook != nullptr)
        m_hook->OnActionRestarted(*this);
}

void CPWeaponComponent::RestartFire()
{
    SetAction("fire", true, true, GetAttackRecord(kFireRecord).reportFrame);
    if (m_hook != nullptr)
        m_hook->OnActionRestarted(*this);
}

bool CPWeaponComponent::ComputeAim(Aim& aim) const
{
    CPGameObject* owner = m_owner.Get();
    aim.car = g_CurrentLevel != nullptr ? g_CurrentLevel->GetPlayerCar() : nullptr;
    if (owner == nullptr || aim.car == nullptr)
        return false;
    const D3DXMATRIX& world = owner->GetWorldMatrix();
    D3DXVECTOR3 facing = m_frame != nullptr ? m_frame->GetYAxis()
                                            : D3DXVECTOR3(world(1, 0), world(1, 1), world(1, 2));
    aim.origin = m_frame != nullptr ? m_frame->GetOrigin() : owner->GetPosition();
    facing.z = 0.0f;
    const D3DXVECTOR3& rest = m_restFacing;
    // Both facings count only by their x and y. Rest (0, 1) and facing (1, 0) give cross -1 and
    // dot 0, so a turn of -90 degrees, and TurnAboutZ with that angle takes (0, 1) to (1, 0). A
    // facing straight up gives 0 for both and no turn.
    const float cross = rest.x * facing.y - rest.y * facing.x;
    const float dot = rest.x * facing.x + rest.y * facing.y;
    aim.turn = std::isfinite(cross) && std::isfinite(dot) ? std::atan2(cross, dot) : 0.0f;
    aim.target = aim.car->GetPosition();
    aim.toward = UnitOrZero(aim.target - aim.origin);
    return IsFiniteVector(aim.origin) && IsFiniteVector(aim.target);
}

// Each call during an attack action makes one attempt; no frame is checked here, so calling it
// more often means more blows or shots.
void CPWeaponComponent::Update()
{
    Aim aim;
    if (!ComputeAim(aim))
        return;
    const std::string& action = m_currentAction.name;
    if (action == "melee1")
        DeliverMelee(aim, 1);
    else if (action == "melee2")
        DeliverMelee(aim, 2);
    else if (action == "fire")
        DeliverFire(aim);
}

void CPWeaponComponent::DeliverMelee(const Aim& aim, int number)
{
    const AttackRecord& record = GetAttackRecord(number);
    const D3DXVECTOR3 blow = aim.origin + TurnAboutZ(record.offset, aim.turn);
    // The exploding enemy dies by its own blow. This way does not pass through Die, so it gives no
    // money or score.
    if (number == 1 && m_attackKind == "explosion")
    {
        PlayEffect("rocket_exp2", blow, aim.toward);
        EnterState(kStateDead);
        ReportDeath();
        return;
    }
    CPRayQuery query;
    // The ray runs level toward the car and is as long as the offset: an offset of (0, 3, 4)
    // reaches 5 units. The enemy is excluded so that its own body does not stop the ray.
    query.origin = D3DXVECTOR3(aim.origin.x, aim.origin.y, aim.origin.z + kMeleeRayHeight);
    query.direction = UnitOrZero(D3DXVECTOR3(aim.toward.x, aim.toward.y, 0.0f));
    query.length = D3DXVec3Length(&record.offset);
    query.excluded = m_owner.Get();
    g_CurrentLevel->CrossRay(query);
    CPVehicle* car = aim.car;
    // The hit must answer as the car or have it as script owner; when the ray reports another
    // object, the blow does nothing.
    if (AnsweringObject(query.hitObject.Get()) != car && query.hitScriptOwner.Get() != car)
        return;
    PlayHitSound(number == 1 ? "hit1" : "hit2");
    const D3DXVECTOR3 push = TurnAboutZ(record.pushDirection, aim.turn);
    PushObject(*car, blow, push * record.pushStrength);
    car->ApplyDamage(blow, aim.toward, record.damage, false, false);
}

void CPWeaponComponent::PlayHitSound(const std::string& key)
{
    if (g_SoundManager == nullptr)
        return;
    CPRefPtrT<CNSound> sound = g_SoundManager->GetSound(m_sounds[key]);
    if (!sound.IsSet())
        return;
    if (sound->IsPlaying())
    {
        sound->Stop();
        sound->Rewind();
    }
    sound->Play(0, 0);
}

CPRefPtrT<CPGameObject> CPWeaponComponent::ShotOwner() const
{
    return m_owner.Get();
}

void CPWeaponComponent::DeliverFire(const Aim& aim)
{
    const D3DXVECTOR3 muzzle =
        aim.origin + TurnAboutZ(GetAttackRecord(kFireRecord).offset, aim.turn);
    // The direction is taken from the muzzle, not from the enemy's position, so the line of fire
    // still passes 0.3 above the car's position when the offset puts the muzzle to one side.
    const D3DXVECTOR3 shotAim =
        UnitOrZero(aim.target + D3DXVECTOR3(0.0f, 0.0f, kAimHeight) - muzzle);
    const CPRefPtrT<CPGameObject> owner = ShotOwner();
    // The spread is in radians: 0.1 is about 6 degrees and 0.4 about 23. Each shotgun pellet draws
    // its own direction, and an attack kind not listed here fires nothing.
    if (m_attackKind == "hmgun")
        PlayEffect("trasser22", muzzle, SpreadDirection(shotAim, 0.1f), owner);
    else if (m_attackKind == "rocket")
        FireRocket(muzzle, shotAim);
    else if (m_attackKind == "plasma")
        PlayEffect("plazma_shot2", muzzle, shotAim, owner);
    else if (m_attackKind == "mgun" || m_attackKind == "lgun")
        PlayEffect("trasser21", muzzle, shotAim, owner);
    else if (m_attackKind == "shotgun")
        for (int k = 0; k < kShotgunPellets; ++k)
            PlayEffect("trasser23", muzzle, SpreadDirection(shotAim, 0.4f), owner);
}

void CPWeaponComponent::FireRocket(const D3DXVECTOR3& muzzle, const D3DXVECTOR3& aim)
{
    const char* name = "plazma_shot2";
    // Two plasma shots come before each draw: calls 1 and 2 fire plasma, call 3 fires the rocket
    // on an even draw, and the count starts over whichever it was.
    if (++m_rocketCount >= 3)
    {
        if (EngineRand() % 2 == 0)
            name = "srocket2";
        m_rocketCount = 0;
    }
    PlayEffect(name, muzzle, aim, ShotOwner());
}

void CPWeaponComponent::ReportDeath()
{
    // A suppressed report does not set m_deathReported, so a later call can still send it once the
    // suppression is lifted.
    if (m_deathReported || m_deathReportSuppressed)
        return;
    const CPGameObject* owner = m_owner.Get();
    const D3DXVECTOR3 position = owner != nullptr ? owner->GetPosition() : D3DXVECTOR3();
    char place[128];
    std::snprintf(place, sizeof place, "%.2f,%.2f,%.2f", static_cast<double>(position.x),
                  static_cast<double>(position.y), static_cast<double>(position.z));
    if (g_CommandDispatcher != nullptr)
        g_CommandDispatcher->SendByCategory("level", "enemy_death", m_name + "," + place);
    m_deathReported = true;
}

void CPWeaponComponent::OnHit(const D3DXVECTOR3& point, const D3DXVECTOR3& direction, float amount,
                              bool noEffect, bool oilOnly)
{
    if (m_ignoreHits || !std::isfinite(amount))
        return;
    CPGameObject* owner = m_owner.Get();
    // This comes before the oil test, so even an oil-only hit that is then ignored ends the
    // holding.
    if (CPPhysicData* data = owner != nullptr ? owner->GetPhysicData() : nullptr)
        data->SetHolding(false);
    if (oilOnly && m_bloodKind != "oil1")
        return;
    m_health -= std::max(amount, 0.0f);
    if (!noEffect && IsFiniteVector(point) && IsFiniteVector(direction))
        PlayEffect(oilOnly ? "oil1" : m_bloodKind.c_str(), point, -direction * amount);
    if (m_health <= 0.0f)
        Die();
}

void CPWeaponComponent::Die()
{
    // A dead enemy can be hit again, which leads back here. m_dead keeps the reward and the gibs
    // to the first time, while the dead state is entered anew and its time starts again at 0.
    if (!m_dead)
    {
        if (g_GameState != nullptr)
        {
            g_GameState->AddMoney(static_cast<float>(m_reward));
            if (g_CommandDispatcher != nullptr)
                g_CommandDispatcher->SendByName("gamemenu", "change_money",
                                                TwoDecimals(g_GameState->GetMoney()));
            g_GameState->AddScore(1);
        }
        if (CPGameObject* owner = m_owner.Get();
            owner != nullptr && m_gibs && m_bloodKind == "blood1")
            BurstIntoGibs(*owner);
        ReportDeath();
    }
    m_dead = true;
    EnterState(kStateDead);
}

void CPWeaponComponent::BurstIntoGibs(CPGameObject& owner)
{
    owner.SetVisible(false);
    // This gives 5 to 9 gibs: a draw of 13 makes 13 % 5 + 5 = 8.
    const int count = EngineRand() % 5 + 5;
    const D3DXVECTOR3 start = owner.GetPosition() + D3DXVECTOR3(0.0f, 0.0f, m_gibHeight);
    D3DXVECTOR3 direction(0.0f, 0.0f, 1.0f);
    for (int k = 0; k < count; ++k)
    {
        const float roll = RandomFraction() * kTwoPi;
        const float pitch = RandomFraction() * kTwoPi;
        const float yaw = RandomFraction() * kTwoPi;
        D3DXMATRIX turn;
        D3DXMatrixRotationYawPitchRoll(&turn, yaw, pitch, roll);
        // Each gib turns the direction of the one before it, and a rotation keeps the length at 1.
        D3DXVec3TransformNormal(&direction, &direction, &turn);
        PlayEffect(EngineRand() % 2 == 1 ? "gib1" : "gib2", start, direction);
    }
}
