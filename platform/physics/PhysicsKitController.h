#pragma once

#include "platform/physics/PhysicsKitTypes.h"

#include <cstdint>

class PhysicsKitControllerCallback;

// A callback registered on a rigid body, run every period internal steps. The controller force and
// torque that the callback sets are added to the body's for that step and then cleared.
class PhysicsKitController
{
public:
    PhysicsKitController(const PhysicsKitController&) = delete;
    PhysicsKitController& operator=(const PhysicsKitController&) = delete;

    PhysicsKitRigidBody& GetRigidBody() const { return m_Body; }
    int32_t GetPeriod() const { return m_Period; }

    void SetControllerForce(const PhysicsKitVector3& force) { m_Force = force; }
    void SetControllerTorque(const PhysicsKitVector3& torque) { m_Torque = torque; }
    PhysicsKitVector3 GetControllerForce() const { return m_Force; }
    PhysicsKitVector3 GetControllerTorque() const { return m_Torque; }

private:
    friend class PhysicsKitRigidBody;

    PhysicsKitController(PhysicsKitRigidBody& body, PhysicsKitControllerCallback& callback,
                         int32_t period);

    // Counts one step; true when the callback is due in it.
    bool CountStep();
    void Run(float timeStep);
    void ClearForces();

    PhysicsKitRigidBody& m_Body;
    PhysicsKitControllerCallback& m_Callback;
    int32_t m_Period;
    int32_t m_StepsUntilDue = 0;
    PhysicsKitVector3 m_Force;
    PhysicsKitVector3 m_Torque;
};
