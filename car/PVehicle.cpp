/*
 * Runs one car through each tick of a race and draws it with its blob shadow. Update handles wreck
 * and defeat first, because they go on for a dead car, then respawning, the timed pickup effects
 * and engine heat, and hands the stored throttle and steering to the physics world. Motion, lights
 * and sounds belong to the car model behind GetCar, which may be unset and is tested before use.
 * Respawn moves the car at once and starts a fade that Render then advances by frame time. Level,
 * physics world and managers are globals that may be null.
 */
#include "car/PVehicle.h"

#include "Render/PMaterialManager.h"
#include "Render/PParticleManager.h"
#include "Render/PPerspectiveCamera.h"
#include "Render/PRender.h"
#include "Render/PRenderObject.h"
#include "Render/PRenderQueue.h"
#include "Render/PSceneLoader.h"
#include "Sound/PSoundManager.h"
#include "car/PCar.h"
#include "car/PShadowDecal.h"
#include "career/PGameState.h"
#include "core/ConfigSettings.h"
#include "core/GeometryHelpers.h"
#include "core/Globals.h"
#include "core/PCommandDispatcher.h"
#include "core/PDataFile.h"
#include "core/PRayQuery.h"
#include "core/PSpawnDescriptor.h"
#include "core/PWeakRef.h"
#include "core/Random.h"
#include "level/PCamera.h"
#include "level/PLevel.h"
#include "level/PLine.h"
#include "level/PSpline.h"
#include "level/RoadRay.h"
#include "platform/physics/PhysicsKitRigidBody.h"
#include "world/KitConversions.h"
#include "world/PPhysicData.h"
#include "world/PPhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace
{

constexpr float kPi = 3.1415927f;
constexpr float kQuarterTurn = 1.5707964f;
// The track arrows point aside when the road ahead turns more than 30 degrees.
constexpr float kArrowAngle = 0.5235988f;
// Number of path lines ArrowSide steps ahead of the nearest one; fewer when the path ends sooner.
constexpr int kArrowLookAhead = 4;
// Any value above kDefeatWindowEnd would do: it puts the defeat timer past its window, so "defeat"
// is sent once.
constexpr float kDefeatDone = 666.0f;
// Below this |z| the car's up axis counts as level: the car lies on its side.
constexpr float kLevelUpAxis = 0.0001f;
constexpr float kBrakeFlashMinSpeed = 10.0f;
// RenderFade scales by 10 and 2.5, the inverses of these two times; change them together or the
// fade will jump at its end.
constexpr float kFadeOutTime = 0.1f;
constexpr float kFadeInTime = 0.4f;
constexpr const char* kShadowScene = "shadow.rdf";
constexpr const char* kShadowEffect = "shadow.fx";

// Without a dispatcher the command is dropped, so callers need no check of their own.
void Send(const std::string& receiver, const std::string& command, const std::string& parameters)
{
    if (g_CommandDispatcher != nullptr)
        g_CommandDispatcher->SendByName(receiver, command, parameters);
}

D3DXVECTOR3 UnitXTurnedBy(float radians)
{
    return D3DXVECTOR3(std::cos(radians), std::sin(radians), 0.0f);
}

D3DXQUATERNION TurnAboutZ(float radians)
{
    D3DXQUATERNION rotation;
    const D3DXVECTOR3 axis(0.0f, 0.0f, 1.0f);
    return *D3DXQuaternionRotationAxis(&rotation, &axis, radians);
}

std::string DriftBonusText(float driftTime)
{
    const std::string info =
        g_GameState != nullptr ? g_GameState->GetInfoText("drift_time") : std::string();
    // Cuts to whole tenths, never rounding up: 1.27 becomes 12.7, then 12, then 1.2, which is
    // printed as 1.200000.
    const float tenths = std::floor(driftTime * 10.0f) * 0.1f;
    // The 64 spare characters hold the fixed text and the longest number: "%f" writes a float with
    // at most 39 digits before the point and 6 after it.
    std::vector<char> text(info.size() + 64);
    std::snprintf(text.data(), text.size(), "time,%s,%f", info.c_str(),
                  static_cast<double>(tenths));
    return text.data();
}

} // namespace

CPVehicle::CPVehicle() : CPGameObject("PLAYER") {}

// The car model goes first, while the body it rides on still exists.
CPVehicle::~CPVehicle()
{
    // The model is detached before it is deleted, so the vehicle does not point to a deleted model
    // in between.
    const CPWeakRef<CPCar> car(GetCar().Get());
    SetCar(nullptr);
    delete car.Get();
    DeleteShadow();
}

// The shadow's tree is the vehicle's own: its objects, visuals and physics
// data end here.
void CPVehicle::DeleteShadow()
{
    DeleteTree(m_shadow);
}

void CPVehicle::Update(float dt)
{
    UpdateWreck(dt);
    UpdateDefeat(dt);
    // A wrecked car still smokes and counts towards the defeat message through the two calls
    // above, but no longer drives, respawns or picks anything up. Of the methods here, only
    // CreateShadow clears m_dead.
    if (m_dead)
        return;
    // The pickup rate limits compare against this clock, so a NaN, infinite or negative step must
    // not reach it: one NaN would stay in the sum for good.
    if (std::isfinite(dt) && dt > 0.0f)
        m_clock += dt;
    RunDownFireTimer(dt);
    if (m_mainCar)
        UpdateArrowsAndDrift(dt);
    // Runs before the driving step, so a car put back on the line is driven from its new place in
    // the same tick.
    Respawn(false);
    UpdateTimers(dt);
    UpdateGloomView(dt);
    UpdateGloom(dt);
    UpdateBrakeFlash(dt);
    UpdateEngineTemperature(dt);
    if (g_PhysicsWorld != nullptr)
        g_PhysicsWorld->DriveCar(this, m_throttle, m_steering);
    TouchObject();
    UpdateUnlock(dt);
    UpdateSlam(dt);
}

void CPVehicle::UpdateWreck(float dt)
{
    // Damage alone does not wreck a car; it must be locked as well. The state is tested again on
    // each tick, which keeps the smoke coming after m_dead is set.
    if (m_damage < kWreckDamage || !m_locked)
        return;
    if (const CPRefPtrT<CPCar> car = GetCar(); car.IsSet())
        car->SetBrakeLights(true);
    ShowFlares(false);
    // A car hidden by gloom would otherwise stay invisible, since UpdateGloom no longer runs once
    // the car is dead.
    SetVisible(true);
    if ((m_flags & kTrafficCar) == 0)
    {
        m_smokeTimer += dt;
        if (m_smokeTimer >= kSmokeInterval)
        {
            EmitWreckSmoke();
            m_smokeTimer = 0.0f;
        }
    }
    m_dead = true;
}

void CPVehicle::EmitWreckSmoke()
{
    if (g_ParticleManager == nullptr)
        return;
    const float r1 = RandomFraction();
    const float r2 = RandomFraction();
    const float r3 = RandomFraction();
    CPSpawnDescriptor smoke;
    smoke.typeName = "smoke3car";
    smoke.position = GetPosition();
    smoke.velocity = D3DXVECTOR3(1.7f * r3, 1.7f * r2, 3.0f + 0.4f * r1);
    smoke.parameterVector = D3DXVECTOR3(0.0f, 0.0f, -1.0f);
    smoke.thirdParameter = 1000.0f;
    smoke.secondParameter = 1.0f;
    smoke.firstParameter = 2.5f;
    smoke.flag = 1;
    g_ParticleManager->Emit(smoke);
}

void CPVehicle::UpdateDefeat(float dt)
{
    // Unlike the wreck, this needs no lock, only full damage on a car flagged as the player's own.
    if (m_damage < kWreckDamage || (m_flags & kPlayerOwnCar) == 0)
        return;
    if (!m_defeatMessageSent)
    {
        Send("game_interface", "show_message", "proigrish!");
        Send("jeep", "game_over", "");
        m_defeatMessageSent = true;
    }
    m_defeatTimer += dt;
    // The message waits until 3 seconds after the first tick at full damage. Once sent, the timer
    // stands at 666 and only grows, so the window is not entered again.
    if (m_defeatTimer >= kDefeatWindowStart && m_defeatTimer <= kDefeatWindowEnd)
    {
        Send("main", "defeat", "");
        m_defeatTimer = kDefeatDone;
    }
}

void CPVehicle::UpdateArrowsAndDrift(float dt)
{
    // Read before the drift test because both the stored side and the HUD command below use it.
    const std::int32_t side = ArrowSide();
    const CPRefPtrT<CPCar> car = GetCar();
    if (car.IsSet() && car->GetSlideValue() > 0.0f && car->GetSteering() != 0.0f)
    {
        m_driftTime += dt;
    }
    else
    {
        // The bonus is paid when the drift ends, not while it runs. A slide without steering ends
        // it too, and one of 0.5 seconds or less earns nothing.
        if (m_driftTime > kMinDriftTime)
            Send("game_interface", "bonus_points2", DriftBonusText(m_driftTime));
        // Stored only outside a drift, so during one it keeps the side shown before the drift
        // began.
        m_lastArrowSide = side;
        m_driftTime = 0.0f;
    }
    Send("game_interface", "update_arrows", std::to_string(side));
}

// -1 or 1 when the road a few lines ahead turns away from the track direction
// by more than kArrowAngle, else 0.
std::int32_t CPVehicle::ArrowSide()
{
    const CPLevel* level = g_CurrentLevel;
    const CPLine* ahead = level != nullptr ? level->GetNearestPathLine() : nullptr;
    if (ahead == nullptr)
        return 0;
    for (int i = 0; i < kArrowLookAhead; ++i)
    {
        // Ahead means the previous line on a normal level and the next one on a reversed level;
        // ChooseSpot walks the opposite way to search behind.
        const CPLine* step = level->IsReversed() ? ahead->next : ahead->previous;
        if (step == nullptr)
            break;
        ahead = step;
    }
    // Comparing unit vectors instead of the two angles avoids trouble where an angle wraps past a
    // full turn.
    const D3DXVECTOR3 d = UnitXTurnedBy(level->GetTrackDirection());
    const D3DXVECTOR3 w = UnitXTurnedBy(ahead->heading);
    if (std::fabs(SafeAcos(D3DXVec3Dot(&d, &w))) <= kArrowAngle)
        return 0;
    // The sign of the cross product gives the side: with track direction 0 and a line heading of
    // 0.785, the angle exceeds 0.5236 and the product is about 0.71, so the result is 1, a
    // counterclockwise turn.
    return d.x * w.y - w.x * d.y > 0.0f ? 1 : -1;
}

void CPVehicle::UpdateTimers(float dt)
{
    if (m_bonusTimer > 0.0f)
        m_bonusTimer -= dt;
    if (m_respawnCooldown > 0.0f)
        m_respawnCooldown -= dt;
}

void CPVehicle::UpdateGloomView(float dt)
{
    if (!m_gloomView)
        return;
    m_gloomViewTimer += dt;
    if (m_gloomViewTimer < kGloomTime)
        return;
    // After 15 seconds the picture settings go back to no blur and a tint of 255, and the level's
    // traffic is reset.
    m_gloomView = false;
    if (g_Render != nullptr)
    {
        g_Render->SetMotionBlur(0.0f);
        g_Render->SetTint(255);
    }
    if (g_CurrentLevel != nullptr)
        g_CurrentLevel->ResetTraffic();
}

void CPVehicle::UpdateGloom(float dt)
{
    if (!m_gloom)
        return;
    // A car in gloom is shown only while the player's car is in gloom as well; to a player outside
    // it the car is hidden.
    const CPVehicle* player = g_CurrentLevel != nullptr ? g_CurrentLevel->GetPlayerCar() : nullptr;
    if (player != nullptr && player->IsInGloom())
    {
        SetVisible(true);
        const bool playerInOtherView = player == this && g_CurrentLevel->GetCameraMode() != 0;
        // The test for a positive g_PSystems also protects EmitGloomSparks, which divides by it.
        if (!playerInOtherView && g_PSystems > 0)
            EmitGloomSparks();
    }
    else
    {
        SetVisible(false);
    }
    m_gloomTimer += dt;
    if (m_gloomTimer >= kGloomTime)
    {
        m_gloom = false;
        if ((m_flags & kPlayerOwnCar) == 0)
            SetVisible(true);
    }
}

// Blue sparks on the car's box, from the top faces down to its bottom.
void CPVehicle::EmitGloomSparks() const
{
    if (g_ParticleManager == nullptr)
        return;
    // Works out to 2.4 sparks per unit of g_PSystems: 10 gives 24, and from 100 on the bound of
    // 240 holds.
    const int count = std::min(static_cast<int>(60.0f / (25.0f / static_cast<float>(g_PSystems))),
                               kMaxGloomSparks);
    const auto& c = GetOwnBox().GetCorners();
    for (int i = 0; i < count; ++i)
    {
        // Picks a point on each of two opposite edges, then one between them, which spreads the
        // sparks over the face with corners 2, 3, 7 and 6. Three fractions of 0.5 give its centre.
        const D3DXVECTOR3 q1 = c[6] + RandomFraction() * (c[2] - c[6]);
        const D3DXVECTOR3 q2 = c[7] + RandomFraction() * (c[3] - c[7]);
        const D3DXVECTOR3 q = q1 + RandomFraction() * (q2 - q1);
        CPSpawnDescriptor spark;
        spark.typeName = "iskra3blue";
        spark.position = q + 0.5f * RandomFraction() * (c[0] - c[3]);
        spark.thirdParameter = 0.2f;
        spark.secondParameter = 0.5f;
        spark.firstParameter = 0.1f + 0.5f * RandomFraction();
        spark.flag = 1;
        g_ParticleManager->Emit(spark);
    }
}

void CPVehicle::UpdateBrakeFlash(float dt)
{
    if (!m_brakeFlash)
        return;
    const CPRefPtrT<CPCar> car = GetCar();
    // Read before the lights are switched on, because the flares tell whether the driver is
    // braking. If they were dark they are hidden again below, so the flash does not pass for
    // braking.
    const bool flareVisible = IsFlareVisible();
    if (car.IsSet())
        car->SetBrakeLights(true);
    if (!flareVisible)
        ShowFlares(false);
    m_brakeFlashTimer += dt;
    const D3DXVECTOR3 velocity = GetVelocity();
    const float squared = D3DXVec3LengthSq(&velocity);
    // The flash lasts until 4 seconds have passed or the speed drops below 10. Without a car model
    // the velocity is zero, so it ends on its first tick.
    if (m_brakeFlashTimer < kBrakeFlashTime && std::sqrt(squared) >= kBrakeFlashMinSpeed &&
        squared >= 0.000001f)
        return;
    m_brakeFlash = false;
    // Visible flares mean the driver is still braking, so the lights then stay on after the flash.
    if (!IsFlareVisible() && car.IsSet())
        car->SetBrakeLights(false);
}

// Every car's engine warms and cools; only the player's car shows it on the
// HUD. A tick time that is not a finite time of zero or more changes nothing.
void CPVehicle::UpdateEngineTemperature(float dt)
{
    // Written as a positive range test because each comparison with NaN is false, so NaN is turned
    // away too.
    if (!(dt >= 0.0f && dt <= std::numeric_limits<float>::max()))
        return;
    const float old = m_engineTemperature;
    // Any throttle heats at the same rate, reverse included: at 0.1 per second a cold engine is
    // hot after 8 seconds and full after 10. Cooling from full takes 5 seconds.
    if (m_throttle != 0.0f)
        m_engineTemperature = std::min(m_engineTemperature + dt * m_heatRate, 1.0f);
    else
        m_engineTemperature = std::max(m_engineTemperature - dt * m_coolRate, 0.0f);
    if (!m_mainCar)
        return;
    // Sent only on the tick that crosses 0.8, in either direction, so the HUD is not flooded.
    if (old < kHotEngine && m_engineTemperature >= kHotEngine)
        Send("gamemenu", "engine_temp", "1");
    else if (old >= kHotEngine && m_engineTemperature < kHotEngine)
        Send("gamemenu", "engine_temp", "0");
}

void CPVehicle::UpdateUnlock(float dt)
{
    if (!m_unlockPending)
        return;
    // StartUnlock may give the timer a head start: with 1 second elapsed, the lock ends about 3
    // seconds later.
    m_unlockTimer += dt;
    if (m_unlockTimer <= kUnlockDelay)
        return;
    SetLocked(false);
    m_nitroAI = false;
    m_unlockTimer = 0.0f;
    m_unlockPending = false;
    if (const CPRefPtrT<CPCar> car = GetCar(); car.IsSet())
    {
        car->SetBrakeLights(true);
        car->SetBrakeLights(false);
    }
}

// The collision response plays "slam"; it may play again once stopped.
void CPVehicle::UpdateSlam(float dt)
{
    // Cleared at the end of each living car's tick, after driving and pickups, so a contact must
    // be reported anew to be seen next time.
    m_contact = false;
    m_slamTimer += dt;
    if (!m_mainCar || m_slamTimer <= kSlamInterval)
        return;
    if (g_SoundManager != nullptr)
    {
        if (const CPRefPtrT<CNSound> slam = g_SoundManager->GetSound("slam"); slam.IsSet())
        {
            slam->Stop();
            slam->Rewind();
        }
    }
    m_slamTimer = 0.0f;
}

bool CPVehicle::IsFlareVisible() const
{
    // The left flare stands for both, since ShowFlares sets the two together.
    const CPRefPtrT<CPGameObject> flare = GetChild("lflarerear");
    return flare.IsSet() && flare->IsVisible();
}

void CPVehicle::ShowFlares(bool visible) const
{
    for (const char* name : {"lflarerear", "rflarerear"})
    {
        if (const CPRefPtrT<CPGameObject> flare = GetChild(name); flare.IsSet())
            flare->SetVisible(visible);
    }
}

void CPVehicle::Render(CPRenderQueue& queue, CPCamera& camera)
{
    const CPRefPtrT<CPPerspectiveCamera> view = camera.GetMainCamera();
    const CPAABox& box = GetBoundsBox();
    if (view.IsSet() && view->IsBoxVisible(box.minimum, box.maximum))
    {
        queue.AddTree(this);
        const D3DXVECTOR3 toEye = view->GetEye() - GetPosition();
        CPRenderObject* shadow = m_shadow.IsSet() ? m_shadow->GetRenderObject() : nullptr;
        // Compares squared lengths, 10000 for the range of 100, which saves a square root. The
        // shadow is rebuilt only for a car that is both in view and near.
        if (shadow != nullptr && D3DXVec3LengthSq(&toEye) < kShadowRange * kShadowRange)
        {
            CPShadowDecal::BuildShadowDecal(*shadow, *this, GetWorldMatrix(), GetPhysicData());
            queue.AddTree(m_shadow);
        }
    }
    // Outside the visibility test, so a fade runs to its end even when the camera does not see the
    // car.
    if (g_CurrentLevel != nullptr && g_CurrentLevel->GetPlayerCar() == this)
        RenderFade();
}

void CPVehicle::RenderFade()
{
    if (m_fadeOut)
    {
        m_fadeTimer += g_FrameTime;
        // Falls from 1 to 0 in 0.1 seconds: at 0.05 the level is 0.5. On the last frame the
        // formula would go below zero, so the level is set to 0 and the fade-in starts on the next
        // frame.
        float level = (kFadeOutTime - m_fadeTimer) * 10.0f;
        if (m_fadeTimer >= kFadeOutTime)
        {
            m_fadeOut = false;
            m_fadeIn = true;
            level = 0.0f;
            m_fadeTimer = 0.0f;
        }
        if (g_Render != nullptr)
            g_Render->SetFadeLevel(level);
    }
    else if (m_fadeIn)
    {
        m_fadeTimer += g_FrameTime;
        // Rises from 0 to 1 in 0.4 seconds, so 0.2 gives 0.5; the final frame is set to exactly 1.
        float level = m_fadeTimer * 2.5f;
        if (m_fadeTimer >= kFadeInTime)
        {
            m_fadeIn = false;
            level = 1.0f;
        }
        if (g_Render != nullptr)
            g_Render->SetFadeLevel(level);
    }
}

bool CPVehicle::CreateShadow()
{
    // A new shadow also brings a dead car back to life, though UpdateWreck marks it dead again if
    // it is still locked at full damage.
    m_dead = false;
    DeleteShadow();
    CPDataFile file(std::string(CPSceneLoader::kMeshFolder) + "\\" + kShadowScene);
    // The loaded file is only a test that the scene exists; the scene loader then reads it by
    // name.
    if (g_SceneLoader == nullptr || FAILED(file.Load()))
        return false;
    m_shadow = g_SceneLoader->LoadObject(kShadowScene, kShadowMaterialBase);
    if (!m_shadow.IsSet())
        return false;
    CPGameObject& shadow = *m_shadow;
    const CPRefPtrT<CPCar> car = GetCar();
    CPRenderObject* visual = shadow.GetRenderObject();
    // The car model supplies the shadow image, so it must be set before this call; without a model
    // or a shadow name the scene's own material stays.
    if (g_MaterialManager != nullptr && car.IsSet() && !car->GetShadowName().empty() &&
        visual != nullptr)
        visual->SetMaterial(g_MaterialManager->GetMaterial(kShadowMaterialBase, kShadowEffect,
                                                           {car->GetShadowName()}));
    // The shadow is only a picture and takes no part in physics. Its data is detached first and
    // deleted after, so the shadow does not point to deleted data.
    const CPWeakRef<CPPhysicData> data(shadow.GetPhysicData());
    shadow.SetPhysicData(nullptr);
    delete data.Get();
    shadow.SetVisible(true);
    shadow.SetReceiver(nullptr);
    shadow.SetStatic(true);
    // BuildShadowDecal rewrites this visual for one car's footprint, so the node is marked as not
    // shared.
    if (CPRenderNode* node = shadow.GetRenderNode())
        node->SetShared(false);
    return true;
}

void CPVehicle::SetControls(float throttle, float steering)
{
    // A locked car keeps its last throttle and steering, and Update goes on passing them to
    // DriveCar.
    if (m_locked)
        return;
    // In the nitro-AI phase the driver can still steer, but the throttle is held at zero.
    m_throttle = m_nitroAI ? 0.0f : CPCar::BoundedInput(throttle);
    m_steering = CPCar::BoundedInput(steering);
}

void CPVehicle::SetLocked(bool locked)
{
    m_locked = locked;
    const CPRefPtrT<CPCar> car = GetCar();
    if (!car.IsSet())
        return;
    // The model loses its throttle but keeps its steering when the lock starts.
    if (locked)
        car->SetInputs(0.0f, m_steering);
    car->SetHolding(locked);
}

void CPVehicle::SetBrakeLights(bool on)
{
    if (m_locked)
        return;
    // During a brake flash the lights belong to the flash, so the driver's braking is recorded in
    // the flares alone; UpdateBrakeFlash reads it there when the flash ends.
    if (m_brakeFlash)
    {
        ShowFlares(on);
        return;
    }
    if (const CPRefPtrT<CPCar> car = GetCar(); car.IsSet())
        car->SetBrakeLights(on);
}

void CPVehicle::SetEngineVolume(float volume)
{
    const CPRefPtrT<CPCar> car = GetCar();
    if (!car.IsSet() || !car->HasSounds())
        return;
    for (CNSound* sound : {car->GetEngineSound(), car->GetSkidSound(), car->GetNitroSound()})
    {
        if (sound != nullptr)
            sound->SetVolume(volume);
    }
}

void CPVehicle::SetNitro(float amount)
{
    const CPRefPtrT<CPCar> car = GetCar();
    if (!car.IsSet())
        return;
    // A lock or an empty reserve turns any request into zero, and zero also stops the nitro sound.
    float nitro = m_locked ? 0.0f : amount;
    if (car->GetNitroReserve() <= 0.0f)
        nitro = 0.0f;
    car->SetNitroAmount(nitro);
    if (nitro == 0.0f && car->HasSounds() && car->GetNitroSound() != nullptr)
        car->GetNitroSound()->Stop();
}

void CPVehicle::EnableNitroAI(float, float)
{
    m_nitroAI = true;
    if (!m_locked)
        m_throttle = 0.0f;
}

void CPVehicle::ApplyImpulse(const D3DXVECTOR3& position, const D3DXVECTOR3& impulse)
{
    if (const CPRefPtrT<CPCar> car = GetCar(); car.IsSet())
        car->ApplyImpulse(position, impulse);
}

bool CPVehicle::GetCameraTargetState(CPCameraTargetState& state) const
{
    const CPRefPtrT<CPCar> car = GetCar();
    if (!car.IsSet())
        return false;
    state.position = GetPosition();
    state.rotation = GetRotation();
    state.velocity = car->GetVelocity();
    state.modelSpeed = car->GetSpeed();
    state.slide = car->GetSlideValue();
    state.steering = car->GetSteering();
    return true;
}

D3DXVECTOR3 CPVehicle::GetVelocity() const
{
    const CPRefPtrT<CPCar> car = GetCar();
    return car.IsSet() ? car->GetVelocity() : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}

float CPVehicle::TiltOf(const D3DXQUATERNION& rotation)
{
    D3DXMATRIX turn;
    D3DXMatrixRotationQuaternion(&turn, &rotation);
    const D3DXVECTOR3 down(0.0f, 0.0f, -1.0f);
    D3DXVECTOR3 turned;
    D3DXVec3TransformNormal(&turned, &down, &turn);
    D3DXVec3Normalize(&turned, &turned);
    // Turning the down axis and negating its z gives the z of the car's up axis: 1 upright, 0.5 at
    // a tilt of 60 degrees (1.047 radians), -1 upside down.
    const float up = -turned.z;
    if (std::fabs(up) < kLevelUpAxis)
        return 0.0f;
    if (std::isnan(up))
        return up;
    return static_cast<float>(SafeAcos(up));
}

bool CPVehicle::WantsRespawn(bool force) const
{
    // The lock and the cooldown come before everything else, so even a forced respawn is refused
    // while either holds.
    if (m_locked || m_respawnCooldown > 0.0f)
        return false;
    const CPPhysicData* data = GetPhysicData();
    // A car without physics data does not count as off the terrain; only data with no candidate
    // triangles does.
    const bool offTerrain = data != nullptr && data->GetTerrainCandidates().count == 0;
    return offTerrain || force || IsFalling() || std::fabs(TiltOf(GetRotation())) > kMaxTilt;
}

// Dropping steeply and fast with no road close below: a car set down above
// its grid slot drops just as fast for a moment, but lands.
bool CPVehicle::IsFalling() const
{
    const D3DXVECTOR3 v = GetVelocity();
    // The drop must be faster than 5 and outweigh the level motion: (4, 0, -6) gives 24 < 36 and
    // counts, (5, 0, -6) gives 37.5 and does not. The negated form makes a NaN velocity count as
    // not falling.
    if (!((v.x * v.x + v.y * v.y) * 1.5f < v.z * v.z && v.z < -5.0f))
        return false;
    if (g_PhysicsWorld == nullptr)
        return true;
    CPRayQuery below;
    below.origin = GetPosition();
    below.direction = D3DXVECTOR3(0.0f, 0.0f, -1.0f);
    // Must stay larger than kRespawnLift (4 against 2), or a car just set down above the road
    // could be taken for falling.
    below.length = kFallClearance;
    return !CrossRoad(g_PhysicsWorld->GetTerrain(), below);
}

bool CPVehicle::Respawn(bool force)
{
    if (!WantsRespawn(force) || g_CurrentLevel == nullptr)
        return false;
    CPSpline* path = g_CurrentLevel->GetPathSpline().Get();
    if (path == nullptr || path->GetLineCount() == 0)
        return false;
    CPLine* line = nullptr;
    HeadingHere(*path, line);
    if (line == nullptr)
        return false;
    // Set only once a line is found, so a failed attempt is tried again on the next tick.
    m_respawnCooldown = kRespawnCooldown;
    if (g_CurrentLevel->GetCameraTarget() == this)
    {
        m_fadeTimer = 0.0f;
        m_fadeOut = true;
        m_fadeIn = false;
    }
    // Without this the body would carry its fall and spin over to the new spot.
    ClearBodyMotion();
    const D3DXVECTOR3 spot = ChooseSpot(*line) + D3DXVECTOR3(0.0f, 0.0f, kRespawnLift);
    SetPosition(spot.x, spot.y, spot.z);
    // The heading is looked up again because the chosen spot may lie on another line than the old
    // position. The added quarter turn brings the car's own -y axis onto the heading: for heading
    // 0 it points along +x.
    const D3DXQUATERNION rotation = TurnAboutZ(HeadingHere(*path, line) + kQuarterTurn);
    SetRotation(rotation.x, rotation.y, rotation.z, rotation.w);
    UpdateTransforms();
    return true;
}

// Expects a current level, which Respawn has checked. Besides returning the heading it sets the
// line found and may snap the camera, so the second call in Respawn leaves the camera at the final
// heading.
float CPVehicle::HeadingHere(CPSpline& path, CPLine*& line)
{
    line = path.GetFirstLine();
    float radius = kLineSearchRadius;
    float heading = path.FindClosestLine(GetPosition(), radius, 0, line, 0);
    if (g_CurrentLevel->IsReversed())
        heading += kPi;
    if (g_CurrentLevel->GetCameraTarget() == this && g_CurrentLevel->GetCamera() != nullptr)
        g_CurrentLevel->GetCamera()->SnapYaw(heading);
    return heading;
}

void CPVehicle::ClearBodyMotion()
{
    const CPPhysicData* data = GetPhysicData();
    PhysicsKitRigidBody* body = data != nullptr ? data->GetRigidBody() : nullptr;
    if (body == nullptr)
        return;
    const PhysicsKitVector3 zero = ToKit(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    body->SetForce(zero, ToKit(GetPosition()));
    body->SetTorque(zero);
    body->SetAngularMomentum(zero);
    body->SetVelocity(zero);
}

// The line's start, centre or end, the first that no other car takes; when
// all three are taken, the same on the lines behind it, so two cars never
// share a spot. The nearest line's end when every spot searched is taken.
D3DXVECTOR3 CPVehicle::ChooseSpot(const CPLine& line) const
{
    const bool reversed = g_CurrentLevel->IsReversed();
    const CPLine* searched = &line;
    // The nearest line is the first of the 12, so at most 36 spots are tried. The search also
    // stops at the end of an open path or on coming round to the nearest line again.
    for (int i = 0; i < kSpotLines && searched != nullptr; ++i)
    {
        for (const D3DXVECTOR3& spot : {searched->start, searched->centre, searched->end})
        {
            if (!IsSpotTaken(spot))
                return spot;
        }
        searched = reversed ? searched->previous : searched->next;
        if (searched == &line)
            break;
    }
    return line.end;
}

bool CPVehicle::IsSpotTaken(const D3DXVECTOR3& spot) const
{
    for (const CPRefPtrT<CPVehicle>& other : g_CurrentLevel->GetOpponents())
    {
        // The car itself is left out; otherwise its own box could block the spots near it.
        if (other.IsSet() && other.Get() != this && ConflictsWith(*other, spot))
            return true;
    }
    const CPVehicle* player = g_CurrentLevel->GetPlayerCar();
    return player != nullptr && player != this && ConflictsWith(*player, spot);
}

// The other car's box where the car is now (a car moved in this frame has
// not carried its box along yet) comes within the clearance of the spot.
bool CPVehicle::ConflictsWith(const CPVehicle& other, const D3DXVECTOR3& spot) const
{
    CPAABox box = other.GetBoundsBox();
    // Example along one axis: a car at 10 with half extent 2 covers 8 to 12. A spot at 4 is 4
    // away, within the clearance of 5, and is taken; a spot at 2 is 6 away and free.
    box.centre = other.GetPosition();
    box.minimum = box.centre - box.halfExtents;
    box.maximum = box.centre + box.halfExtents;
    return box.IntersectsSphere(spot, kSpotClearance);
}

void CPVehicle::BuildDeformation()
{
    if (CPRenderObject* visual = GetRenderObject())
        m_body.Build(*visual);
}

bool CPVehicle::IsFollowedByCamera() const
{
    return g_CurrentLevel != nullptr && g_CurrentLevel->GetCameraTarget() == this;
}

void CPVehicle::Deform(const D3DXVECTOR3& point, const D3DXVECTOR3& direction, float strength)
{
    m_body.Deform(point, direction, strength);
}
