#include "platform/physics/internal/PhysicsKitTerrainShape.h"

#include "platform/physics/internal/PhysicsKitTerrainPatch.h"

#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>

namespace
{
constexpr btScalar kReach = 1.0e6f;
}

// Bullet treats its custom concave type as a signed distance field; the type below is one that no
// Bullet code casts to a concrete class, so collisions and ray tests go through
// processAllTriangles.
PhysicsKitTerrainShape::PhysicsKitTerrainShape()
{
    m_shapeType = FAST_CONCAVE_MESH_PROXYTYPE;
}

void PhysicsKitTerrainShape::processAllTriangles(btTriangleCallback* callback,
                                                 const btVector3& aabbMin,
                                                 const btVector3& aabbMax) const
{
    if (m_Patch)
    {
        m_Patch->ProcessTriangles(*callback, aabbMin, aabbMax);
    }
}

void PhysicsKitTerrainShape::getAabb(const btTransform&, btVector3& aabbMin,
                                     btVector3& aabbMax) const
{
    aabbMin.setValue(-kReach, -kReach, -kReach);
    aabbMax.setValue(kReach, kReach, kReach);
}

void PhysicsKitTerrainShape::setLocalScaling(const btVector3&) {}

const btVector3& PhysicsKitTerrainShape::getLocalScaling() const
{
    static const btVector3 unit(1.0f, 1.0f, 1.0f);
    return unit;
}

void PhysicsKitTerrainShape::calculateLocalInertia(btScalar, btVector3& inertia) const
{
    inertia.setZero();
}

const char* PhysicsKitTerrainShape::getName() const
{
    return "PhysicsKitTerrain";
}
