#pragma once

// Value types and callback signatures of the rigid-body physics kit.
//
// Units are the caller's (the engine uses metres, kilograms and seconds); the world's up axis is
// whatever the gravity vector says.

#include <cstdint>
#include <functional>

class PhysicsKitBody;
class PhysicsKitRigidBody;

struct PhysicsKitVector3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// Unit quaternion (x, y, z, w); w is the scalar part.
struct PhysicsKitQuaternion
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;
};

// Rotation in column-vector layout, m[row][column]: a point p maps to m * p, so column j holds the
// image of axis j. This is the transpose of the row-vector layout of PhysicsKitMatrix4.
struct PhysicsKitMatrix3
{
    float m[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
};

// Pose in row-vector layout (a point p maps to p * m): rows 0 to 2 hold the body's x, y and z axes
// in world space, row 3 holds its position, the last column is (0, 0, 0, 1).
struct PhysicsKitMatrix4
{
    float m[4][4] = {{1.0f, 0.0f, 0.0f, 0.0f},
                     {0.0f, 1.0f, 0.0f, 0.0f},
                     {0.0f, 0.0f, 1.0f, 0.0f},
                     {0.0f, 0.0f, 0.0f, 1.0f}};
};

// Pose of a geometry in its body's space: a geometry point p lies at rotation * p + position.
struct PhysicsKitPose
{
    PhysicsKitMatrix3 rotation;
    PhysicsKitVector3 position;
};

// Axis-aligned box in world space.
struct PhysicsKitBounds
{
    PhysicsKitVector3 minimum;
    PhysicsKitVector3 maximum;
};

// Pool sizes of a simulator. Creating more rigid bodies, rigid particles, animated bodies,
// geometries, sensors or controllers than these counts fails with a message; the remaining counts
// are accepted for the caller's records and not enforced.
struct PhysicsKitSizeInfo
{
    int32_t rigidBodiesCount = 50;
    int32_t animatedBodiesCount = 50;
    int32_t rigidParticleCount = 50;
    int32_t controllersCount = 50;
    int32_t overlappedPairsCount = 1225;
    int32_t geometriesCount = 50;
    int32_t constraintsCount = 100;
    int32_t constraintSetsCount = 100;
    int32_t constraintBufferSize = 2000;
    int32_t sensorsCount = 50;
    int32_t terrainNodesStartCount = 200;
    int32_t terrainNodesGrowByCount = -1;
};

// One terrain triangle: three indices into the vertex array of the same query answer and the
// material reported for contacts with it. The flag and the user value are the caller's; the kit
// does not read them.
struct PhysicsKitTerrainTriangle
{
    int32_t indices[3] = {-1, -1, -1};
    int32_t materialId = 0;
    int32_t flag = 0;
    intptr_t userData = 0;
};

// The terrain query's answer: which triangles (indices into the triangle array) lie near the body.
// The kit copies what it needs as soon as the query returns. It rebuilds its copy only when an
// answer names other arrays or other candidates than the body's previous one, so the contents of
// arrays must not change behind unchanged pointers. Candidates out of range, repeated candidates,
// triangles whose vertex indices are out of range and degenerate triangles (a vertex that is not
// finite, or too little area for a face normal) are skipped.
struct PhysicsKitTerrainCandidates
{
    const int32_t* candidates = nullptr;
    int32_t candidateCount = 0;
    const PhysicsKitTerrainTriangle* triangles = nullptr;
    int32_t triangleCount = 0;
    const PhysicsKitVector3* vertices = nullptr;
    int32_t vertexCount = 0;
};

// What happens when two collision ids touch.
enum class PhysicsKitResponse : int32_t
{
    Ignore = 0,
    Impulse = 1,
    Callback = 2,
    ImpulseAndCallback = 3,
};

// One contact handed to the collision callback. Side B is the terrain (bodyB null) whenever the
// terrain takes part; between two bodies the geometry with the higher material index is side A,
// and on equal materials the body created first.
struct PhysicsKitCollisionInfo
{
    PhysicsKitBody* bodyA = nullptr;
    PhysicsKitBody* bodyB = nullptr;
    int32_t materialIdA = 0;
    int32_t materialIdB = 0;
    PhysicsKitVector3 worldContactPointA;
    PhysicsKitVector3 worldContactPointB;
    // Velocity of A's contact point relative to B's, taken before the step resolved the contact.
    PhysicsKitVector3 relativeVelocity;
    // Unit normal pointing from B towards A.
    PhysicsKitVector3 collisionNormal;
};

using PhysicsKitCollisionCallback = std::function<void(const PhysicsKitCollisionInfo& collision)>;

// Asked once per internal step for every active rigid body with the body's world bounds; fills in
// the terrain triangles the body may touch.
using PhysicsKitTerrainQueryCallback =
    std::function<void(const PhysicsKitVector3& minimumBound, const PhysicsKitVector3& maximumBound,
                       PhysicsKitRigidBody& body, PhysicsKitTerrainCandidates& answer)>;
