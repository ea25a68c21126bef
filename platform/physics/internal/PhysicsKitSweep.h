#pragma once

// Kit-internal: continuous collision of fast bodies over one step. A body sweeps its own shape
// along its move relative to each thing it may meet (the other body's move over the step taken off,
// so two fast bodies running into each other are caught as surely as a fast body and a standing
// one), and may move only a little past the first surface it meets head on. Things it has no
// pushing response with, surfaces it runs along or leaves, and pairs whose relative move is within
// the body's motion threshold (the discrete contacts hold those) are no stop.

#include <LinearMath/btScalar.h>
#include <LinearMath/btTransform.h>

#include <vector>

class btBroadphaseInterface;
class btCollisionObject;
class btRigidBody;
class PhysicsKitDispatcher;
class PhysicsKitTerrainShape;

class PhysicsKitSweep
{
public:
    PhysicsKitSweep(btBroadphaseInterface& broadphase, PhysicsKitDispatcher& dispatcher,
                    PhysicsKitTerrainShape& terrainShape);

    // The step about to move the bodies: its time and the longest move any body makes in it.
    void BeginStep(btScalar timeStep, btScalar longestMove);
    // The share of the step the body may move; 1 when nothing stops it.
    btScalar Fraction(btRigidBody& body);

    // What a body moves over a step of this time: nothing for a body the solver does not move.
    static btVector3 MoveOf(const btCollisionObject& object, btScalar timeStep);

private:
    void CollectCandidates(const btRigidBody& body, const btTransform& end);
    btScalar FractionAgainst(btRigidBody& body, const btTransform& end, btCollisionObject& other);
    bool MayMeet(const btCollisionObject& other, const btVector3& otherMove) const;

    btBroadphaseInterface& m_Broadphase;
    PhysicsKitDispatcher& m_Dispatcher;
    PhysicsKitTerrainShape& m_TerrainShape;
    btScalar m_TimeStep = 0.0f;
    btScalar m_LongestMove = 0.0f;
    // The moving body's bounds at the start and the end of its move.
    btVector3 m_StartMinimum;
    btVector3 m_StartMaximum;
    btVector3 m_EndMinimum;
    btVector3 m_EndMaximum;
    std::vector<btCollisionObject*> m_Candidates;
};
