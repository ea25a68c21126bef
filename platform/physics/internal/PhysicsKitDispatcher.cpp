#include "platform/physics/internal/PhysicsKitDispatcher.h"

#include "platform/physics/internal/PhysicsKitBodyState.h"
#include "platform/physics/internal/PhysicsKitTerrainShape.h"

#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>

namespace
{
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
    setNearCallback(&PhysicsKitDispatcher::NearCallback);
}

bool PhysicsKitDispatcher::needsCollision(const btCollisionObject* body0,
                                          const btCollisionObject* body1)
{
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
    static_cast<PhysicsKitDispatcher&>(dispatcher).SelectTerrainPatchFor(pair);
    defaultNearCallback(pair, dispatcher, info);
}

void PhysicsKitDispatcher::SelectTerrainPatchFor(const btBroadphasePair& pair)
{
    const auto* object0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* object1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    const btCollisionObject* body = IsTerrain(*object0)   ? object1
                                    : IsTerrain(*object1) ? object0
                                                          : nullptr;
    if (body)
    {
        m_TerrainShape.SelectPatch(&PhysicsKitBodyState::FromBullet(*body).GetTerrainPatch());
    }
}

int32_t PhysicsKitDispatcher::CollisionIdOf(const btCollisionObject& object) const
{
    return IsTerrain(object) ? PhysicsKitCollisionTable::kTerrainId : 0;
}
