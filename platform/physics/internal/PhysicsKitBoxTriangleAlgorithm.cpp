/*
 * Tests the box's corners against the triangle's plane and falls back on Bullet's convex test when
 * they do not settle the matter. The code expects the box first and the triangle second and casts
 * both shapes unchecked, so CreateFunc may be registered only for that order of shapes.
 * processCollision builds one world-space Face, which the corner test and the reach test share.
 * Contacts go into the manifold behind the result; the class adds no state of its own.
 */
#include "platform/physics/internal/PhysicsKitBoxTriangleAlgorithm.h"

#include <BulletCollision/BroadphaseCollision/btDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>

#include <new>

namespace
{
constexpr int kCornerCount = 8;

} // namespace

// Bullet allocates the algorithm from its pool, whose blocks fit its own algorithms.
static_assert(sizeof(PhysicsKitBoxTriangleAlgorithm) == sizeof(btConvexConvexAlgorithm));

// The solver is held by reference and its address goes to each algorithm made here, so it must
// outlive them all.
PhysicsKitBoxTriangleAlgorithm::CreateFunc::CreateFunc(
    btConvexPenetrationDepthSolver& penetrationSolver)
    : m_PenetrationSolver(penetrationSolver)
{
}

btCollisionAlgorithm* PhysicsKitBoxTriangleAlgorithm::CreateFunc::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& info, const btCollisionObjectWrapper* box,
    const btCollisionObjectWrapper* triangle)
{
    // Placement new into the dispatcher's memory: the algorithm must be destroyed by an explicit
    // destructor call and the block handed back to the dispatcher, never deleted.
    void* memory =
        info.m_dispatcher1->allocateCollisionAlgorithm(sizeof(PhysicsKitBoxTriangleAlgorithm));
    return new (memory) PhysicsKitBoxTriangleAlgorithm(info, box, triangle, m_PenetrationSolver);
}

// The two zeros are Bullet's perturbation count and threshold, which keep its convex test from
// running extra queries with slightly turned shapes.
PhysicsKitBoxTriangleAlgorithm::PhysicsKitBoxTriangleAlgorithm(
    const btCollisionAlgorithmConstructionInfo& info, const btCollisionObjectWrapper* box,
    const btCollisionObjectWrapper* triangle, btConvexPenetrationDepthSolver& penetrationSolver)
    : btConvexConvexAlgorithm(info.m_manifold, info, box, triangle, &penetrationSolver, 0, 0)
{
}

void PhysicsKitBoxTriangleAlgorithm::processCollision(const btCollisionObjectWrapper* box,
                                                      const btCollisionObjectWrapper* triangle,
                                                      const btDispatcherInfo& info,
                                                      btManifoldResult* result)
{
    const Face face = FaceOf(*triangle);
    // The result must already carry a manifold here, since this reads it before Bullet's own test
    // runs.
    const btScalar reach = result->getPersistentManifold()->getContactBreakingThreshold();
    // HasArea comes first because AddCornerContacts normalizes the face normal, which a triangle
    // squeezed to a line does not have; such a triangle goes straight to Bullet's test.
    const bool cornersTouch = face.HasArea() && AddCornerContacts(*box, face, reach, *result);
    if (!cornersTouch || ReachesIntoBox(*box, face, reach))
    {
        btConvexConvexAlgorithm::processCollision(box, triangle, info, result);
    }
}

PhysicsKitBoxTriangleAlgorithm::Face
PhysicsKitBoxTriangleAlgorithm::FaceOf(const btCollisionObjectWrapper& triangle)
{
    const auto& shape = static_cast<const btTriangleShape&>(*triangle.getCollisionShape());
    const btTransform& pose = triangle.getWorldTransform();
    Face face{
        {pose * shape.m_vertices1[0], pose * shape.m_vertices1[1], pose * shape.m_vertices1[2]},
        {}};
    // The cross product's length is twice the triangle's area, so HasArea can read it: sides of 3
    // and 4 at a right angle give length 12 for an area of 6.
    face.normal = (face.vertices[1] - face.vertices[0]).cross(face.vertices[2] - face.vertices[0]);
    return face;
}

bool PhysicsKitBoxTriangleAlgorithm::Face::HasArea() const
{
    return !normal.fuzzyZero();
}

// Whether the point, projected along the face normal, lies on the triangle: on the inner side of
// each edge.
bool PhysicsKitBoxTriangleAlgorithm::Face::IsOver(const btVector3& point) const
{
    // The normal comes from the same vertex order as the edges, so either winding works, and a
    // point exactly on an edge counts as over. With vertices (0,0,0), (1,0,0), (0,1,0), the point
    // (1,1,5) passes the first edge but gives -1 at the second and is outside.
    for (int edge = 0; edge < 3; ++edge)
    {
        const btVector3& from = vertices[edge];
        const btVector3& to = vertices[(edge + 1) % 3];
        if ((to - from).cross(point - from).dot(normal) < 0.0f)
        {
            return false;
        }
    }
    return true;
}

// Corners deeper than half the box's thinnest extent have passed through the triangle rather than
// landed on it.
bool PhysicsKitBoxTriangleAlgorithm::AddCornerContacts(const btCollisionObjectWrapper& box,
                                                       const Face& face, btScalar reach,
                                                       btManifoldResult& result)
{
    const btTransform& boxPose = box.getWorldTransform();
    // Turned toward the box's centre, so the triangle pushes from whichever side the box is on and
    // a negative distance means a corner is through the face.
    btVector3 up = face.normal.normalized();
    if (up.dot(boxPose.getOrigin() - face.vertices[0]) < 0.0f)
    {
        up = -up;
    }
    const btVector3 half = HalfExtentsOf(box);
    // Half extents of 1, 0.5 and 0.25 give -0.125: a corner 0.1 deep still gets a contact, one 0.2
    // deep does not.
    const btScalar deepest = -0.5f * half[half.minAxis()];
    bool touched = false;
    for (int corner = 0; corner < kCornerCount; ++corner)
    {
        // The three low bits of the index pick the signs: corner 5 is binary 101, hence +x, -y,
        // +z.
        const btVector3 point = boxPose * btVector3((corner & 1) ? half.x() : -half.x(),
                                                    (corner & 2) ? half.y() : -half.y(),
                                                    (corner & 4) ? half.z() : -half.z());
        const btScalar distance = up.dot(point - face.vertices[0]);
        if (distance < reach && distance > deepest && face.IsOver(point))
        {
            // Bullet wants the point on the second shape, so the corner is dropped onto the
            // triangle's plane.
            result.addContactPoint(up, point - up * distance, distance);
            touched = true;
        }
    }
    return touched;
}

// A triangle corner within reach of the box's inside: the box rests on that corner or an edge
// near it, which its own corners do not see.
bool PhysicsKitBoxTriangleAlgorithm::ReachesIntoBox(const btCollisionObjectWrapper& box,
                                                    const Face& face, btScalar reach)
{
    const btVector3 limit = HalfExtentsOf(box) + btVector3(reach, reach, reach);
    for (const btVector3& vertex : face.vertices)
    {
        // In the box's own frame the test is three comparisons, and absolute() folds the eight
        // octants into one.
        const btVector3 local = box.getWorldTransform().invXform(vertex).absolute();
        if (local.x() <= limit.x() && local.y() <= limit.y() && local.z() <= limit.z())
        {
            return true;
        }
    }
    return false;
}

// The margin is included, so corners and limits lie on the box's outer surface.
btVector3 PhysicsKitBoxTriangleAlgorithm::HalfExtentsOf(const btCollisionObjectWrapper& box)
{
    return static_cast<const btBoxShape&>(*box.getCollisionShape()).getHalfExtentsWithMargin();
}
