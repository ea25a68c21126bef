#pragma once

class PhysicsKitController;

// Implemented by whoever steers a rigid body from inside the simulation step (see
// PhysicsKitRigidBody::AddController).
class PhysicsKitControllerCallback
{
public:
    virtual ~PhysicsKitControllerCallback() = default;

    // Runs before the step integrates, with the internal step's time. Forces set on the controller
    // here act in this step only. The callback may use and change bodies but must not create them.
    virtual void ControllerCallback(PhysicsKitController& controller, float timeStep) = 0;
};
