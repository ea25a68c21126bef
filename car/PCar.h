#pragma once
// The physical model of a car, owned by its game object through its car slot:
// the owner's rigid body riding on up to eight wheels, each a downward line
// sensor of the physics kit, with the parameters of the car's XML
// description, the driver's inputs, the brake and back lights and the
// engine, skid and nitro sounds.
//
// Build places the sensors, gives the body the kit's continuous collision
// and registers the car as a controller of the owner's rigid body; the car's destruction takes the
// controller and the sensors off that body again, so the kit never calls into an ended car. Each
// kit step the controller turns the wheels' sensor hits into forces (spring, damper, sideways
// friction, drive or holding force), adds a drag along the car and the nitro push, hands the total
// to the kit, and poses the wheel objects, raises dust and plays the skid and nitro sounds. Once
// per frame while the level runs it burns the nitro reserve, dims the
// "glass" sprites and bends the engine sound's pitch to the speed.

#include "Sound/NSound.h"
#include "car/PCarBase.h"
#include "car/PCarDescription.h"
#include "car/PCarWheel.h"
#include "core/PHeldRef.h"
#include "core/PRefPtr.h"
#include "core/PWeakRef.h"
#include "platform/d3dx/D3DX9Math.h"
#include "platform/physics/PhysicsKitControllerCallback.h"

#include <array>
#include <cstddef>
#include <string>

class CPGameObject;
class CPPhysicData;
class PhysicsKitRigidBody;
class PhysicsKitSimulator;

class CPCar : public CPCarBase, public PhysicsKitControllerCallback
{
public:
    // The largest steering angle, in radians.
    static constexpr float kMaxSteering = 0.7f;
    static constexpr float kFullNitroReserve = 100.0f;
    // A car whose step would move it farther than this (relative to what it
    // may meet) has the kit sweep its body along the step, so that no speed
    // carries it through a wall, another car or the road.
    static constexpr float kSweepThreshold = 0.2f;
    // The strongest nitro amount a car takes.
    static constexpr float kMaxNitroAmount = 10.0f;

    // The owner holds the car; the car holds a weak reference on it.
    explicit CPCar(CPGameObject* owner);
    // Stops the sounds and takes the controller and sensors off the body.
    ~CPCar() override;
    CPCar(const CPCar&) = delete;
    CPCar& operator=(const CPCar&) = delete;

    unsigned int GetInstanceSize() const override;
    std::string GetTypeName() const override;

    // Reads the owner's description document; with `postCommands` and an
    // "angle" it posts "set_car_params" and "set_car_params2" to "jeep".
    void LoadDescription(bool postCommands);
    // Loads the description, finds the wheel children, adds a sensor per
    // wheel, registers the controller, completes the body and sets the
    // lights. False, with a log report and nothing changed, when the owner
    // has ended or has no rigid body yet.
    bool Build(PhysicsKitSimulator* simulator, bool withSounds);
    // The drive value from the throttle and the acceleration, the back
    // lights, and the steering bounded to kMaxSteering. Both inputs are
    // bounded first (BoundedInput).
    void SetInputs(float throttle, float steering);
    // A throttle or steering input within -1..1; not a number is no input (0).
    static float BoundedInput(float value);
    void SetBrakeLights(bool on);
    // Gives the owner's rigid body the impulse at the world position; nothing
    // without one.
    void ApplyImpulse(const D3DXVECTOR3& position, const D3DXVECTOR3& impulse) const;
    // The engine, skid and nitro sounds (from the physics world); earlier
    // ones are stopped.
    void SetSounds(CNSound* engine, CNSound* skid, CNSound* nitro);

    // The kit's controller callback.
    void ControllerCallback(PhysicsKitController& controller, float timeStep) override;
    void OnControllerStep(PhysicsKitController& controller, float timeStep);

    // Rotation about the x axis by `spin`, then about the z axis by `steer`.
    static D3DXQUATERNION WheelRotation(float spin, float steer);
    // The angle between the unit drive direction t and its level part. The
    // cosine is clamped, so rounding never leaves acos's domain; a vertical
    // t has no level part and gives a right angle.
    static float DriveSlope(const D3DXVECTOR3& t);

    // The owner while it lives, else null (never a later object at its
    // address).
    CPGameObject* GetOwner() const;
    bool IsBuilt() const { return m_built; }
    bool HasSounds() const { return m_withSounds; }
    const CPCarDescription& GetDescription() const { return m_description; }
    // The live parameters, changed in place by tuning tools.
    CPCarDescription& EditDescription() { return m_description; }
    int GetWheelCount() const { return m_description.wheelCount; }
    // i in 0 .. GetWheelCount() - 1.
    const CPCarWheel& GetWheel(int i) const { return m_wheels.at(static_cast<std::size_t>(i)); }

    // Inputs. The throttle as last given; the drive value made from it.
    float GetThrottle() const { return m_throttle; }
    float GetDriveValue() const { return m_driveValue; }
    float GetSteering() const { return m_steering; }
    bool IsBraking() const { return m_brake; }
    bool IsHolding() const { return m_hold; }
    void SetHolding(bool hold) { m_hold = hold; }
    float GetNitroAmount() const { return m_nitroAmount; }
    // Within 0..kMaxNitroAmount; not a number is no nitro.
    void SetNitroAmount(float amount);
    float GetNitroReserve() const { return m_nitroReserve; }
    void SetNitroReserve(float reserve) { m_nitroReserve = reserve; }
    float GetSlideValue() const { return m_slideValue; }

    // Per-step state of the last controller step.
    const D3DXMATRIX& GetBodyMatrix() const { return m_bodyMatrix; }
    const D3DXMATRIX& GetInverseBodyMatrix() const { return m_inverseBodyMatrix; }
    const D3DXVECTOR3& GetVelocity() const { return m_velocity; }
    float GetSpeed() const { return m_speed; }
    // Velocity along the car's forward direction (-y of the body).
    float GetForwardSpeed() const;
    // The world steering direction, level with the ground.
    const D3DXVECTOR3& GetSteerDirection() const { return m_steerDirection; }
    // The mean of the contact points of the wheels touching; the previous
    // value while none touches.
    const D3DXVECTOR3& GetAverageContact() const { return m_averageContact; }
    int GetContactCount() const { return m_contactCount; }
    int GetDrivingWheelCount() const { return m_drivingWheels; }
    const D3DXVECTOR3& GetNitroForce() const { return m_nitroForce; }
    float GetEnginePitch() const { return m_enginePitch; }

    CNSound* GetEngineSound() const { return m_engineSound.Get(); }
    CNSound* GetSkidSound() const { return m_skidSound.Get(); }
    CNSound* GetNitroSound() const { return m_nitroSound.Get(); }
    const std::string& GetShadowName() const { return m_description.shadowName; }
    bool IsDebug() const { return m_description.debug; }

private:
    D3DXVECTOR3 WithinLimits(const D3DXVECTOR3& velocity) const;
    void LimitSpeed(PhysicsKitRigidBody& body);
    bool IsBelowTopSpeed(float direction) const;
    D3DXVECTOR3 WithinTopSpeed(const D3DXVECTOR3& force, float mass) const;
    void UpdateSteerDirection();
    // Adds the wheel's forces to the totals; true when it touches and drives.
    bool UpdateWheelForces(const PhysicsKitRigidBody& body, int i, D3DXVECTOR3& force,
                           D3DXVECTOR3& torque);
    void UpdateSuspensionOffset(CPCarWheel& wheel, bool front, float depth) const;
    // The contact's velocity across the wheel, level with the ground.
    D3DXVECTOR3 SidewaysSlip(const D3DXVECTOR3& contactVelocity, const D3DXVECTOR3& normal,
                             bool front) const;
    D3DXVECTOR3 DriveForce(const D3DXVECTOR3& normal, bool front) const;
    void UpdateWheelVisual(int i, float dt);
    void RaiseDust(CPCarWheel& wheel);
    void PoseWheel(const CPCarWheel& wheel, bool front) const;
    void UpdateNitroForce();
    void UpdateOncePerFrame();
    void DimGlass() const;
    void UpdateEngineSound();
    static void PlayOnce(CNSound* sound);
    void PostCarParams() const;
    void FindWheels(const CPGameObject& owner);
    void AddSensors(PhysicsKitRigidBody& body);
    void FindLights(const CPGameObject& owner);
    static void Show(const CPWeakRef<CPGameObject>& light, bool visible);
    void RemoveFromBody();
    void StopSounds();

    CPWeakRef<CPGameObject> m_owner;
    // The physics data whose rigid body carries the controller and sensors.
    CPWeakRef<CPPhysicData> m_physicData;
    bool m_built = false;
    bool m_withSounds = false;
    CPCarDescription m_description;
    std::array<CPCarWheel, CPCarDescription::kMaxWheels> m_wheels;

    float m_throttle = 0.0f;
    float m_driveValue = 0.0f;
    float m_steering = 0.0f;
    bool m_brake = false;
    bool m_hold = false;
    float m_nitroAmount = 0.0f;
    float m_nitroReserve = kFullNitroReserve;
    float m_slideValue = 0.0f;

    D3DXMATRIX m_bodyMatrix;
    D3DXMATRIX m_inverseBodyMatrix;
    D3DXVECTOR3 m_velocity;
    float m_speed = 0.0f;
    float m_stepTime = 0.0f;
    D3DXVECTOR3 m_steerDirection;
    D3DXVECTOR3 m_contactSum;
    D3DXVECTOR3 m_averageContact;
    int m_contactCount = 0;
    int m_drivingWheels = 0;
    D3DXVECTOR3 m_nitroForce;
    float m_enginePitch = 0.0f;
    int m_lastFrameSeen = -1;

    CPWeakRef<CPGameObject> m_stopLights;
    CPWeakRef<CPGameObject> m_stopLights2;
    CPWeakRef<CPGameObject> m_backLights;
    CPWeakRef<CPGameObject> m_backLights2;

    // Held, and read as none once the sound library has ended them.
    CPHeldRef<CNSound> m_engineSound;
    CPHeldRef<CNSound> m_skidSound;
    CPHeldRef<CNSound> m_nitroSound;
};
