#pragma once
// The game object of every car in a race: the player's car, the opponents and
// the traffic cars. Its physics data and car model are the game object's own;
// the vehicle adds the driver's inputs, locks, nitro, damage and death, the
// wreck smoke, the defeat messages, the drift bonus and track arrows of the
// main car, the engine temperature, the respawn onto the racing line, the
// blob shadow, the respawn fade and the dents of the player's body.

#include "car/PDeformableBody.h"
#include "career/PShopItem.h"
#include "core/PGameObject.h"
#include "core/PHeldRef.h"
#include "core/PRefPtr.h"
#include "level/PCameraTarget.h"
#include "platform/d3dx/D3DX9Math.h"
#include "world/PCollisionCar.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CPAABox;
class CPCamera;
struct CPParticleState;
class CPLine;
class CPRenderQueue;
class CPSpline;

class CPVehicle : public CPGameObject, public CPCameraTarget, public CPCollisionCar
{
public:
    // Flag bits.
    static constexpr std::int32_t kLightSide = 1;
    static constexpr std::int32_t kDarkSide = 2;
    static constexpr std::int32_t kTrafficCar = 4;
    static constexpr std::int32_t kPlayerOwnCar = 8;
    // Damage at which a car is wrecked.
    static constexpr float kWreckDamage = 100.0f;
    // Engine temperature gained per second at throttle and lost per second
    // without; the engine counts as hot from kHotEngine on.
    static constexpr float kHeatRate = 0.1f;
    static constexpr float kCoolRate = 0.2f;
    static constexpr float kHotEngine = 0.8f;
    // Seconds between two respawns; tilt (radians) beyond which a car is
    // respawned; search radius of the nearest racing line.
    static constexpr float kRespawnCooldown = 1.0f;
    static constexpr float kMaxTilt = 1.2217305f;
    static constexpr float kLineSearchRadius = 20.0f;
    // Another car this near to a spot takes it.
    static constexpr float kSpotClearance = 5.0f;
    static constexpr float kRespawnLift = 2.0f;
    // A car falls only with no road this far below it: a car set down above
    // the road lands on it.
    static constexpr float kFallClearance = 4.0f;
    // Racing lines behind the nearest one searched for a free spot.
    static constexpr int kSpotLines = 12;
    // The window after the player's death in which "defeat" is sent.
    static constexpr float kDefeatWindowStart = 3.0f;
    static constexpr float kDefeatWindowEnd = 20.0f;
    // A drift longer than this earns a bonus.
    static constexpr float kMinDriftTime = 0.5f;
    static constexpr float kSmokeInterval = 0.5f;
    static constexpr float kSlamInterval = 0.5f;
    static constexpr float kUnlockDelay = 4.0f;
    static constexpr float kGloomTime = 15.0f;
    static constexpr float kBrakeFlashTime = 4.0f;
    // Gloom sparks per tick are bounded whatever "psystems" says.
    static constexpr int kMaxGloomSparks = 240;
    static constexpr int kShadowMaterialBase = 120;
    // The shadow is drawn while the camera's eye is nearer than this.
    static constexpr float kShadowRange = 100.0f;

    CPVehicle();
    ~CPVehicle() override;

    // One tick of the car, in fixed steps.
    void Update(float dt);
    // Queues the car and its shadow when the chase camera sees it; runs the
    // respawn fade of the player's car.
    void Render(CPRenderQueue& queue, CPCamera& camera);
    // Loads the blob shadow. False, with no shadow, when "shadow.rdf" is
    // missing or there is no scene loader.
    bool CreateShadow();

    // Inputs.
    void SetControls(float throttle, float steering);
    void SetLocked(bool locked);
    bool IsLocked() const { return m_locked; }
    void SetBrakeLights(bool on);
    void SetEngineVolume(float volume);
    void SetNitro(float amount);
    void EnableNitroAI(float, float);
    bool IsNitroAI() const { return m_nitroAI; }
    float GetThrottle() const { return m_throttle; }
    float GetSteering() const { return m_steering; }

    void ApplyImpulse(const D3DXVECTOR3& position, const D3DXVECTOR3& impulse);
    // The pose and the car model's motion for the chase camera; false
    // without a car model.
    bool GetCameraTargetState(CPCameraTargetState& state) const override;
    // The car model's velocity; zero without a car model.
    D3DXVECTOR3 GetVelocity() const override;
    // True while the current level's camera follows this car.
    bool IsFollowedByCamera() const override;
    // Puts the car back onto the racing line when it fell, tipped over or
    // left the terrain, or when forced. True when it moved the car; false,
    // with nothing changed, without a level whose "c_path" has lines.
    bool Respawn(bool force);
    // The tilt of the car's up axis from the vertical, radians; 0 for a car
    // lying exactly on its side; NaN for a rotation that is not a number.
    static float TiltOf(const D3DXQUATERNION& rotation);

    // Pickups: applies the pickups and hazards of the bonus list that touch
    // the car.
    void TouchObject();

    // Weapons. The kinds, by weapon name.
    enum WeaponKind : std::int32_t
    {
        kLightGun = 0,
        kTwinLightGun = 1,
        kHeavyGun = 2,
        kSeekerLauncher = 3,
        kRocketLauncher = 4,
        kPlasmaGun = 5,
        kShotgun = 6,
        kGaussGun = 7,
        kFlameThrower = 8,
        kNoWeapon = 9,
    };
    static constexpr int kWeaponSlots = 3;
    static constexpr int kFlareCount = 4;
    // Seconds between two flame-thrower damage ticks.
    static constexpr float kFlameTickTime = 0.2f;
    // Objects that flames touched between two damage ticks.
    static constexpr std::size_t kMaxFlameHits = 64;
    // Projectiles of one shot and shots of one call of Fire are bounded
    // whatever the catalogue says.
    static constexpr std::int32_t kMaxProjectilesPerShot = 16;
    static constexpr int kMaxShotsPerFire = 16;

    // Mounts the weapon of the current slot and aims it at the last aim position.
    void MountCurrentWeapon();
    // Aims at `position` (at the centre of `target` when it has a rigid
    // body) and, while firing is on, shoots at the weapon's rate.
    void Fire(const D3DXVECTOR3& position, CPGameObject* target);
    // The flame particles' hit report: collects what the particle touched for
    // the next damage tick and ends the particle when it touched anything.
    static void FlameParticleHit(CPGameObject& car, CPParticleState& particle);

    std::int32_t GetWeaponSlot() const { return m_weaponSlot; }
    // Slots outside 0..2 select no weapon (-1).
    void SetWeaponSlot(std::int32_t slot);
    const std::string& GetWeaponName() const { return m_weaponName; }
    std::int32_t GetWeaponKind() const { return m_weaponKind; }
    CPGameObject* GetWeaponObject() const { return m_weaponObject.Get(); }
    void SetWeaponObject(CPGameObject* object) { m_weaponObject = object; }
    const PWeaponItem& GetWeaponRecord() const { return m_weaponRecord; }
    bool IsWeaponEmpty() const { return m_weaponEmpty; }
    bool IsFiring() const { return m_firing; }
    void SetFiring(bool firing) { m_firing = firing; }
    float GetFireTimer() const { return m_fireTimer; }
    void ResetFlameTimer() { m_flameTimer = 0.0f; }
    // Ammunition of a slot as a fraction of a full load; 0 outside 0..2.
    float GetAmmunition(std::int32_t slot) const;
    void SetAmmunition(std::int32_t slot, float fraction);
    const D3DXVECTOR3& GetLastAimPosition() const { return m_lastAim; }
    std::int32_t GetBarrelIndex() const { return m_barrelIndex; }
    bool IsDroppingMine() const { return m_mineDrop; }
    void SetMineDrop(bool drop) { m_mineDrop = drop; }
    bool IsMineBlocked() const { return m_mineBlocked; }
    void SetMineBlocked(bool blocked) { m_mineBlocked = blocked; }

    // Dents: prepared once for the player's car, then made by collisions.
    void BuildDeformation();
    void Deform(const D3DXVECTOR3& point, const D3DXVECTOR3& direction, float strength) override;
    const CPDeformableBody& GetDeformableBody() const { return m_body; }

    // State.
    const std::string& GetCarName() const { return m_carName; }
    void SetCarName(const std::string& name) { m_carName = name; }
    std::int32_t GetFlags() const { return m_flags; }
    void SetFlags(std::int32_t flags) { m_flags = flags; }
    float GetDamage() const { return m_damage; }
    void SetDamage(float damage) { m_damage = damage; }
    bool IsDead() const { return m_dead; }
    bool HasContact() const { return m_contact; }
    void SetContact(bool contact) override { m_contact = contact; }
    bool IsMainCar() const { return m_mainCar; }
    void SetMainCar(bool mainCar) { m_mainCar = mainCar; }
    CPLine* GetFirstPathLine() const { return m_firstPathLine; }
    void SetFirstPathLine(CPLine* line) { m_firstPathLine = line; }
    std::int32_t GetDrivingLimitMin() const { return m_drivingLimitMin; }
    std::int32_t GetDrivingLimitMax() const { return m_drivingLimitMax; }
    void SetDrivingLimits(std::int32_t minimum, std::int32_t maximum)
    {
        m_drivingLimitMin = minimum;
        m_drivingLimitMax = maximum;
    }
    float GetBonusTimer() const { return m_bonusTimer; }
    void SetBonusTimer(float seconds) { m_bonusTimer = seconds; }
    float GetRespawnCooldown() const { return m_respawnCooldown; }
    float GetEngineTemperature() const { return m_engineTemperature; }
    CPGameObject* GetShadow() const { return m_shadow.Get(); }
    float GetDriftTime() const { return m_driftTime; }
    std::int32_t GetLastArrowSide() const { return m_lastArrowSide; }
    float GetDefeatTimer() const { return m_defeatTimer; }
    bool IsFadingOut() const { return m_fadeOut; }
    bool IsFadingIn() const { return m_fadeIn; }

    // Pickup states, timed by Update.
    // A timed lock or nitro-AI phase that ends kUnlockDelay - `elapsed`
    // seconds from now.
    void StartUnlock(float elapsed)
    {
        m_unlockPending = true;
        m_unlockTimer = elapsed;
    }
    bool IsUnlockPending() const { return m_unlockPending; }
    std::int32_t GetAbilityCount() const { return m_abilityCount; }
    void SetAbilityCount(std::int32_t count) { m_abilityCount = count; }
    bool IsInGloom() const { return m_gloom; }
    void SetGloom(bool gloom)
    {
        m_gloom = gloom;
        m_gloomTimer = 0.0f;
    }
    bool HasGloomView() const { return m_gloomView; }
    void SetGloomView(bool gloomView)
    {
        m_gloomView = gloomView;
        m_gloomViewTimer = 0.0f;
    }
    bool HasBrakeFlash() const { return m_brakeFlash; }
    void SetBrakeFlash(bool brakeFlash)
    {
        m_brakeFlash = brakeFlash;
        m_brakeFlashTimer = 0.0f;
    }

    // Script state: the health that the scripts' damage lowers, whether the
    // car's death was reported to the scripts, and whether the defeat
    // message was shown.
    static constexpr float kFullHealth = 100.0f;
    float GetHealth() const { return m_health; }
    void SetHealth(float health) { m_health = health; }
    bool IsDeathReported() const { return m_deathReported; }
    void SetDeathReported(bool reported) { m_deathReported = reported; }
    bool IsDefeatMessageSent() const { return m_defeatMessageSent; }

private:
    void UpdateWreck(float dt);
    void EmitWreckSmoke();
    void UpdateDefeat(float dt);
    void UpdateArrowsAndDrift(float dt);
    static std::int32_t ArrowSide();
    void UpdateTimers(float dt);
    void UpdateGloomView(float dt);
    void UpdateGloom(float dt);
    void EmitGloomSparks() const;
    void UpdateBrakeFlash(float dt);
    void UpdateEngineTemperature(float dt);
    void UpdateUnlock(float dt);
    void UpdateSlam(float dt);
    void RunDownFireTimer(float dt);
    // Pickups.
    CPAABox CarTouchBox() const;
    bool IsTouching(const CPGameObject& object) const;
    bool IsPlayersCar() const;
    void ShowPlayerMessage(const char* message) const;
    void HandlePickup(CPGameObject& object, bool& consumed);
    bool TryRepair(CPGameObject& object);
    bool TrySpeedUp(CPGameObject& object);
    bool TryBrake(CPGameObject& object);
    bool TryAbilityMinus(CPGameObject& object);
    bool TryAbilityPlus(CPGameObject& object);
    bool TryGloomPortal(CPGameObject& object);
    void PushBySphere(const CPGameObject& object);
    void LiftAndSpin();
    void Freeze();
    void PushByHalo(const CPGameObject& object);
    float BodyMass() const;
    // Weapons.
    void LoadWeaponRecord();
    void FindFlares();
    void DealFlameDamage();
    void SpinBarrel();
    D3DXVECTOR3 Aim(const D3DXVECTOR3& position, CPGameObject* target, float& elevation);
    void TurnWeapon(float yaw, float elevation);
    void AttemptShots(const D3DXVECTOR3& aim, float elevation);
    bool CanShoot() const;
    float ShotCost() const;
    D3DXVECTOR3 ShowNextFlare();
    void Shoot(const D3DXVECTOR3& muzzle, const D3DXVECTOR3& aim, float elevation);
    void PlayShot(const char* effect, const D3DXVECTOR3& at, const D3DXVECTOR3& direction,
                  CPGameObject* owner);
    void EmitFlame(const D3DXVECTOR3& muzzle, const D3DXVECTOR3& aim);
    void AddFlameHit(CPGameObject* object);
    bool IsFlareVisible() const;
    void ShowFlares(bool visible) const;
    bool WantsRespawn(bool force) const;
    bool IsFalling() const;
    bool IsSpotTaken(const D3DXVECTOR3& spot) const;
    bool ConflictsWith(const CPVehicle& other, const D3DXVECTOR3& spot) const;
    D3DXVECTOR3 ChooseSpot(const CPLine& line) const;
    // The heading of the racing line nearest to the car, turned for a
    // reversed level; the camera follows on the camera target's car.
    float HeadingHere(CPSpline& path, CPLine*& line);
    void ClearBodyMotion();
    void RenderFade();
    void DeleteShadow();

    CPRefPtrT<CPGameObject> m_shadow;
    float m_respawnCooldown = 0.0f;
    bool m_fadeIn = false;
    bool m_fadeOut = false;
    float m_fadeTimer = 0.0f;
    float m_steering = 0.0f;
    float m_throttle = 0.0f;
    float m_engineTemperature = 0.0f;
    std::int32_t m_lastArrowSide = 0;
    float m_driftTime = 0.0f;
    float m_heatRate = kHeatRate;
    float m_coolRate = kCoolRate;
    bool m_locked = false;
    bool m_nitroAI = false;
    bool m_unlockPending = false;
    float m_unlockTimer = 0.0f;
    std::int32_t m_abilityCount = 0;
    float m_defeatTimer = 0.0f;
    bool m_defeatMessageSent = false;
    std::string m_carName;
    bool m_gloomView = false;
    float m_gloomViewTimer = 0.0f;
    std::int32_t m_flags = 0;
    float m_damage = 0.0f;
    float m_smokeTimer = 0.0f;
    bool m_gloom = false;
    float m_gloomTimer = 0.0f;
    bool m_brakeFlash = false;
    float m_brakeFlashTimer = 0.0f;
    float m_bonusTimer = 0.0f;
    float m_slamTimer = 0.0f;
    bool m_mainCar = false;
    CPLine* m_firstPathLine = nullptr;
    std::int32_t m_drivingLimitMin = 0;
    std::int32_t m_drivingLimitMax = 0;
    bool m_dead = false;
    bool m_contact = false;
    CPDeformableBody m_body;
    float m_health = kFullHealth;
    bool m_deathReported = false;

    // Weapons.
    float m_flameTimer = 0.0f;
    float m_barrelAngle = 0.0f;
    std::int32_t m_weaponSlot = 0;
    std::string m_weaponName;
    bool m_weaponEmpty = false;
    // Held and checked: the weapon and its flares are parts of the car's own
    // tree, which may end before the car.
    CPHeldRef<CPGameObject> m_weaponObject;
    std::array<CPHeldRef<CPGameObject>, kFlareCount> m_flares;
    std::int32_t m_barrelIndex = kFlareCount - 1;
    D3DXVECTOR3 m_lastAim{0.0f, 0.0f, 0.0f};
    std::array<float, kWeaponSlots> m_ammunition{1.0f, 1.0f, 1.0f};
    PWeaponItem m_weaponRecord;
    bool m_firing = false;
    std::int32_t m_weaponKind = kLightGun;
    float m_fireTimer = 0.0f;
    float m_ammunitionFactor = 1.0f;
    float m_fireRateFactor = 1.0f;
    std::vector<CPHeldRef<CPGameObject>> m_flameHits;
    bool m_mineDrop = false;
    bool m_mineBlocked = false;

    // Pickup rate limits run on the car's own clock, the seconds of its
    // updates, whatever the number of updates per frame.
    double m_clock = 0.0;
    std::int32_t m_spherePushCount = 0;
    double m_lastSpherePush = -1.0e9;
    D3DXVECTOR3 m_sphereDirection{0.0f, 0.0f, 0.0f};
    double m_lastHaloPush = -1.0e9;
};
