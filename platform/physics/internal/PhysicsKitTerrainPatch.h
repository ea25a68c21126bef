#pragma once

// Kit-internal: the terrain triangles one body may touch, as the terrain query last answered for
// it.

#include "platform/physics/PhysicsKitTypes.h"

#include <BulletCollision/CollisionShapes/btTriangleCallback.h>
#include <LinearMath/btVector3.h>

#include <cstdint>
#include <vector>

class PhysicsKitTerrainPatch
{
public:
    // Takes a query answer. The triangle cache is rebuilt only when the answer names other arrays
    // or other candidates than the previous one; the contents of the caller's arrays are taken to
    // stay unchanged while they are in use. True when the cache was rebuilt.
    bool Update(const PhysicsKitTerrainCandidates& answer);

    // Hands every triangle whose box overlaps the given box to the callback, with its material as
    // the part id and its index in the caller's triangle array as the triangle index.
    void ProcessTriangles(btTriangleCallback& callback, const btVector3& aabbMin,
                          const btVector3& aabbMax) const;

    int32_t GetTriangleCount() const { return static_cast<int32_t>(m_Triangles.size()); }
    // Whether the box overlaps the box around all the patch's triangles; never for an empty patch.
    bool MayTouch(const btVector3& aabbMin, const btVector3& aabbMax) const;
    // The box around all the patch's triangles; meaningless for an empty patch.
    const btVector3& GetMinimum() const { return m_Minimum; }
    const btVector3& GetMaximum() const { return m_Maximum; }

private:
    struct Triangle
    {
        btVector3 vertices[3];
        btVector3 minimum;
        btVector3 maximum;
        int32_t index = 0;
        int32_t material = 0;
    };

    bool IsSameAnswer(const PhysicsKitTerrainCandidates& answer) const;
    void Remember(const PhysicsKitTerrainCandidates& answer);
    void Rebuild(const PhysicsKitTerrainCandidates& answer);
    void CollectValidCandidates(const PhysicsKitTerrainCandidates& answer);
    void EncloseTriangles();
    static bool HasValidVertices(const PhysicsKitTerrainTriangle& triangle, int32_t vertexCount);
    static Triangle MakeTriangle(const PhysicsKitTerrainCandidates& answer, int32_t index);
    // False for a vertex that is not finite or a triangle without the area to give it a normal.
    static bool HasFace(const Triangle& triangle);

    const PhysicsKitTerrainTriangle* m_SourceTriangles = nullptr;
    const PhysicsKitVector3* m_SourceVertices = nullptr;
    int32_t m_SourceTriangleCount = 0;
    int32_t m_SourceVertexCount = 0;
    std::vector<int32_t> m_SourceCandidates;
    std::vector<int32_t> m_ValidCandidates;
    std::vector<Triangle> m_Triangles;
    btVector3 m_Minimum{0.0f, 0.0f, 0.0f};
    btVector3 m_Maximum{0.0f, 0.0f, 0.0f};
};
