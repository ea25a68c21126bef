#pragma once

// Kit-internal: Bullet's discrete dynamics world, with the kit's contact pass between collision
// detection and the solver, and the kit's continuous collision: a body with a motion threshold
// that would move farther than it in a step sweeps its shape along its move, and the step takes it
// only as far as the first surface it meets head on (the terrain through the body's own terrain
// patch, or a body it has a pushing response with, standing or moving). The contact there then
// stops it, so no speed carries it through a wall, another body or the ground.

#include "platform/physics/internal/PhysicsKitSweep.h"

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>

class PhysicsKitContacts;
class PhysicsKitDispatcher;
class PhysicsKitTerrainShape;

class PhysicsKitDynamicsWorld final : public btDiscreteDynamicsWorld
{
public:
    PhysicsKitDynamicsWorld(PhysicsKitDispatcher& dispatcher, btBroadphaseInterface& broadphase,
                            btConstraintSolver& solver, btCollisionConfiguration& configuration,
                            PhysicsKitContacts& contacts, PhysicsKitTerrainShape& terrainShape);

    void solveConstraints(btContactSolverInfo& solverInfo) override;

protected:
    void integrateTransforms(btScalar timeStep) override;

private:
    // A body's start of the step and the share of the step it may move.
    struct Stop
    {
        btRigidBody* body;
        btTransform start;
        btScalar fraction;
    };

    // The longest move a body makes in the step.
    btScalar LongestMove(btScalar timeStep) const;

    PhysicsKitDispatcher& m_KitDispatcher;
    PhysicsKitContacts& m_Contacts;
    PhysicsKitSweep m_Sweep;
    std::vector<Stop> m_Stops;
};
