#pragma once

#include "platform/physics/PhysicsKitBody.h"

#include <cstdint>
#include <memory>
#include <vector>

class PhysicsKitController;
class PhysicsKitControllerCallback;
class PhysicsKitSensor;

// A body moved by the simulation: mass, inertia, velocities, forces, controllers and line sensors.
// A rigid particle is a rigid body that never rotates. A new rigid body has mass 1 and inertia
// (1, 1, 1); a mass of 0 or less makes it immovable until it gets a positive mass. The setters
// return false, with the kit's message, for a value that is not finite and change nothing.
class PhysicsKitRigidBody final : public PhysicsKitBody
{
public:
    ~PhysicsKitRigidBody() override;

    bool IsParticle() const { return m_Particle; }

    bool SetMass(float mass);
    float GetMass() const { return m_Mass; }
    // Diagonal of the inertia tensor in the body's axes; a zero entry locks that axis.
    bool SetInertiaTensor(const PhysicsKitVector3& inertia);
    PhysicsKitVector3 GetInertiaTensor() const { return m_Inertia; }

    PhysicsKitVector3 GetVelocity() const;
    bool SetVelocity(const PhysicsKitVector3& velocity);
    PhysicsKitVector3 GetAngularVelocity() const;
    PhysicsKitVector3 GetAngularMomentum() const;
    bool SetAngularMomentum(const PhysicsKitVector3& angularMomentum);
    // Velocity of the point at the given offset (world axes) from the body's origin.
    PhysicsKitVector3 GetVelocityAtPoint(const PhysicsKitVector3& relativePoint) const;

    // The force and torque act on every step until they are set again. A force set at a world
    // position also turns the body, by the torque it has about the body's position at that moment.
    bool SetForce(const PhysicsKitVector3& force);
    bool SetForce(const PhysicsKitVector3& force, const PhysicsKitVector3& position);
    bool SetTorque(const PhysicsKitVector3& torque);
    // Changes the velocities at once; the position is a world position.
    bool ApplyImpulse(const PhysicsKitVector3& impulse);
    bool ApplyImpulse(const PhysicsKitVector3& impulse, const PhysicsKitVector3& position);

    // The callback runs on the first step after this call and then every period steps (a period
    // of 0 or 1: every step). Null when the callback is null or the controller pool is exhausted.
    PhysicsKitController* AddController(PhysicsKitControllerCallback* callback, int32_t period);
    // Null, with the kit's message, when the simulator's sensor pool is exhausted.
    PhysicsKitSensor* AddSensor();
    // Take out every controller of the callback, or the sensor, and give its room back to the
    // pool; false when the body has none. Not from inside a controller callback of this body.
    bool RemoveControllers(const PhysicsKitControllerCallback* callback);
    bool RemoveSensor(const PhysicsKitSensor* sensor);

    // Continuous collision for a fast body: a step that would move the body farther than the
    // threshold relative to the terrain or a body it pushes against (standing or moving) sweeps the
    // body's shape along that move and stops it a little inside the first surface it meets head on.
    // 0 turns it off (the default); a negative or non-finite threshold is refused.
    bool SetContinuousCollision(float motionThreshold);
    float GetContinuousCollision() const;

    // A value kept for the caller; the simulation does not read it.
    void SetIntegerSwitch(int32_t value) { m_IntegerSwitch = value; }
    int32_t GetIntegerSwitch() const { return m_IntegerSwitch; }

    PhysicsKitBounds GetBounds() const override;
    PhysicsKitRigidBody* AsRigidBody() override { return this; }

private:
    friend class PhysicsKitSimulator;

    PhysicsKitRigidBody(PhysicsKitWorld& world, PhysicsKitPools& pools,
                        PhysicsKitMessages& messages, int32_t serial, bool particle);

    void Release() override;
    void Renew() override;
    void ApplyNewBodyProperties();
    bool IsImmovable() const { return m_Mass <= 0.0f; }
    bool HasSensors() const { return !m_Sensors.empty(); }
    void ApplyMassProperties();

    // Steps of one internal simulation step, in the order the simulator calls them.
    PhysicsKitBounds TerrainQueryBounds() const;
    void QueryTerrain(const PhysicsKitTerrainQueryCallback& query);
    void DetectWithSensors();
    void ApplyForces(const PhysicsKitVector3& gravity);
    void RunControllers(float timeStep);

    // The terrain a continuous-collision body asks for reaches this many steps of its motion
    // ahead, so that the forces of the step cannot carry it past what it was given.
    static constexpr float kTerrainReachSteps = 2.0f;

    bool m_Particle;
    float m_Mass = 1.0f;
    PhysicsKitVector3 m_Inertia{1.0f, 1.0f, 1.0f};
    PhysicsKitVector3 m_Force;
    PhysicsKitVector3 m_ForceTorque;
    PhysicsKitVector3 m_Torque;
    int32_t m_IntegerSwitch = 0;
    std::vector<std::unique_ptr<PhysicsKitController>> m_Controllers;
    std::vector<std::unique_ptr<PhysicsKitSensor>> m_Sensors;
};
