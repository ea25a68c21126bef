#pragma once

// Kit-internal: the terrain as one static Bullet shape. It holds no triangles of its own; it
// answers with the patch of the body being processed (selected before each body's collision
// pass and ray test), so each body only ever meets the triangles its terrain query returned.

#include <BulletCollision/CollisionShapes/btConcaveShape.h>

class PhysicsKitTerrainPatch;

class PhysicsKitTerrainShape final : public btConcaveShape
{
public:
    PhysicsKitTerrainShape();

    void SelectPatch(const PhysicsKitTerrainPatch* patch) { m_Patch = patch; }

    void processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                             const btVector3& aabbMax) const override;
    // The terrain reaches everywhere: every body's bounds overlap it.
    void getAabb(const btTransform& transform, btVector3& aabbMin,
                 btVector3& aabbMax) const override;
    // The terrain is never scaled.
    void setLocalScaling(const btVector3& scaling) override;
    const btVector3& getLocalScaling() const override;
    void calculateLocalInertia(btScalar mass, btVector3& inertia) const override;
    const char* getName() const override;

private:
    const PhysicsKitTerrainPatch* m_Patch = nullptr;
};
