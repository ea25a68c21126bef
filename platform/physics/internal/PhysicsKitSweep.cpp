#include "platform/physics/internal/PhysicsKitSweep.h"

#include "platform/physics/internal/PhysicsKitBodyState.h"
#include "platform/physics/internal/PhysicsKitDispatcher.h"
#include "platform/physics/internal/PhysicsKitTerrainShape.h"

#include <BulletCollision/BroadphaseCollision/btBroadphaseInterface.h>
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btConvexShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <LinearMath/btAabbUtil2.h>

namespace
{
// A surface stops a sweep when the move runs into it within 60 degrees of its normal; one the move
// grazes (the road under a car driving along it) does not.
constexpr btScalar kHeadOn = 0.5f;
// How far a swept body may go into what it meets, metres: pairs already touching move on.
constexpr btScalar kContactDepth = 0.1f;

// The nearest surface that the sweep meets head on.
class HeadOnSweep final : public btCollisionWorld::ClosestConvexResultCallback
{
public:
    HeadOnSweep(const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to), m_Direction((to - from).normalized())
    {
    }

    // A surface the move runs along or leaves is no stop.
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result,
                             bool normalInWorldSpace) override
    {
        const btVector3 normal = normalInWorldSpace
                                     ? result.m_hitNormalLocal
                                     : result.m_hitCollisionObject->getWorldTransform().getBasis() *
                                           result.m_hitNormalLocal;
        if (normal.dot(m_Direction) > -kHeadOn)
        {
            return 1.0f;
        }
        return ClosestConvexResultCallback::addSingleResult(result, true);
    }

private:
    btVector3 m_Direction;
};

// Gathers the collision objects whose bounds a box touches.
class CandidateCollector final : public btBroadphaseAabbCallback
{
public:
    explicit CandidateCollector(std::vector<btCollisionObject*>& candidates)
        : m_Candidates(candidates)
    {
    }

    bool process(const btBroadphaseProxy* proxy) override
    {
        m_Candidates.push_back(static_cast<btCollisionObject*>(proxy->m_clientObject));
        return true;
    }

private:
    std::vector<btCollisionObject*>& m_Candidates;
};

// Calls visit with each convex part of the shape and the part's pose in the shape.
template <typename Visit> void ForEachConvexPart(const btCollisionShape& shape, Visit visit)
{
    if (shape.isConvex())
    {
        visit(static_cast<const btConvexShape&>(shape), btTransform::getIdentity());
        return;
    }
    if (!shape.isCompound())
    {
        return;
    }
    const auto& compound = static_cast<const btCompoundShape&>(shape);
    for (int i = 0; i < compound.getNumChildShapes(); ++i)
    {
        const btCollisionShape& child = *compound.getChildShape(i);
        if (child.isConvex())
        {
            visit(static_cast<const btConvexShape&>(child), compound.getChildTransform(i));
        }
    }
}
} // namespace

PhysicsKitSweep::PhysicsKitSweep(btBroadphaseInterface& broadphase,
                                 PhysicsKitDispatcher& dispatcher,
                                 PhysicsKitTerrainShape& terrainShape)
    : m_Broadphase(broadphase), m_Dispatcher(dispatcher), m_TerrainShape(terrainShape)
{
}

void PhysicsKitSweep::BeginStep(btScalar timeStep, btScalar longestMove)
{
    m_TimeStep = timeStep;
    m_LongestMove = longestMove;
}

btVector3 PhysicsKitSweep::MoveOf(const btCollisionObject& object, btScalar timeStep)
{
    const btRigidBody* body = btRigidBody::upcast(&object);
    if (!body || body->isStaticOrKinematicObject())
    {
        return btVector3(0.0f, 0.0f, 0.0f);
    }
    return body->getLinearVelocity() * timeStep;
}

// A body that moves no farther than its threshold is left to the discrete contacts; a faster body
// coming at it sweeps for both.
btScalar PhysicsKitSweep::Fraction(btRigidBody& body)
{
    const btScalar threshold = body.getCcdSweptSphereRadius();
    if (threshold <= 0.0f || !body.isActive() || body.isStaticOrKinematicObject())
    {
        return 1.0f;
    }
    if (MoveOf(body, m_TimeStep).length2() <= threshold * threshold)
    {
        return 1.0f;
    }
    btTransform end;
    body.predictIntegratedTransform(m_TimeStep, end);
    CollectCandidates(body, end);
    m_TerrainShape.SelectPatch(&PhysicsKitBodyState::FromBullet(body).GetTerrainPatch());
    btScalar fraction = 1.0f;
    for (btCollisionObject* other : m_Candidates)
    {
        if (other != &body && m_Dispatcher.needsCollision(&body, other) &&
            m_Dispatcher.needsResponse(&body, other))
        {
            fraction = btMin(fraction, FractionAgainst(body, end, *other));
        }
    }
    return fraction;
}

// Everything within reach of the body's move, or of the longest move another body makes.
void PhysicsKitSweep::CollectCandidates(const btRigidBody& body, const btTransform& end)
{
    const btCollisionShape& shape = *body.getCollisionShape();
    shape.getAabb(body.getWorldTransform(), m_StartMinimum, m_StartMaximum);
    shape.getAabb(end, m_EndMinimum, m_EndMaximum);
    const btVector3 reach(m_LongestMove, m_LongestMove, m_LongestMove);
    btVector3 minimum = m_StartMinimum;
    btVector3 maximum = m_StartMaximum;
    minimum.setMin(m_EndMinimum);
    maximum.setMax(m_EndMaximum);
    m_Candidates.clear();
    CandidateCollector collector(m_Candidates);
    m_Broadphase.aabbTest(minimum - reach, maximum + reach, collector);
}

// The body's shape sweeps from its start to its end less the other's move, against the other where
// it stands at the start of the step. The sweep moves without turning: a turning sweep bounds the
// turn so loosely that bodies touching at a corner would barely move.
btScalar PhysicsKitSweep::FractionAgainst(btRigidBody& body, const btTransform& end,
                                          btCollisionObject& other)
{
    const btVector3 otherMove = MoveOf(other, m_TimeStep);
    if (!MayMeet(other, otherMove))
    {
        return 1.0f;
    }
    const btTransform& start = body.getWorldTransform();
    const btTransform relativeEnd(start.getBasis(), end.getOrigin() - otherMove);
    const btScalar reach = (relativeEnd.getOrigin() - start.getOrigin()).length();
    if (reach <= body.getCcdSweptSphereRadius())
    {
        return 1.0f;
    }
    HeadOnSweep sweep(start.getOrigin(), relativeEnd.getOrigin());
    ForEachConvexPart(*body.getCollisionShape(),
                      [&](const btConvexShape& part, const btTransform& local)
                      {
                          btCollisionWorld::objectQuerySingle(
                              &part, start * local, relativeEnd * local, &other,
                              other.getCollisionShape(), other.getWorldTransform(), sweep,
                              kContactDepth);
                      });
    if (!sweep.hasHit())
    {
        return 1.0f;
    }
    return sweep.m_closestHitFraction;
}

// The bounds the body sweeps relative to the other overlap the other's bounds.
bool PhysicsKitSweep::MayMeet(const btCollisionObject& other, const btVector3& otherMove) const
{
    const btBroadphaseProxy& proxy = *other.getBroadphaseHandle();
    btVector3 minimum = m_StartMinimum;
    btVector3 maximum = m_StartMaximum;
    minimum.setMin(m_EndMinimum - otherMove);
    maximum.setMax(m_EndMaximum - otherMove);
    return TestAabbAgainstAabb2(minimum, maximum, proxy.m_aabbMin, proxy.m_aabbMax);
}
