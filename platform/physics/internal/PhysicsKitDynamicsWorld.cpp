#include "platform/physics/internal/PhysicsKitDynamicsWorld.h"

#include "platform/physics/internal/PhysicsKitBodyState.h"
#include "platform/physics/internal/PhysicsKitContacts.h"
#include "platform/physics/internal/PhysicsKitDispatcher.h"
#include "platform/physics/internal/PhysicsKitTerrainShape.h"

#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <LinearMath/btTransformUtil.h>

#include <vector>

namespace
{
// A surface stops a sweep when the move runs into it within 60 degrees of its normal; one the move
// grazes (the road under a car driving along it) does not.
constexpr btScalar kHeadOn = 0.5f;
// How far a swept body goes into what it meets, metres.
constexpr btScalar kContactDepth = 0.1f;

// The nearest surface that the sweeping body meets head on and pushes against.
class HeadOnSweep final : public btCollisionWorld::ClosestConvexResultCallback
{
public:
    HeadOnSweep(const btRigidBody& body, const btVector3& from, const btVector3& to,
                PhysicsKitDispatcher& dispatcher)
        : ClosestConvexResultCallback(from, to), m_Body(body), m_Dispatcher(dispatcher)
    {
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return other != &m_Body && ClosestConvexResultCallback::needsCollision(proxy) &&
               m_Dispatcher.needsResponse(&m_Body, other);
    }

    // A surface the move runs along or leaves is no stop.
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result,
                             bool normalInWorldSpace) override
    {
        const btVector3 normal = normalInWorldSpace
                                     ? result.m_hitNormalLocal
                                     : result.m_hitCollisionObject->getWorldTransform().getBasis() *
                                           result.m_hitNormalLocal;
        const btVector3 direction = (m_convexToWorld - m_convexFromWorld).normalized();
        if (normal.dot(direction) > -kHeadOn)
        {
            return 1.0f;
        }
        return ClosestConvexResultCallback::addSingleResult(result, true);
    }

private:
    const btRigidBody& m_Body;
    PhysicsKitDispatcher& m_Dispatcher;
};
} // namespace

PhysicsKitDynamicsWorld::PhysicsKitDynamicsWorld(PhysicsKitDispatcher& dispatcher,
                                                 btBroadphaseInterface& broadphase,
                                                 btConstraintSolver& solver,
                                                 btCollisionConfiguration& configuration,
                                                 PhysicsKitContacts& contacts,
                                                 PhysicsKitTerrainShape& terrainShape)
    : btDiscreteDynamicsWorld(&dispatcher, &broadphase, &solver, &configuration),
      m_KitDispatcher(dispatcher), m_Contacts(contacts), m_TerrainShape(terrainShape)
{
}

void PhysicsKitDynamicsWorld::solveConstraints(btContactSolverInfo& solverInfo)
{
    m_Contacts.Collect(m_KitDispatcher);
    btDiscreteDynamicsWorld::solveConstraints(solverInfo);
}

void PhysicsKitDynamicsWorld::integrateTransforms(btScalar timeStep)
{
    std::vector<Stop> stops;
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
    {
        btRigidBody& body = *m_nonStaticRigidBodies[i];
        const btScalar fraction = SweptFraction(body, timeStep);
        if (fraction < 1.0f)
        {
            stops.push_back({&body, body.getWorldTransform(), fraction});
        }
    }
    btDiscreteDynamicsWorld::integrateTransforms(timeStep);
    for (const Stop& stop : stops)
    {
        btTransform stopped;
        btTransformUtil::integrateTransform(stop.start, stop.body->getLinearVelocity(),
                                            stop.body->getAngularVelocity(),
                                            timeStep * stop.fraction, stopped);
        stop.body->proceedToTransform(stopped);
    }
}

btScalar PhysicsKitDynamicsWorld::SweptFraction(btRigidBody& body, btScalar timeStep)
{
    const btScalar radius = body.getCcdSweptSphereRadius();
    if (radius <= 0.0f || !body.isActive() || body.isStaticOrKinematicObject())
    {
        return 1.0f;
    }
    btTransform predicted;
    body.predictIntegratedTransform(timeStep, predicted);
    const btVector3 from = body.getWorldTransform().getOrigin();
    if ((predicted.getOrigin() - from).length2() <= radius * radius)
    {
        return 1.0f;
    }
    m_TerrainShape.SelectPatch(&PhysicsKitBodyState::FromBullet(body).GetTerrainPatch());
    HeadOnSweep sweep(body, from, predicted.getOrigin(), m_KitDispatcher);
    const btSphereShape sphere(radius);
    const btTransform start(btQuaternion::getIdentity(), from);
    const btTransform end(btQuaternion::getIdentity(), predicted.getOrigin());
    convexSweepTest(&sphere, start, end, sweep);
    if (!sweep.hasHit())
    {
        return 1.0f;
    }
    // A little past the first touch, so that the step's contacts meet the surface and stop it.
    const btScalar reach = (predicted.getOrigin() - from).length();
    return btMin(btScalar(1.0f), sweep.m_closestHitFraction + kContactDepth / reach);
}
