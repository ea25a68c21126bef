/*
 * Holds the force and torque a callback asks for and decides in which steps the callback runs. The
 * rigid body calls CountStep once a step and, when that is true, calls Run, in which the callback
 * can use the setters. The body then adds the force and torque to its own and calls ClearForces.
 */
#include "platform/physics/PhysicsKitController.h"

#include "platform/physics/PhysicsKitControllerCallback.h"
#include "platform/physics/PhysicsKitFiniteValues.h"
#include "platform/physics/PhysicsKitMessages.h"

#include <algorithm>

PhysicsKitController::PhysicsKitController(PhysicsKitRigidBody& body,
                                           PhysicsKitControllerCallback& callback, int32_t period,
                                           PhysicsKitMessages& messages)
    : m_Body(body), m_Callback(callback), m_Messages(messages), m_Period(period)
{
}

bool PhysicsKitController::SetControllerForce(const PhysicsKitVector3& force)
{
    if (!IsFinite(force))
    {
        return m_Messages.RefuseNonFinite("SetControllerForce");
    }
    m_Force = force;
    return true;
}

bool PhysicsKitController::SetControllerTorque(const PhysicsKitVector3& torque)
{
    if (!IsFinite(torque))
    {
        return m_Messages.RefuseNonFinite("SetControllerTorque");
    }
    m_Torque = torque;
    return true;
}

bool PhysicsKitController::CountStep()
{
    if (m_StepsUntilDue > 0)
    {
        --m_StepsUntilDue;
        return false;
    }
    // The counter starts at 0, so the first step is due. Period 3 then sets it to 2 and two steps
    // pass before the next run; a period of 1 or less sets 0.
    m_StepsUntilDue = std::max(m_Period, 1) - 1;
    return true;
}

void PhysicsKitController::Run(float timeStep)
{
    m_Callback.ControllerCallback(*this, timeStep);
}

void PhysicsKitController::ClearForces()
{
    m_Force = {};
    m_Torque = {};
}
