#include "platform/physics/internal/PhysicsKitTerrainShape.h"

#include "platform/physics/internal/PhysicsKitTerrainPatch.h"

#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>

namespace
{
// Keeps flat terrain from having bounds without thickness.
constexpr btScalar kPadding = 0.01f;
} // namespace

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

void PhysicsKitTerrainShape::Enclose(const PhysicsKitTerrainPatch& patch)
{
    if (patch.GetTriangleCount() == 0)
    {
        return;
    }
    if (!m_Enclosing)
    {
        m_Enclosing = true;
        m_Minimum = patch.GetMinimum();
        m_Maximum = patch.GetMaximum();
        return;
    }
    m_Minimum.setMin(patch.GetMinimum());
    m_Maximum.setMax(patch.GetMaximum());
}

void PhysicsKitTerrainShape::getAabb(const btTransform&, btVector3& aabbMin,
                                     btVector3& aabbMax) const
{
    const btVector3 padding(kPadding, kPadding, kPadding);
    aabbMin = m_Minimum - padding;
    aabbMax = m_Maximum + padding;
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
