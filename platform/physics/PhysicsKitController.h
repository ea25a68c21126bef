#pragma once

#include "platform/physics/PhysicsKitTypes.h"

#include <cstdint>

class PhysicsKitControllerCallback;
class PhysicsKitMessages;

// A callback registered on a rigid body, run every period internal steps. The controller force and
// torque that the callback sets are added to the body's for that step and then cleared. A force or
// torque that is not finite is refused: false, with the kit's message, and nothing changes.
class PhysicsKitController
{
public:
    PhysicsKitController(const PhysicsKitController&) = delete;
    PhysicsKitController& operator=(const PhysicsKitController&) = delete;

    PhysicsKitRigidBody& GetRigidBody() const { return m_Body; }
    int32_t GetPeriod() const { return m_Period; }

    bool SetControllerForce(const PhysicsKitVector3& force);
    bool SetControllerTorque(const PhysicsKitVector3& torque);
    PhysicsKitVector3 GetControllerForce() const { return m_Force; }
    PhysicsKitVector3 GetControllerTorque() const { return m_Torque; }

private:
    friend class PhysicsKitRigidBody;

    PhysicsKitController(PhysicsKitRigidBody& body, PhysicsKitControllerCallback& callback,
                         int32_t period, PhysicsKitMessages& messages);

    // Counts one step; true when the callback is due in it.
    bool CountStep();
    void Run(float timeStep);
    void ClearForces();

    PhysicsKitRigidBody& m_Body;
    PhysicsKitControllerCallback& m_Callback;
    PhysicsKitMessages& m_Messages;
    int32_t m_Period;
    int32_t m_StepsUntilDue = 0;
    PhysicsKitVector3 m_Force;
    PhysicsKitVector3 m_Torque;
};
