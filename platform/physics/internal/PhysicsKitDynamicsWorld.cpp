/*
 * Hooks two stages of Bullet's step: the contact pass runs just ahead of the solver, and the sweep
 * limits how far fast bodies travel afterwards. The sweep therefore works with solved velocities.
 */
#include "platform/physics/internal/PhysicsKitDynamicsWorld.h"

#include "platform/physics/internal/PhysicsKitContacts.h"
#include "platform/physics/internal/PhysicsKitDispatcher.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <LinearMath/btTransformUtil.h>

PhysicsKitDynamicsWorld::PhysicsKitDynamicsWorld(PhysicsKitDispatcher& dispatcher,
                                                 btBroadphaseInterface& broadphase,
                                                 btConstraintSolver& solver,
                                                 btCollisionConfiguration& configuration,
                                                 PhysicsKitContacts& contacts,
                                                 PhysicsKitTerrainShape& terrainShape)
    : btDiscreteDynamicsWorld(&dispatcher, &broadphase, &solver, &configuration),
      m_KitDispatcher(dispatcher), m_Contacts(contacts),
      m_Sweep(broadphase, dispatcher, terrainShape)
{
}

void PhysicsKitDynamicsWorld::solveConstraints(btContactSolverInfo& solverInfo)
{
    // Must come before the solver, which uses the friction and restitution set here.
    m_Contacts.Collect(m_KitDispatcher);
    btDiscreteDynamicsWorld::solveConstraints(solverInfo);
}

void PhysicsKitDynamicsWorld::integrateTransforms(btScalar timeStep)
{
    m_Stops.clear();
    // The longest move widens each sweep's search, so bodies that may come toward the swept one
    // are found as well.
    m_Sweep.BeginStep(timeStep, LongestMove(timeStep));
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
    {
        btRigidBody& body = *m_nonStaticRigidBodies[i];
        const btScalar fraction = m_Sweep.Fraction(body);
        if (fraction < 1.0f)
        {
            // All fractions are found before anything moves, since sweeps measure from the start
            // poses. The pose is copied because Bullet's integration overwrites it.
            m_Stops.push_back({&body, body.getWorldTransform(), fraction});
        }
    }
    btDiscreteDynamicsWorld::integrateTransforms(timeStep);
    for (const Stop& stop : m_Stops)
    {
        btTransform stopped;
        // Redoes the move from the saved start for part of the time: a fraction of 0.25 in a step
        // of 1/60 s gives 1/240 s. The velocity is kept, so the next step's contact has something
        // to stop.
        btTransformUtil::integrateTransform(stop.start, stop.body->getLinearVelocity(),
                                            stop.body->getAngularVelocity(),
                                            timeStep * stop.fraction, stopped);
        stop.body->proceedToTransform(stopped);
    }
}

btScalar PhysicsKitDynamicsWorld::LongestMove(btScalar timeStep) const
{
    btScalar longest = 0.0f;
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
    {
        longest =
            btMax(longest, PhysicsKitSweep::MoveOf(*m_nonStaticRigidBodies[i], timeStep).length());
    }
    return longest;
}
