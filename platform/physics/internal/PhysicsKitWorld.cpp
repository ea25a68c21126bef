/*
 * Wires Bullet's parts into one world, steps it and casts rays in it. All terrain is a single
 * static object whose shape answers from whichever body's patch is selected, so a ray cast selects
 * the caster's patch first. New query answers go into a body's patch and widen the terrain's
 * bounds; the broadphase sees that growth only when bounds are next refreshed. A step runs the
 * caller's hook from inside Bullet's tick and hands out the collected contacts once the simulation
 * call has returned.
 */
#include "platform/physics/internal/PhysicsKitWorld.h"

#include "platform/physics/internal/PhysicsKitBodyState.h"
#include "platform/physics/internal/PhysicsKitBoxTriangleAlgorithm.h"
#include "platform/physics/internal/PhysicsKitContacts.h"
#include "platform/physics/internal/PhysicsKitDispatcher.h"
#include "platform/physics/internal/PhysicsKitDynamicsWorld.h"
#include "platform/physics/internal/PhysicsKitTerrainShape.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/NarrowPhaseCollision/btMinkowskiPenetrationDepthSolver.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>

namespace
{
// Closest hit along a ray, skipping one collision object.
class RayCallbackSkipping final : public btCollisionWorld::ClosestRayResultCallback
{
public:
    RayCallbackSkipping(const btVector3& from, const btVector3& to,
                        const btCollisionObject& skipped)
        : ClosestRayResultCallback(from, to), m_Skipped(skipped)
    {
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        // Bullet keeps the collision object in its proxy's client pointer, so comparing addresses
        // here rejects the skipped object before its shape is tested.
        return proxy->m_clientObject != &m_Skipped &&
               ClosestRayResultCallback::needsCollision(proxy);
    }

private:
    const btCollisionObject& m_Skipped;
};
} // namespace

// Members are built in their declared order, so every reference passed on here names an object
// that already exists. The dynamics world comes last and is therefore destroyed first, while the
// parts it refers to are still alive; keep that order when adding members.
PhysicsKitWorld::PhysicsKitWorld(const PhysicsKitMaterialTable& materials,
                                 const PhysicsKitCollisionTable& table, StepHook beforeStep)
    : m_BeforeStep(std::move(beforeStep)),
      m_Configuration(std::make_unique<btDefaultCollisionConfiguration>()),
      m_TerrainShape(std::make_unique<PhysicsKitTerrainShape>()),
      m_Terrain(std::make_unique<btCollisionObject>()),
      m_Dispatcher(std::make_unique<PhysicsKitDispatcher>(*m_Configuration, table, *m_Terrain,
                                                          *m_TerrainShape)),
      m_PenetrationSolver(std::make_unique<btMinkowskiPenetrationDepthSolver>()),
      m_BoxTriangle(
          std::make_unique<PhysicsKitBoxTriangleAlgorithm::CreateFunc>(*m_PenetrationSolver)),
      m_Broadphase(std::make_unique<btDbvtBroadphase>()),
      m_Solver(std::make_unique<btSequentialImpulseConstraintSolver>()),
      m_Contacts(std::make_unique<PhysicsKitContacts>(materials)),
      m_DynamicsWorld(std::make_unique<PhysicsKitDynamicsWorld>(
          *m_Dispatcher, *m_Broadphase, *m_Solver, *m_Configuration, *m_Contacts, *m_TerrainShape))
{
    // Bullet passes the world's gravity on to bodies as they are added, so zero here means they
    // receive no weight from the world.
    m_DynamicsWorld->setGravity(btVector3(0.0f, 0.0f, 0.0f));
    m_Dispatcher->registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, TRIANGLE_SHAPE_PROXYTYPE,
                                              m_BoxTriangle.get());
    // The last argument asks for the call before the tick rather than after it. The same call
    // stores this object as the world's user info, which OnPreTick reads back.
    m_DynamicsWorld->setInternalTickCallback(&PhysicsKitWorld::OnPreTick, this, true);
    // The shape must be set before the object is added, because adding it makes Bullet ask the
    // shape for its bounds.
    m_Terrain->setCollisionShape(m_TerrainShape.get());
    m_Terrain->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    m_DynamicsWorld->addCollisionObject(m_Terrain.get());
}

PhysicsKitWorld::~PhysicsKitWorld()
{
    m_DynamicsWorld->removeCollisionObject(m_Terrain.get());
}

void PhysicsKitWorld::AddBody(PhysicsKitBodyState& body)
{
    // The world keeps a plain pointer to the Bullet body, so the body has to be removed before it
    // is destroyed.
    m_DynamicsWorld->addRigidBody(&body.GetBulletBody());
}

void PhysicsKitWorld::RemoveBody(PhysicsKitBodyState& body)
{
    m_DynamicsWorld->removeRigidBody(&body.GetBulletBody());
}

void PhysicsKitWorld::Step(float timeStep, const PhysicsKitCollisionCallback& collisionCallback)
{
    // Zero substeps makes Bullet take the whole time as one variable step instead of cutting it
    // into fixed ones and carrying a remainder over.
    m_DynamicsWorld->stepSimulation(timeStep, 0, timeStep);
    m_Contacts->Deliver(collisionCallback);
}

void PhysicsKitWorld::UpdateTerrainPatch(PhysicsKitBodyState& body,
                                         const PhysicsKitTerrainCandidates& answer)
{
    // An unchanged answer leaves the patch's box as it was, and the terrain already encloses it.
    if (body.GetTerrainPatch().Update(answer))
    {
        m_TerrainShape->Enclose(body.GetTerrainPatch());
    }
}

void PhysicsKitWorld::RefreshBounds()
{
    m_DynamicsWorld->updateAabbs();
}

bool PhysicsKitWorld::CastRay(const btVector3& from, const btVector3& to,
                              PhysicsKitBodyState& caster, RayHit& hit)
{
    // The selection stays in place after the call, so other users of the terrain shape must select
    // their own patch.
    m_TerrainShape->SelectPatch(&caster.GetTerrainPatch());
    RayCallbackSkipping callback(from, to, caster.GetBulletBody());
    m_DynamicsWorld->rayTest(from, to, callback);
    if (!callback.hasHit())
    {
        return false;
    }
    // The fraction runs from 0 at the start to 1 at the end: a hit 2.5 units along a 10 unit ray
    // gives 0.25. On a miss the caller's hit is left untouched.
    hit.fraction = callback.m_closestHitFraction;
    hit.point = callback.m_hitPointWorld;
    hit.normal = callback.m_hitNormalWorld.safeNormalize();
    return true;
}

void PhysicsKitWorld::OnPreTick(btDynamicsWorld* world, btScalar timeStep)
{
    static_cast<PhysicsKitWorld*>(world->getWorldUserInfo())->m_BeforeStep(timeStep);
}
