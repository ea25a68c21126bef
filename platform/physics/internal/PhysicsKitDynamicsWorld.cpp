#include "platform/physics/internal/PhysicsKitDynamicsWorld.h"

#include "platform/physics/internal/PhysicsKitContacts.h"
#include "platform/physics/internal/PhysicsKitDispatcher.h"

PhysicsKitDynamicsWorld::PhysicsKitDynamicsWorld(PhysicsKitDispatcher& dispatcher,
                                                 btBroadphaseInterface& broadphase,
                                                 btConstraintSolver& solver,
                                                 btCollisionConfiguration& configuration,
                                                 PhysicsKitContacts& contacts)
    : btDiscreteDynamicsWorld(&dispatcher, &broadphase, &solver, &configuration),
      m_KitDispatcher(dispatcher), m_Contacts(contacts)
{
}

void PhysicsKitDynamicsWorld::solveConstraints(btContactSolverInfo& solverInfo)
{
    m_Contacts.Collect(m_KitDispatcher);
    btDiscreteDynamicsWorld::solveConstraints(solverInfo);
}
