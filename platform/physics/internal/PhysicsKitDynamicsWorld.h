#pragma once

// Kit-internal: Bullet's discrete dynamics world, with the kit's contact pass between collision
// detection and the solver.

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>

class PhysicsKitContacts;
class PhysicsKitDispatcher;

class PhysicsKitDynamicsWorld final : public btDiscreteDynamicsWorld
{
public:
    PhysicsKitDynamicsWorld(PhysicsKitDispatcher& dispatcher, btBroadphaseInterface& broadphase,
                            btConstraintSolver& solver, btCollisionConfiguration& configuration,
                            PhysicsKitContacts& contacts);

    void solveConstraints(btContactSolverInfo& solverInfo) override;

private:
    PhysicsKitDispatcher& m_KitDispatcher;
    PhysicsKitContacts& m_Contacts;
};
