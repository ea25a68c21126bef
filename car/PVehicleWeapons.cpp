// The car's weapon: mounting the weapon of the current slot, aiming it and
// shooting through the effect pool or the particle manager.
//
// Departures from the weapon rules as first written, each for a plain fault:
// - The fire timer runs down by the seconds of the car's updates
//   (RunDownFireTimer) and a shot adds one interval to it instead of setting
//   it, so a weapon fires value 7 shots per second whatever the frame rate or
//   the number of updates per frame; a car that does not fire keeps no
//   backlog of shots, and the backlog of a firing car is bounded.
// - Mounting a weapon whose slot holds ammunition for a shot clears the empty
//   mark; one whose slot does not sets it.
// - A catalogue record with no projectiles, no shots per load or no shots per
//   second (or values that are not finite) fires nothing instead of dividing
//   by zero; projectiles per shot and shots per call are bounded.
// - The rocket leaves along the horizontal aim raised by the elevation angle,
//   not along a vector whose third component is the angle itself.
// - The spread of an aim along the spread's own reference axis (+y or -y),
//   where the rotation axis vanishes, turns by the identity or a half turn.
// - Flame particles report their hits through a real callback and a weak
//   reference to the car, so a car deleted while its flames fly is never
//   called; the flame damage ticks are bounded per call.

#include "Render/PParticleManager.h"
#include "Render/PParticleState.h"
#include "car/PCar.h"
#include "car/PVehicle.h"
#include "career/PGameState.h"
#include "core/GeometryHelpers.h"
#include "core/Globals.h"
#include "core/Heading.h"
#include "core/PCommandDispatcher.h"
#include "core/PRayQuery.h"
#include "core/PSpawnDescriptor.h"
#include "core/Random.h"
#include "level/PLevel.h"
#include "weapons/PEffectPool.h"
#include "world/PPhysicData.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace
{

constexpr float kTwoPi = 6.2831855f;
constexpr float kQuarterTurn = 1.5707964f;
constexpr float kBarrelSpinRate = 10.5f;
constexpr float kRocketSpeedSquared = 289.0f;
constexpr float kGravity = 9.8f;
constexpr float kHeavyGunSpread = 0.1f;
constexpr float kShotgunSpread = 0.4f;
constexpr float kShotgunDip = -0.2f;
constexpr float kFlameSpeed = 14.0f;
// A firing weapon owes at most this many seconds of shots.
constexpr float kMaxFireBacklog = 1.0f;
constexpr int kMaxFlameTicks = 16;
constexpr float kTiny = 1.0e-6f;

struct KindByName
{
    std::string_view name;
    std::int32_t kind;
};

constexpr KindByName kKinds[] = {
    {"lgun", CPVehicle::kLightGun},
    {"mgun", CPVehicle::kLightGun},
    {"mgun2x", CPVehicle::kLightGun},
    {"lgun2x", CPVehicle::kTwinLightGun},
    {"hmgun", CPVehicle::kHeavyGun},
    {"ssrlauncher", CPVehicle::kSeekerLauncher},
    {"rlauncher", CPVehicle::kRocketLauncher},
    {"plasma", CPVehicle::kPlasmaGun},
    {"shotgun", CPVehicle::kShotgun},
    {"autoshotgun", CPVehicle::kShotgun},
    {"gauss", CPVehicle::kGaussGun},
    {"firethrower", CPVehicle::kFlameThrower},
};

std::int32_t KindOf(const std::string& name)
{
    for (const KindByName& entry : kKinds)
    {
        if (entry.name == name)
            return entry.kind;
    }
    return CPVehicle::kNoWeapon;
}

const std::string* WeaponNameOfSlot(std::int32_t slot)
{
    if (g_GameState == nullptr)
        return nullptr;
    const CPCarSetup& setup = g_GameState->GetCommittedCarSetup();
    const std::string* names[] = {&setup.weapon1, &setup.weapon2, &setup.weapon3};
    return slot >= 0 && slot < CPVehicle::kWeaponSlots ? names[slot] : nullptr;
}

void Send(const char* receiver, const char* command)
{
    if (g_CommandDispatcher != nullptr)
        g_CommandDispatcher->SendByName(receiver, command, "");
}

D3DXQUATERNION RotationAbout(const D3DXVECTOR3& axis, float radians)
{
    D3DXQUATERNION rotation;
    return *D3DXQuaternionRotationAxis(&rotation, &axis, radians);
}

D3DXVECTOR3 WorldPositionOf(const CPGameObject& object)
{
    const D3DXMATRIX& world = object.GetWorldMatrix();
    return D3DXVECTOR3(world._41, world._42, world._43);
}

// The unit horizontal part of v, or zero when v has none.
D3DXVECTOR3 HorizontalUnit(const D3DXVECTOR3& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    if (!(length > kTiny) || !std::isfinite(length))
        return D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    return D3DXVECTOR3(v.x / length, v.y / length, 0.0f);
}

D3DXVECTOR3 Unit(const D3DXVECTOR3& v)
{
    const float length = D3DXVec3Length(&v);
    if (!(length > kTiny) || !std::isfinite(length))
        return D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    return v / length;
}

// The rotation that turns +y onto the unit vector d.
D3DXMATRIX TurnYOnto(const D3DXVECTOR3& d)
{
    D3DXMATRIX turn;
    const D3DXVECTOR3 axis(d.z, 0.0f, -d.x);
    if (D3DXVec3LengthSq(&axis) > kTiny * kTiny)
    {
        D3DXVECTOR3 unitAxis;
        D3DXVec3Normalize(&unitAxis, &axis);
        return *D3DXMatrixRotationAxis(&turn, &unitAxis, static_cast<float>(SafeAcos(d.y)));
    }
    if (d.y >= 0.0f)
        return *D3DXMatrixIdentity(&turn);
    return *D3DXMatrixRotationZ(&turn, 2.0f * kQuarterTurn);
}

// A direction within `spread` radians of the aim d.
D3DXVECTOR3 SpreadDirection(const D3DXVECTOR3& aim, float spread)
{
    const D3DXVECTOR3 d = Unit(aim);
    D3DXMATRIX random;
    const float yaw = kTwoPi * RandomFraction();
    D3DXMatrixRotationYawPitchRoll(&random, yaw, 0.0f, spread * RandomFraction());
    D3DXMATRIX both;
    const D3DXMATRIX onto = TurnYOnto(d);
    D3DXMatrixMultiply(&both, &random, &onto);
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXVECTOR3 direction;
    D3DXVec3TransformNormal(&direction, &up, &both);
    return direction;
}

void EjectCasing(const CPGameObject& weapon)
{
    if (g_ParticleManager == nullptr)
        return;
    const float r = RandomFraction();
    const D3DXVECTOR3 out(-1.0f, 0.0f, 2.0f);
    D3DXVECTOR3 velocity;
    D3DXVec3TransformNormal(&velocity, &out, &weapon.GetWorldMatrix());
    CPSpawnDescriptor casing;
    casing.typeName = "gilze";
    casing.position = WorldPositionOf(weapon);
    casing.velocity = velocity * (4.0f + r);
    casing.parameterVector = D3DXVECTOR3(0.0f, 0.0f, -24.8f);
    casing.thirdParameter = 0.2f;
    casing.firstParameter = 1.0f + RandomFraction();
    g_ParticleManager->Emit(casing);
}

} // namespace

void CPVehicle::SetWeaponSlot(std::int32_t slot)
{
    m_weaponSlot = slot >= 0 && slot < kWeaponSlots ? slot : -1;
}

float CPVehicle::GetAmmunition(std::int32_t slot) const
{
    return slot >= 0 && slot < kWeaponSlots ? m_ammunition[static_cast<std::size_t>(slot)] : 0.0f;
}

void CPVehicle::SetAmmunition(std::int32_t slot, float fraction)
{
    if (slot >= 0 && slot < kWeaponSlots)
        m_ammunition[static_cast<std::size_t>(slot)] =
            std::isfinite(fraction) ? std::clamp(fraction, 0.0f, 1.0f) : 0.0f;
}

void CPVehicle::RunDownFireTimer(float dt)
{
    if (!std::isfinite(dt) || dt <= 0.0f)
        return;
    const float floor = m_firing ? -kMaxFireBacklog : -kTiny;
    m_fireTimer = std::max(m_fireTimer - dt, floor);
}

void CPVehicle::MountCurrentWeapon()
{
    if (m_dead)
        return;
    if (m_weaponObject.IsSet())
        m_weaponObject->SetVisible(false);
    m_weaponObject = nullptr;
    const std::string* name = WeaponNameOfSlot(m_weaponSlot);
    if (name != nullptr)
    {
        m_weaponName = *name;
        if (!m_weaponName.empty())
            m_weaponObject = FindChild(m_weaponName).Get();
        if (m_weaponObject.IsSet())
            m_weaponObject->SetVisible(true);
        LoadWeaponRecord();
        FindFlares();
        m_weaponKind = KindOf(m_weaponName);
        if (m_weaponObject.IsSet())
            m_weaponEmpty = !(GetAmmunition(m_weaponSlot) >= ShotCost());
    }
    Fire(m_lastAim, nullptr);
}

void CPVehicle::LoadWeaponRecord()
{
    const PWeaponItem* record =
        g_GameState != nullptr ? g_GameState->Weapons().Find(m_weaponName) : nullptr;
    m_weaponRecord = record != nullptr ? *record : PWeaponItem{};
}

void CPVehicle::FindFlares()
{
    const std::string flare = "flare_" + m_weaponName;
    const std::string names[kFlareCount] = {flare, flare + "_01", flare + "_02", flare + "_03"};
    for (int i = 0; i < kFlareCount; ++i)
    {
        CPHeldRef<CPGameObject>& slot = m_flares[static_cast<std::size_t>(i)];
        slot = FindChild(names[i]).Get();
        if (slot.IsSet())
            slot->SetVisible(false);
    }
    m_barrelIndex = kFlareCount - 1;
}

// The cost of one shot as a fraction of a load; infinite for a record that
// cannot fire.
float CPVehicle::ShotCost() const
{
    const PWeaponItem& record = m_weaponRecord;
    const float perLoad = static_cast<float>(record.value6) * m_ammunitionFactor;
    const float perSecond = record.value7 * m_fireRateFactor;
    if (record.value1 <= 0 || !(perLoad > 0.0f) || !(perSecond > 0.0f) || !std::isfinite(perLoad) ||
        !std::isfinite(perSecond))
        return INFINITY;
    const float projectiles = static_cast<float>(std::min(record.value1, kMaxProjectilesPerShot));
    return projectiles / perLoad;
}

void CPVehicle::Fire(const D3DXVECTOR3& position, CPGameObject* target)
{
    if (m_dead)
        return;
    m_lastAim = position;
    if (!m_weaponObject.IsSet())
        return;
    if (m_weaponKind == kFlameThrower)
        DealFlameDamage();
    if (m_weaponKind == kHeavyGun && m_firing)
        SpinBarrel();
    float elevation = 0.0f;
    const D3DXVECTOR3 aim = Aim(position, target, elevation);
    if (m_weaponEmpty || !m_firing || !(m_fireTimer < 0.0f))
        return;
    AttemptShots(aim, elevation);
    Send("gamemenu", "update_game_interface");
}

void CPVehicle::DealFlameDamage()
{
    const float dt = std::isfinite(g_FrameTime) ? g_FrameTime : 0.0f;
    m_flameTimer -= dt;
    for (int tick = 0; tick < kMaxFlameTicks && m_flameTimer <= 0.0f; ++tick)
    {
        for (const CPHeldRef<CPGameObject>& hit : m_flameHits)
        {
            CPGameObject* object = hit.Get();
            if (object == nullptr)
                continue;
            const D3DXVECTOR3 at = object->GetPosition();
            object->ApplyDamage(at, at - GetPosition(), m_weaponRecord.value4, false, false);
            object->AttachFlame();
        }
        m_flameTimer += kFlameTickTime;
    }
    m_flameTimer = std::max(m_flameTimer, 0.0f);
    m_flameHits.clear();
}

void CPVehicle::SpinBarrel()
{
    const float dt = std::isfinite(g_FrameTime) ? g_FrameTime : 0.0f;
    m_barrelAngle = std::fmod(m_barrelAngle + dt * kBarrelSpinRate, kTwoPi);
    const CPRefPtrT<CPGameObject> barrel = m_weaponObject->GetChild("stvol");
    if (!barrel.IsSet())
        return;
    const D3DXQUATERNION spin = RotationAbout(D3DXVECTOR3(0.0f, 1.0f, 0.0f), m_barrelAngle);
    barrel->SetRotation(spin.x, spin.y, spin.z, spin.w);
}

// Turns the weapon toward the target and returns the aim vector from the
// weapon; `elevation` receives the rocket launcher's elevation angle.
D3DXVECTOR3 CPVehicle::Aim(const D3DXVECTOR3& position, CPGameObject* target, float& elevation)
{
    const CPPhysicData* data = target != nullptr ? target->GetPhysicData() : nullptr;
    const bool validTarget = data != nullptr && data->GetRigidBody() != nullptr;
    D3DXVECTOR3 muzzle;
    D3DXVec3TransformCoord(&muzzle, &m_weaponObject->GetPosition(), &GetWorldMatrix());
    const D3DXVECTOR3 forward = ForwardOf(GetWorldMatrix());
    D3DXVECTOR3 aim = position - muzzle;
    if (validTarget)
        aim.z = target->GetPartsBox().centre.z - muzzle.z;
    const D3DXVECTOR3 a = HorizontalUnit(aim);
    const D3DXVECTOR3 f = HorizontalUnit(forward);
    float yaw = 0.0f;
    if (D3DXVec3LengthSq(&a) > 0.0f && D3DXVec3LengthSq(&f) > 0.0f)
    {
        const float side = a.x * f.y - a.y * f.x;
        yaw = static_cast<float>(SafeAcos(D3DXVec3Dot(&f, &a))) * (side > 0.0f ? -1.0f : 1.0f);
    }
    const float reach = std::sqrt(aim.x * aim.x + aim.y * aim.y);
    const float q =
        std::isfinite(reach) ? std::min(kGravity * reach / kRocketSpeedSquared, 1.0f) : 1.0f;
    elevation = kQuarterTurn - 0.5f * static_cast<float>(SafeAsin(q));
    TurnWeapon(yaw, elevation);
    if (!validTarget)
        aim.z = 0.0f;
    m_weaponObject->UpdateTransforms();
    return aim;
}

void CPVehicle::TurnWeapon(float yaw, float elevation)
{
    D3DXQUATERNION turn = RotationAbout(D3DXVECTOR3(0.0f, 0.0f, 1.0f), yaw);
    if (m_weaponKind == kRocketLauncher)
    {
        const D3DXQUATERNION raise = RotationAbout(D3DXVECTOR3(1.0f, 0.0f, 0.0f), -elevation);
        D3DXQuaternionMultiply(&turn, &raise, &turn);
    }
    m_weaponObject->SetRotation(turn.x, turn.y, turn.z, turn.w);
}

void CPVehicle::AttemptShots(const D3DXVECTOR3& aim, float elevation)
{
    const float cost = ShotCost();
    if (!std::isfinite(cost) || m_weaponSlot < 0)
        return;
    const float interval = 1.0f / (m_weaponRecord.value7 * m_fireRateFactor);
    float& ammunition = m_ammunition[static_cast<std::size_t>(m_weaponSlot)];
    for (int shot = 0; shot < kMaxShotsPerFire && m_fireTimer < 0.0f; ++shot)
    {
        if (ammunition < cost)
        {
            m_weaponEmpty = true;
            return;
        }
        Shoot(ShowNextFlare(), aim, elevation);
        m_fireTimer += interval;
        ammunition -= cost;
        if (ammunition < cost)
        {
            m_weaponEmpty = true;
            return;
        }
    }
}

// Hides the flare shown last, shows the next and returns its world position
// (the weapon's without flares).
D3DXVECTOR3 CPVehicle::ShowNextFlare()
{
    CPHeldRef<CPGameObject>& last = m_flares[static_cast<std::size_t>(m_barrelIndex)];
    if (last.IsSet())
        last->SetVisible(false);
    m_barrelIndex = (m_barrelIndex + 1) % kFlareCount;
    CPHeldRef<CPGameObject>& next = m_flares[static_cast<std::size_t>(m_barrelIndex)];
    if (!next.IsSet())
        return WorldPositionOf(*m_weaponObject);
    next->SetVisible(true);
    return WorldPositionOf(*next);
}

void CPVehicle::Shoot(const D3DXVECTOR3& muzzle, const D3DXVECTOR3& aim, float elevation)
{
    const D3DXVECTOR3 a = Unit(aim);
    CPGameObject* weapon = m_weaponObject.Get();
    switch (m_weaponKind)
    {
    case kLightGun:
    case kTwinLightGun:
        PlayShot("trasser11", muzzle, a, weapon);
        EjectCasing(*weapon);
        break;
    case kHeavyGun:
        PlayShot("trasser12", muzzle, SpreadDirection(a, kHeavyGunSpread), weapon);
        EjectCasing(*weapon);
        break;
    case kSeekerLauncher:
        PlayShot("srocket1", muzzle, a, weapon);
        break;
    case kRocketLauncher:
    {
        const D3DXVECTOR3 h = HorizontalUnit(a);
        const float up = std::cos(elevation);
        PlayShot("rocket1", muzzle, D3DXVECTOR3(h.x * up, h.y * up, std::sin(elevation)), weapon);
        break;
    }
    case kPlasmaGun:
        PlayShot("plazma", D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(0.0f, -1.0f, 0.0f),
                 m_flares[static_cast<std::size_t>(m_barrelIndex)].Get());
        break;
    case kShotgun:
        for (std::int32_t i = 0; i < std::min(m_weaponRecord.value1, kMaxProjectilesPerShot); ++i)
        {
            const D3DXVECTOR3 dipped(a.x, a.y, kShotgunDip);
            PlayShot("trasser13", muzzle, SpreadDirection(dipped, kShotgunSpread), weapon);
            EjectCasing(*weapon);
        }
        break;
    case kGaussGun:
        PlayShot("gauss1", muzzle, a, weapon);
        break;
    case kFlameThrower:
        EmitFlame(muzzle, a);
        break;
    default:
        break;
    }
}

void CPVehicle::PlayShot(const char* effect, const D3DXVECTOR3& at, const D3DXVECTOR3& direction,
                         CPGameObject* owner)
{
    if (g_EffectPool == nullptr)
        return;
    const CPRefPtrT<CPCar> car = GetCar();
    float shooterSpeed = car.IsSet() ? car->GetSpeed() : 0.0f;
    g_EffectPool->Play(effect, at, direction, m_weaponRecord.value4, owner, &shooterSpeed);
}

void CPVehicle::EmitFlame(const D3DXVECTOR3& muzzle, const D3DXVECTOR3& aim)
{
    if (g_ParticleManager == nullptr)
        return;
    const auto jitter = [] { return 0.2f * RandomFraction() - 0.1f; };
    const float yaw = jitter();
    const float pitch = jitter();
    const float roll = jitter();
    D3DXMATRIX turn;
    D3DXMatrixRotationYawPitchRoll(&turn, yaw, pitch, roll);
    D3DXVECTOR3 direction;
    D3DXVec3TransformNormal(&direction, &aim, &turn);
    CPSpawnDescriptor flame;
    flame.typeName = "firethrower";
    flame.position = muzzle;
    flame.velocity = kFlameSpeed * direction;
    flame.firstParameter = 0.8f + 0.3f * RandomFraction();
    flame.hitCallback = &CPVehicle::FlameParticleHit;
    flame.object = this;
    g_ParticleManager->Emit(flame);
}

void CPVehicle::FlameParticleHit(CPGameObject& object, CPParticleState& particle)
{
    auto* car = dynamic_cast<CPVehicle*>(&object);
    if (car == nullptr || g_CurrentLevel == nullptr)
        return;
    CPGameObject::ObjectList nearby;
    const float size = std::isfinite(particle.size) ? std::max(particle.size, 0.0f) : 0.0f;
    g_CurrentLevel->CollectNearbyObjects(particle.position, size, nearby);
    const D3DXVECTOR3 moved = particle.position - particle.previousPosition;
    const float distance = D3DXVec3Length(&moved);
    if (distance > kTiny && std::isfinite(distance))
    {
        CPRayQuery query;
        query.origin = particle.previousPosition;
        query.direction = moved / distance;
        query.length = distance;
        query.excluded = car;
        if (g_CurrentLevel->CrossRay(query) && query.hitObject.IsSet())
        {
            car->AddFlameHit(query.hitObject.Get());
            particle.age = CPParticleState::kEndedAge;
        }
    }
    for (const CPRefPtrT<CPGameObject>& near : nearby)
    {
        if (!near.IsSet() || near.Get() == car)
            continue;
        car->AddFlameHit(near.Get());
        particle.age = CPParticleState::kEndedAge;
    }
}

void CPVehicle::AddFlameHit(CPGameObject* object)
{
    if (object == nullptr || m_flameHits.size() >= kMaxFlameHits)
        return;
    const bool known =
        std::any_of(m_flameHits.begin(), m_flameHits.end(),
                    [object](const CPHeldRef<CPGameObject>& hit) { return hit.Get() == object; });
    if (!known)
        m_flameHits.emplace_back(object);
}
