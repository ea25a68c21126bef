// The car's pickups and hazards: each tick of a running race, the objects of
// the bonus list that touch the car repair it, speed it up, brake it, change
// its abilities, send it into gloom, or push, lift and freeze it.
//
// Departures from the pickup rules as first written, each for a plain fault:
// - The rate limits of the sphere and halo pushes run on the car's own clock
//   (the seconds of its updates), not on the total time: the player car
//   updates several times in a frame, which burnt the sphere's push budget
//   that many times faster.
// - The list is walked over a copy of its objects; each is handled only while
//   it still lives and is still listed, so entries that a command handler or
//   a script consumed, added or changed during the walk are never read stale.
// - The halo push of a car standing exactly on the halo's centre pushes
//   nowhere rather than in a direction that is not a number.

#include "Render/PParticleManager.h"
#include "Render/PRender.h"
#include "Sound/PSoundManager.h"
#include "car/PCar.h"
#include "car/PVehicle.h"
#include "career/PBonusList.h"
#include "career/PGameState.h"
#include "core/GeometryHelpers.h"
#include "core/Globals.h"
#include "core/PAABox.h"
#include "core/PCommandDispatcher.h"
#include "core/PSpawnDescriptor.h"
#include "core/Random.h"
#include "level/PLevel.h"
#include "platform/physics/PhysicsKitRigidBody.h"
#include "weapons/PEffectPool.h"
#include "world/KitConversions.h"
#include "world/PPhysicData.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

// Divides the summed half-extents in Touches, so a larger value demands closer contact. With
// half-extents 2 and 1.3 on an axis, 3.3 lets the centres lie 1 apart, while 1 would accept boxes
// that just meet at 3.3.
constexpr float kDefaultDivisor = 3.3f;
constexpr float kLiftDivisor = 0.8f;
constexpr float kFakeDivisor = 1.0f;
constexpr float kLightDivisor = 2.0f;
constexpr float kHaloDivisor = 1.0f;
constexpr float kSphereHalfExtent = 3.5f;
constexpr float kHaloExtentShare = 3.0f;
constexpr float kRepairAmount = 20.0f;
constexpr float kSpeedUpPhase = 2.0f;
constexpr float kHazardBonusTime = 4.0f;
// A series of sphere pushes ends once this many seconds of m_clock pass without a push;
// kMaxSpherePushes limits the pushes within one series.
constexpr double kSphereSeriesGap = 1.0;
constexpr int kMaxSpherePushes = 10;
constexpr float kMaxSphereForce = 300.0f;
constexpr double kHaloInterval = 0.2;
constexpr float kMaxHaloImpulse = 400.0f;
constexpr float kGloomBlur = 0.3f;
constexpr unsigned char kGloomTint = 150;
constexpr float kSoundMaxDistance = 200.0f;

void Send(const char* receiver, const char* command, const char* parameters)
{
    // Without a dispatcher the command is dropped silently, so the pickup handlers need no check
    // of their own.
    if (g_CommandDispatcher != nullptr)
        g_CommandDispatcher->SendByName(receiver, command, parameters);
}

void PlayEffect(const char* name, const D3DXVECTOR3& at)
{
    if (g_EffectPool != nullptr)
        g_EffectPool->Play(name, at, D3DXVECTOR3(0.0f, 0.0f, 1.0f), -1.0f, nullptr, nullptr);
}

// Plays the pickup's sound once at `at`; false when there is no such sound.
bool PlaySound(const char* name, const D3DXVECTOR3& at)
{
    // A missing manager also leaves the reference unset, so the early return below covers both
    // cases and g_SoundManager can be used freely after it.
    const CPRefPtrT<CNSound> sound =
        g_SoundManager != nullptr ? g_SoundManager->GetSound(name) : nullptr;
    if (!sound.IsSet())
        return false;
    const D3DVECTOR position{at.x, at.y, at.z};
    g_SoundManager->SetSoundPosition(sound.Get(), position, D3DVECTOR{0.0f, 0.0f, 0.0f});
    g_SoundManager->SetSoundDistances(sound.Get(), 0.0f, kSoundMaxDistance);
    // A sound still playing from an earlier pickup is cut and rewound, so it is heard from its
    // start at the new position.
    if (sound->IsPlaying())
    {
        sound->Stop();
        sound->Rewind();
    }
    sound->Play(0, 0);
    return true;
}

// Rebuilds both corners from the centre, because the box stores its corners and half-extents
// separately and they must agree. The vertical half-extent is left as it was.
void SetHorizontalHalfExtents(CPAABox& box, float x, float y)
{
    box.halfExtents.x = x;
    box.halfExtents.y = y;
    box.minimum = box.centre - box.halfExtents;
    box.maximum = box.centre + box.halfExtents;
}

// Compares the distance of the centres with the scaled reach on each axis; all three must pass,
// and equality counts as touching. A divisor of 1 is the plain box overlap, one below 1 reaches
// beyond the boxes: 0.8 turns a summed half-extent of 4 into 5.
bool Touches(const CPAABox& car, const CPAABox& object, float divisor)
{
    const D3DXVECTOR3 gap = car.centre - object.centre;
    const D3DXVECTOR3 reach = (car.halfExtents + object.halfExtents) / divisor;
    return std::fabs(gap.x) <= reach.x && std::fabs(gap.y) <= reach.y &&
           std::fabs(gap.z) <= reach.z;
}

bool HasChild(const CPGameObject& object, const char* name)
{
    return object.FindChild(name).IsSet();
}

// Matches by object identity rather than by name, since several listed objects may share a name.
bool IsListed(const CPBonusList& bonuses, const CPGameObject* object)
{
    const auto& entries = bonuses.Entries();
    return std::any_of(entries.begin(), entries.end(),
                       [object](const CPBonusList::Entry& entry)
                       { return entry.object.RefersTo(object); });
}

} // namespace

void CPVehicle::TouchObject()
{
    // The handlers rely on this check: TryAbilityPlus uses g_GameState and TryGloomPortal uses
    // g_CurrentLevel without testing them again.
    if (g_CurrentLevel == nullptr || !g_CurrentLevel->IsRaceRunning() || g_GameState == nullptr)
        return;
    CPBonusList& bonuses = g_GameState->GetBonusList();
    std::vector<CPWeakRef<CPGameObject>> walk;
    walk.reserve(bonuses.size());
    for (const CPBonusList::Entry& entry : bonuses.Entries())
        walk.push_back(entry.object);
    for (const CPWeakRef<CPGameObject>& listed : walk)
    {
        // This reference is held until the end of the pass, so the object outlives its handler and
        // can still be passed to Erase even if a command removed it elsewhere. The list search
        // comes last in the condition because only touching objects need it.
        const CPRefPtrT<CPGameObject> object = listed.Get();
        if (!object.IsSet() || !IsTouching(*object) || !IsListed(bonuses, object.Get()))
            continue;
        bool consumed = false;
        HandlePickup(*object, consumed);
        if (consumed)
            bonuses.Erase(object.Get());
    }
}

CPAABox CPVehicle::CarTouchBox() const
{
    return m_carName == "uaz" ? GetPartsBox() : GetBoundsBox();
}

bool CPVehicle::IsTouching(const CPGameObject& object) const
{
    // A local copy, so the resizing below affects this test only and not the object.
    CPAABox box = object.GetBoundsBox();
    float divisor = kDefaultDivisor;
    const std::string& name = object.GetName();
    if (name == "empty")
    {
        // The box of the lift child replaces that of its parent. An object named "empty" without
        // that child keeps its own box but still gets the wider reach.
        if (const CPRefPtrT<CPGameObject> lift = object.FindChild("v_bii"); lift.IsSet())
            box = lift->GetBoundsBox();
        divisor = kLiftDivisor;
    }
    // The horizontal size is fixed whatever the object's own box says. Under the default divisor a
    // car with half-width 1 touches within (1 + 3.5) / 3.3, about 1.36, of the centre on that
    // axis.
    if (HasChild(object, "sphera"))
        SetHorizontalHalfExtents(box, kSphereHalfExtent, kSphereHalfExtent);
    if (name == "fake")
        divisor = kFakeDivisor;
    else if (name == "light")
        divisor = kLightDivisor;
    else if (name == "halo")
    {
        // Only the inner third of the halo counts sideways: a half-extent of 6 becomes 2, so a car
        // with half-width 1 touches it within 3 of the centre. The height is not reduced.
        SetHorizontalHalfExtents(box, box.halfExtents.x / kHaloExtentShare,
                                 box.halfExtents.y / kHaloExtentShare);
        divisor = kHaloDivisor;
    }
    return Touches(CarTouchBox(), box, divisor);
}

bool CPVehicle::IsPlayersCar() const
{
    return (m_flags & kPlayerOwnCar) != 0 ||
           (g_CurrentLevel != nullptr && g_CurrentLevel->GetPlayerCar() == this);
}

// Messages are limited to the player's cars, whereas the handlers send their "update_bonus_list"
// commands for whichever car took the pickup.
void CPVehicle::ShowPlayerMessage(const char* message) const
{
    if (IsPlayersCar())
        Send("game_interface", "show_message", message);
}

// The first row of the pickup table that takes the object; `consumed` tells
// whether the object leaves the list.
void CPVehicle::HandlePickup(CPGameObject& object, bool& consumed)
{
    // Traffic counts as both sides, so it is subject to every hazard below, yet it is barred from
    // the pickups and the gloom portal.
    const bool traffic = (m_flags & kTrafficCar) != 0;
    const bool lightOrTraffic = traffic || (m_flags & kLightSide) != 0;
    const bool darkOrTraffic = traffic || (m_flags & kDarkSide) != 0;
    const std::string& name = object.GetName();
    consumed = true;
    // The chain stops at the first handler that accepts the object. A handler that declines must
    // return false before doing anything, or one object would have two effects.
    if (!traffic && (TryRepair(object) || TrySpeedUp(object) || TryBrake(object) ||
                     TryAbilityMinus(object) || TryAbilityPlus(object)))
        return;
    // The hazards from here on stay listed and can act again on later ticks; the portal alone sets
    // this back to true.
    consumed = false;
    // Returns even when the car's side is immune, so an object with this child never falls through
    // to the rows below.
    if (HasChild(object, "sphera"))
    {
        if (darkOrTraffic)
            PushBySphere(object);
        return;
    }
    if (!traffic && TryGloomPortal(object))
    {
        consumed = true;
        return;
    }
    if (HasChild(object, "v_bii"))
    {
        if (lightOrTraffic)
            LiftAndSpin();
        return;
    }
    if (name == "light")
    {
        if (darkOrTraffic)
            Freeze();
        return;
    }
    // One stamp serves every halo the car meets, so two overlapping halos together still give at
    // most one push per 0.2 seconds of m_clock.
    if (name == "halo" && lightOrTraffic && m_clock - m_lastHaloPush >= kHaloInterval)
        PushByHalo(object);
}

bool CPVehicle::TryRepair(CPGameObject& object)
{
    if (object.GetName() != "bonus_remont")
        return false;
    PlayEffect("sparks4_remont", object.GetPosition());
    // The damage drops only when the sound was found, but the pickup is used up either way. The
    // floor keeps damage from going negative: 50 becomes 30, and 15 becomes 0.
    if (PlaySound("chik", object.GetPosition()))
        m_damage = std::max(m_damage - kRepairAmount, 0.0f);
    ShowPlayerMessage("remont!");
    Send("main", "update_bonus_list", "repair");
    return true;
}

bool CPVehicle::TrySpeedUp(CPGameObject& object)
{
    if (!HasChild(object, "glow3"))
        return false;
    PlayEffect("sparks4", object.GetPosition());
    if (PlaySound("bonus_fast", object.GetPosition()))
    {
        EnableNitroAI(0.0f, 0.0f);
        // The current steering is passed back in, so taking the pickup does not straighten the
        // wheels.
        SetControls(0.0f, m_steering);
        StartUnlock(kSpeedUpPhase);
    }
    ShowPlayerMessage("uskorenie!");
    Send("main", "update_bonus_list", "axel");
    return true;
}

bool CPVehicle::TryBrake(CPGameObject& object)
{
    if (!HasChild(object, "glow2"))
        return false;
    PlayEffect("sparks4red", object.GetPosition());
    if (PlaySound("bonus_slow", object.GetPosition()))
    {
        // Read before the brake lights go on, so that the state from before the pickup decides
        // whether the flares are hidden again.
        const bool flareVisible = IsFlareVisible();
        if (const CPRefPtrT<CPCar> car = GetCar(); car.IsSet())
            car->SetBrakeLights(true);
        if (!flareVisible)
            ShowFlares(false);
        ShowPlayerMessage("zamedlenie!");
        SetBrakeFlash(true);
    }
    Send("main", "update_bonus_list", "brake");
    return true;
}

bool CPVehicle::TryAbilityMinus(CPGameObject& object)
{
    if (!HasChild(object, "glow6"))
        return false;
    PlayEffect("sparks4red", object.GetPosition());
    PlaySound("bonus_minus", object.GetPosition());
    // The count never drops below zero and the display is redrawn only on a change, but the pickup
    // is consumed even by a car with no abilities left.
    if (m_abilityCount > 0)
    {
        --m_abilityCount;
        Send("game_interface", "redraw_abilities", "");
    }
    ShowPlayerMessage("sposobnost-1!");
    Send("main", "update_bonus_list", "minus");
    return true;
}

bool CPVehicle::TryAbilityPlus(CPGameObject& object)
{
    if (!HasChild(object, "glow4"))
        return false;
    PlayEffect("sparks4", object.GetPosition());
    PlaySound("bonus_plus", object.GetPosition());
    // The game state's ability count is the ceiling; a car already there still uses up the pickup.
    if (m_abilityCount < g_GameState->GetAbilityCount())
    {
        ++m_abilityCount;
        Send("game_interface", "redraw_abilities", "");
    }
    ShowPlayerMessage("sposobnost+1!");
    Send("main", "update_bonus_list", "plus");
    return true;
}

bool CPVehicle::TryGloomPortal(CPGameObject& object)
{
    if (!HasChild(object, "portal_a"))
        return false;
    PlayEffect("sparks4_gloom", object.GetPosition());
    PlaySound("enter_sumrak", object.GetPosition());
    SetGloom(true);
    ShowPlayerMessage("uron_x2!");
    // The render settings belong to the whole screen, so only the level's player car may change
    // them. Other cars are hidden instead, except one flagged as the player's own, which stays
    // visible.
    if (g_CurrentLevel->GetPlayerCar() == this)
    {
        if (g_Render != nullptr)
        {
            g_Render->SetMotionBlur(kGloomBlur);
            g_Render->SetTint(kGloomTint);
        }
        SetGloomView(true);
        g_CurrentLevel->ClearTrafficReset();
    }
    else if ((m_flags & kPlayerOwnCar) == 0)
    {
        SetVisible(false);
    }
    Send("main", "update_bonus_list", "gloom");
    return true;
}

// Yields zero when there is no physics data or body, which turns the mass-scaled impulses of the
// callers into zero instead of failing.
float CPVehicle::BodyMass() const
{
    const CPPhysicData* data = GetPhysicData();
    const PhysicsKitRigidBody* body = data != nullptr ? data->GetRigidBody() : nullptr;
    return body != nullptr ? body->GetMass() : 0.0f;
}

void CPVehicle::PushBySphere(const CPGameObject& object)
{
    if (m_clock - m_lastSpherePush >= kSphereSeriesGap)
        m_spherePushCount = 0;
    // A refused push does not renew m_lastSpherePush, so a car resting in the sphere gets a fresh
    // series one second after its tenth push.
    if (m_spherePushCount >= kMaxSpherePushes)
        return;
    const CPRefPtrT<CPCar> car = GetCar();
    const float mass = BodyMass();
    const float speed = car.IsSet() ? car->GetSpeed() : 0.0f;
    // Speed 10 and mass 100 give 240; speed 20 would give 480 and is cut to 300. The cap does not
    // stop a value that is not a number, hence the finite check after it.
    float force = std::min(speed * 2.4f * mass * 0.1f, kMaxSphereForce);
    if (!std::isfinite(force))
        force = 0.0f;
    const D3DXVECTOR3& at = GetPosition();
    // The direction is taken at the first push and kept for the series, so the car is driven the
    // same way even if it crosses the centre. It is not normalised: an offset of 2 doubles the
    // sideways impulse.
    if (m_spherePushCount == 0)
    {
        const D3DXVECTOR3& centre = object.GetPosition();
        m_sphereDirection = D3DXVECTOR3(at.x - centre.x, at.y - centre.y, at.z);
    }
    if (car.IsSet())
        car->ApplyImpulse(
            at, D3DXVECTOR3(force * m_sphereDirection.x, force * m_sphereDirection.y, 2.0f * mass));
    SetBonusTimer(kHazardBonusTime);
    ++m_spherePushCount;
    m_lastSpherePush = m_clock;
}

// Has no rate limit, so the lift is applied on every touching tick. The angular momentum is set
// rather than added, so repeated contact does not build up spin. Both scale with mass: at mass
// 1000 they are 1500 and 30000.
void CPVehicle::LiftAndSpin()
{
    const float mass = BodyMass();
    if (const CPRefPtrT<CPCar> car = GetCar(); car.IsSet())
        car->ApplyImpulse(GetPosition(), D3DXVECTOR3(0.0f, 0.0f, 1.5f * mass));
    const CPPhysicData* data = GetPhysicData();
    if (PhysicsKitRigidBody* body = data != nullptr ? data->GetRigidBody() : nullptr)
        body->SetAngularMomentum(ToKit(D3DXVECTOR3(0.0f, 0.0f, 30.0f * mass)));
    SetBonusTimer(kHazardBonusTime);
}

// Runs again on each touching tick because the light stays listed. The first input is zeroed and
// the steering kept.
void CPVehicle::Freeze()
{
    SetLocked(true);
    if (const CPRefPtrT<CPCar> car = GetCar(); car.IsSet())
        car->SetInputs(0.0f, m_steering);
    StartUnlock(0.0f);
}

void CPVehicle::PushByHalo(const CPGameObject& object)
{
    const D3DXVECTOR3& at = GetPosition();
    const D3DXVECTOR3 toHalo = object.GetPosition() - at;
    const float distance = D3DXVec3Length(&toHalo);
    const D3DXVECTOR3 d =
        distance > 0.0f && std::isfinite(distance) ? toHalo / distance : D3DXVECTOR3(0, 0, 0);
    const float angle = static_cast<float>(SafeAcos(-d.y));
    if (g_ParticleManager != nullptr)
    {
        const float turn = angle + 1.5707964f;
        CPSpawnDescriptor wall;
        wall.typeName = "wall";
        // One unit from the car toward the halo, or at the car itself when d is zero.
        wall.position = at + d;
        wall.velocity = D3DXVECTOR3(std::sin(turn), -std::cos(turn), 0.0f);
        wall.thirdParameter = 4.0f;
        wall.secondParameter = 0.4f + 1.8f * RandomFraction();
        wall.firstParameter = 0.5f;
        wall.flag = 1;
        g_ParticleManager->Emit(wall);
    }
    // Points away from the centre of the halo's box and grows by 100 per unit of distance up to
    // the cap: 3 units give 300, while 5 give 500, scaled by 0.8 to 400 with the direction
    // unchanged. Mass plays no part in it.
    D3DXVECTOR3 impulse = (at - object.GetBoundsBox().centre) * 100.0f;
    const float squared = D3DXVec3LengthSq(&impulse);
    if (!std::isfinite(squared))
        impulse = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    else if (squared > kMaxHaloImpulse * kMaxHaloImpulse)
        impulse *= kMaxHaloImpulse / std::sqrt(squared);
    ApplyImpulse(at, impulse);
    SetBonusTimer(kHazardBonusTime);
    m_lastHaloPush = m_clock;
}
