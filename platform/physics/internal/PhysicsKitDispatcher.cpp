/*
 * Filters pairs through the collision table and readies the terrain shape for each pair that needs
 * it. Bullet calls NearCallback for an overlapping pair; PrepareTerrainPair either selects the
 * body's patch or ends the pair, and only then does Bullet's default handling run. The terrain
 * shape is shared and holds one patch at a time, so selection and collision must stay together,
 * one pair after another.
 */
#include "platform/physics/internal/PhysicsKitDispatcher.h"

#include "platform/physics/internal/PhysicsKitBodyState.h"
#include "platform/physics/internal/PhysicsKitTerrainShape.h"

#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>
#include <BulletCollision/BroadphaseCollision/btCollisionAlgorithm.h>
#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>

namespace
{
const btCollisionObject* ObjectOf(const btBroadphaseProxy& proxy)
{
    return static_cast<const btCollisionObject*>(proxy.m_clientObject);
}

bool HasImpulse(PhysicsKitResponse response)
{
    return response == PhysicsKitResponse::Impulse ||
           response == PhysicsKitResponse::ImpulseAndCallback;
}
} // namespace

PhysicsKitDispatcher::PhysicsKitDispatcher(btCollisionConfiguration& configuration,
                                           const PhysicsKitCollisionTable& table,
                                           const btCollisionObject& terrain,
                                           PhysicsKitTerrainShape& terrainShape)
    : btCollisionDispatcher(&configuration), m_Table(table), m_Terrain(terrain),
      m_TerrainShape(terrainShape)
{
    // Without this Bullet would call its default callback directly and the terrain would keep
    // whichever patch was selected last.
    setNearCallback(&PhysicsKitDispatcher::NearCallback);
}

bool PhysicsKitDispatcher::needsCollision(const btCollisionObject* body0,
                                          const btCollisionObject* body1)
{
    // Bullet's own rules come first; the table can only remove pairs that they let through.
    return btCollisionDispatcher::needsCollision(body0, body1) &&
           ResponseBetween(*body0, *body1) != PhysicsKitResponse::Ignore;
}

bool PhysicsKitDispatcher::needsResponse(const btCollisionObject* body0,
                                         const btCollisionObject* body1)
{
    return btCollisionDispatcher::needsResponse(body0, body1) &&
           HasImpulse(ResponseBetween(*body0, *body1));
}

PhysicsKitResponse PhysicsKitDispatcher::ResponseBetween(const btCollisionObject& object0,
                                                         const btCollisionObject& object1) const
{
    return m_Table.Get(CollisionIdOf(object0), CollisionIdOf(object1));
}

void PhysicsKitDispatcher::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                        const btDispatcherInfo& info)
{
    // The cast holds because only this class's constructor installs the callback.
    if (static_cast<PhysicsKitDispatcher&>(dispatcher).PrepareTerrainPair(pair))
    {
        defaultNearCallback(pair, dispatcher, info);
    }
}

bool PhysicsKitDispatcher::PrepareTerrainPair(btBroadphasePair& pair)
{
    // The broadphase may store the terrain on either side, so both are checked; the result is the
    // other side's proxy, or null for a pair without terrain.
    const btBroadphaseProxy* proxy = IsTerrain(*ObjectOf(*pair.m_pProxy0))   ? pair.m_pProxy1
                                     : IsTerrain(*ObjectOf(*pair.m_pProxy1)) ? pair.m_pProxy0
                                                                             : nullptr;
    if (!proxy)
    {
        return true;
    }
    const PhysicsKitTerrainPatch& patch =
        PhysicsKitBodyState::FromBullet(*ObjectOf(*proxy)).GetTerrainPatch();
    if (!patch.MayTouch(proxy->m_aabbMin, proxy->m_aabbMax))
    {
        // Skipping the pair alone would leave its old contacts in the manifold, where the solver
        // and the contact pass would still find them.
        EndCollision(pair);
        return false;
    }
    m_TerrainShape.SelectPatch(&patch);
    return true;
}

// As when the broadphase ends a pair: the algorithm goes, and its contacts with it.
void PhysicsKitDispatcher::EndCollision(btBroadphasePair& pair)
{
    if (pair.m_algorithm)
    {
        // The destructor must run before the memory goes back. Clearing the pointer prevents a
        // second release and lets Bullet create a new algorithm when the body returns to its
        // patch.
        pair.m_algorithm->~btCollisionAlgorithm();
        freeCollisionAlgorithm(pair.m_algorithm);
        pair.m_algorithm = nullptr;
    }
}

int32_t PhysicsKitDispatcher::CollisionIdOf(const btCollisionObject& object) const
{
    return IsTerrain(object) ? PhysicsKitCollisionTable::kTerrainId : 0;
}
