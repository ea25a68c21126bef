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
#include "platform/d3dx/D3DX9Math.h"

#include <cstdint>
#include <string>

class CPCamera;
class CPLine;
class CPRenderQueue;

class CPVehicle : public CPGameObject
{
public:
    // Flag bits.
    static constexpr std::int32_t kLightSide = 1;
    static constexpr std::int32_t kDarkSide = 2;
    static constexpr std::int32_t kTrafficCar = 4;
    static constexpr std::int32_t kPlayerOwnCar = 8;
    // Damage at which a car is wrecked.
    static constexpr float kWreckDamage = 100.0f;

    CPVehicle();
    ~CPVehicle() override;

    // One tick of the car, in fixed steps.
    void Update(float dt);
    // Queues the car and its shadow when the chase camera sees it; runs the
    // respawn fade of the player's car.
    void Render(CPRenderQueue& queue, CPCamera& camera);
    // Loads the blob shadow; a missing "shadow.rdf" leaves the car without one.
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
    // The car model's velocity; zero without a car model.
    D3DXVECTOR3 GetVelocity() const;
    // Puts the car back onto the racing line when it fell, tipped over or
    // left the terrain, or when forced. True when it moved the car.
    bool Respawn(bool force);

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

private:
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
    float m_heatRate = 0.0f;
    float m_coolRate = 0.0f;
    bool m_locked = false;
    bool m_nitroAI = false;
    bool m_unlockPending = false;
    float m_unlockTimer = 0.0f;
    float m_defeatTimer = 0.0f;
    bool m_defeatMessageSent = false;
    std::string m_carName;
    std::int32_t m_flags = 0;
    float m_damage = 0.0f;
    float m_smokeTimer = 0.0f;
    float m_bonusTimer = 0.0f;
    float m_slamTimer = 0.0f;
    bool m_mainCar = false;
    CPLine* m_firstPathLine = nullptr;
    std::int32_t m_drivingLimitMin = 0;
    std::int32_t m_drivingLimitMax = 0;
    bool m_dead = false;
    bool m_contact = false;
    CPDeformableBody m_body;
};
