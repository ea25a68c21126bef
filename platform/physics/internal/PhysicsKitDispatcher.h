#pragma once

// Kit-internal: Bullet's collision dispatcher with the kit's collision table, and the step that
// points the terrain shape at a body's own terrain patch before that body meets the terrain. The
// terrain reaches everywhere, so the broadphase pairs it with every body; a body whose bounds miss
// its patch is kept from meeting the terrain as if the pair had ended.

#include "platform/physics/PhysicsKitCollisionTable.h"

#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>

class PhysicsKitTerrainShape;

class PhysicsKitDispatcher final : public btCollisionDispatcher
{
public:
    PhysicsKitDispatcher(btCollisionConfiguration& configuration,
                         const PhysicsKitCollisionTable& table, const btCollisionObject& terrain,
                         PhysicsKitTerrainShape& terrainShape);

    // Ignore pairs never meet; pairs without the impulse response touch without pushing.
    bool needsCollision(const btCollisionObject* body0, const btCollisionObject* body1) override;
    bool needsResponse(const btCollisionObject* body0, const btCollisionObject* body1) override;

    PhysicsKitResponse ResponseBetween(const btCollisionObject& object0,
                                       const btCollisionObject& object1) const;
    bool IsTerrain(const btCollisionObject& object) const { return &object == &m_Terrain; }

private:
    static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                             const btDispatcherInfo& info);
    // False, with the pair's collision ended, when the pair joins a body to the terrain and the
    // body's bounds miss its terrain patch; else true, with that patch selected for a terrain pair.
    bool PrepareTerrainPair(btBroadphasePair& pair);
    void EndCollision(btBroadphasePair& pair);
    int32_t CollisionIdOf(const btCollisionObject& object) const;

    const PhysicsKitCollisionTable& m_Table;
    const btCollisionObject& m_Terrain;
    PhysicsKitTerrainShape& m_TerrainShape;
};
