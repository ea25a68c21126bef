#pragma once

// Kit-internal: a box against one terrain triangle. Every box corner within reach of the triangle's
// face, over it, gets a contact of its own with the face normal, as a box gets against a plane: a
// box landing flat touches at each corner in the step it lands and rests flat where it landed,
// where Bullet's closest-point test (GJK, and EPA once the box is in) would give one point, often
// with a slanted normal, which tips the box over and lets it walk. Without such a corner, or when
// a corner of the triangle reaches into the box, Bullet's closest-point test decides as usual.

#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>

class PhysicsKitBoxTriangleAlgorithm final : public btConvexConvexAlgorithm
{
public:
    struct CreateFunc final : public btCollisionAlgorithmCreateFunc
    {
        explicit CreateFunc(btConvexPenetrationDepthSolver& penetrationSolver);

        btCollisionAlgorithm*
        CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                 const btCollisionObjectWrapper* box,
                                 const btCollisionObjectWrapper* triangle) override;

        btConvexPenetrationDepthSolver& m_PenetrationSolver;
    };

    PhysicsKitBoxTriangleAlgorithm(const btCollisionAlgorithmConstructionInfo& info,
                                   const btCollisionObjectWrapper* box,
                                   const btCollisionObjectWrapper* triangle,
                                   btConvexPenetrationDepthSolver& penetrationSolver);

    void processCollision(const btCollisionObjectWrapper* box,
                          const btCollisionObjectWrapper* triangle, const btDispatcherInfo& info,
                          btManifoldResult* result) override;

private:
    // The triangle in world space; the normal is not of unit length.
    struct Face
    {
        btVector3 vertices[3];
        btVector3 normal;

        bool HasArea() const;
        bool IsOver(const btVector3& point) const;
    };

    static Face FaceOf(const btCollisionObjectWrapper& triangle);
    // Adds a contact for every box corner within reach of the face, over it; false for none.
    static bool AddCornerContacts(const btCollisionObjectWrapper& box, const Face& face,
                                  btScalar reach, btManifoldResult& result);
    static bool ReachesIntoBox(const btCollisionObjectWrapper& box, const Face& face,
                               btScalar reach);
    static btVector3 HalfExtentsOf(const btCollisionObjectWrapper& box);
};
