#pragma once

// Kit-internal: the terrain as one static Bullet shape. It holds no triangles of its own; it
// answers with the patch of the body being processed (selected before each body's collision
// pass and ray test), so each body only ever meets the triangles its terrain query returned. Its
// bounds grow to enclose every patch it is shown, so that the broadphase pairs it only with bodies
// near triangles some query returned.

#include <BulletCollision/CollisionShapes/btConcaveShape.h>

class PhysicsKitTerrainPatch;

class PhysicsKitTerrainShape final : public btConcaveShape
{
public:
    PhysicsKitTerrainShape();

    void SelectPatch(const PhysicsKitTerrainPatch* patch) { m_Patch = patch; }
    // Grows the bounds to enclose the patch's triangles; nothing for an empty patch.
    void Enclose(const PhysicsKitTerrainPatch& patch);

    void processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                             const btVector3& aabbMax) const override;
    // The bounds of every patch enclosed so far (a point at the origin before the first).
    void getAabb(const btTransform& transform, btVector3& aabbMin,
                 btVector3& aabbMax) const override;
    // The terrain is never scaled.
    void setLocalScaling(const btVector3& scaling) override;
    const btVector3& getLocalScaling() const override;
    void calculateLocalInertia(btScalar mass, btVector3& inertia) const override;
    const char* getName() const override;

private:
    const PhysicsKitTerrainPatch* m_Patch = nullptr;
    bool m_Enclosing = false;
    btVector3 m_Minimum{0.0f, 0.0f, 0.0f};
    btVector3 m_Maximum{0.0f, 0.0f, 0.0f};
};
