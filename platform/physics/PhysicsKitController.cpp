#include "platform/physics/PhysicsKitController.h"

#include "platform/physics/PhysicsKitControllerCallback.h"

#include <algorithm>

PhysicsKitController::PhysicsKitController(PhysicsKitRigidBody& body,
                                           PhysicsKitControllerCallback& callback, int32_t period)
    : m_Body(body), m_Callback(callback), m_Period(period)
{
}

bool PhysicsKitController::CountStep()
{
    if (m_StepsUntilDue > 0)
    {
        --m_StepsUntilDue;
        return false;
    }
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
