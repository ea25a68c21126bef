#pragma once
// The game object of every car in a race: the player's car, the opponents and
// the traffic cars. Its physics data and car model are the game object's own;
// the vehicle adds the driver's inputs, locks, nitro, damage and death, the
// wreck smoke, the defeat messages, the drift bonus and track arrows of the
// main car, the engine temperature, the respawn onto the racing line, the
// blob shadow, the respawn fade and the dents of the player's body.

#include "car/PDeformableBody.h"
#include "core/PGameObject.h"
#include "core/PRefPtr.h"
#include "level/PCameraTarget.h"
#include "platform/d3dx/D3DX9Math.h"

#include <cstdint>
#include <string>

class CPCamera;
class CPLine;
class CPRenderQueue;
class CPSpline;

class CPVehicle : public CPGameObject, public CPCameraTarget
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
    D3DXVECTOR3 GetVelocity() const;
    // Puts the car back onto the racing line when it fell, tipped over or
    // left the terrain, or when forced. True when it moved the car; false,
    // with nothing changed, without a level whose "c_path" has lines.
    bool Respawn(bool force);
    // The tilt of the car's up axis from the vertical, radians; 0 for a car
    // lying exactly on its side; NaN for a rotation that is not a number.
    static float TiltOf(const D3DXQUATERNION& rotation);

    // Pickups and weapons.
    void TouchObject();
    void MountCurrentWeapon();
    void Fire(const D3DXVECTOR3& position, CPGameObject* target);

    // Dents: prepared once for the player's car, then made by collisions.
    void BuildDeformation();
    void Deform(const D3DXVECTOR3& point, const D3DXVECTOR3& direction, float strength);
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
    void SetContact(bool contact) { m_contact = contact; }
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
};
