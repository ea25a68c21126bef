/*
 * Turns a terrain query's answer into a cached list of triangles with boxes, then serves those
 * triangles to collision and ray tests. Update compares the answer with the one remembered from
 * last time and, when it differs, stores it, filters its candidate indices and builds a triangle
 * from each index that survives. Remembering must come before rebuilding, because the filter reads
 * the stored candidate list rather than the answer's. The box around all triangles is computed
 * last and has meaning only while the list is not empty.
 */
#include "platform/physics/internal/PhysicsKitTerrainPatch.h"

#include "platform/physics/internal/PhysicsKitBulletMath.h"

#include <LinearMath/btAabbUtil2.h>

#include <algorithm>
#include <cmath>
#include <iterator>

bool PhysicsKitTerrainPatch::Update(const PhysicsKitTerrainCandidates& answer)
{
    // A fresh patch remembers null arrays and zero counts, so a first answer with nothing in it
    // also counts as unchanged and returns false.
    if (IsSameAnswer(answer))
    {
        return false;
    }
    Remember(answer);
    Rebuild(answer);
    return true;
}

void PhysicsKitTerrainPatch::ProcessTriangles(btTriangleCallback& callback,
                                              const btVector3& aabbMin,
                                              const btVector3& aabbMax) const
{
    for (const Triangle& triangle : m_Triangles)
    {
        // Boxes that merely touch count as overlapping, so a triangle lying exactly on the edge of
        // the query box is still reported.
        if (!TestAabbAgainstAabb2(triangle.minimum, triangle.maximum, aabbMin, aabbMax))
        {
            continue;
        }
        // The callback takes a pointer to mutable vertices, so it gets a copy and cannot alter the
        // cache.
        btVector3 vertices[3] = {triangle.vertices[0], triangle.vertices[1], triangle.vertices[2]};
        callback.processTriangle(vertices, triangle.material, triangle.index);
    }
}

bool PhysicsKitTerrainPatch::MayTouch(const btVector3& aabbMin, const btVector3& aabbMax) const
{
    // The emptiness test has to come first, since an empty patch may still hold the box of its
    // previous triangles.
    return !m_Triangles.empty() && TestAabbAgainstAabb2(m_Minimum, m_Maximum, aabbMin, aabbMax);
}

bool PhysicsKitTerrainPatch::IsSameAnswer(const PhysicsKitTerrainCandidates& answer) const
{
    // The arrays are compared by address and count only, which keeps this check cheap on large
    // terrain.
    if (answer.triangles != m_SourceTriangles || answer.vertices != m_SourceVertices ||
        answer.triangleCount != m_SourceTriangleCount || answer.vertexCount != m_SourceVertexCount)
    {
        return false;
    }
    // A null list or a negative count is read as no candidates, the same way as in Remember, so
    // the two always agree on the length.
    const int32_t count = answer.candidates ? std::max(answer.candidateCount, 0) : 0;
    // With both ends given, lists of different length compare unequal. Order matters: {1, 3} after
    // {3, 1} causes a rebuild even though the triangles are the same.
    return std::equal(m_SourceCandidates.begin(), m_SourceCandidates.end(), answer.candidates,
                      answer.candidates + count);
}

void PhysicsKitTerrainPatch::Remember(const PhysicsKitTerrainCandidates& answer)
{
    m_SourceTriangles = answer.triangles;
    m_SourceVertices = answer.vertices;
    m_SourceTriangleCount = answer.triangleCount;
    m_SourceVertexCount = answer.vertexCount;
    const int32_t count = answer.candidates ? std::max(answer.candidateCount, 0) : 0;
    // The indices are copied, not pointed to, so the next comparison works even if the caller
    // reuses its list for another query.
    m_SourceCandidates.assign(answer.candidates, answer.candidates + count);
}

void PhysicsKitTerrainPatch::Rebuild(const PhysicsKitTerrainCandidates& answer)
{
    m_Triangles.clear();
    if (!answer.triangles || !answer.vertices)
    {
        return;
    }
    CollectValidCandidates(answer);
    for (int32_t index : m_ValidCandidates)
    {
        const Triangle triangle = MakeTriangle(answer, index);
        if (HasFace(triangle))
        {
            m_Triangles.push_back(triangle);
        }
    }
    EncloseTriangles();
}

void PhysicsKitTerrainPatch::EncloseTriangles()
{
    if (m_Triangles.empty())
    {
        return;
    }
    m_Minimum = m_Triangles.front().minimum;
    m_Maximum = m_Triangles.front().maximum;
    for (const Triangle& triangle : m_Triangles)
    {
        m_Minimum.setMin(triangle.minimum);
        m_Maximum.setMax(triangle.maximum);
    }
}

void PhysicsKitTerrainPatch::CollectValidCandidates(const PhysicsKitTerrainCandidates& answer)
{
    m_ValidCandidates.clear();
    for (int32_t index : m_SourceCandidates)
    {
        if (index >= 0 && index < answer.triangleCount &&
            HasValidVertices(answer.triangles[index], answer.vertexCount))
        {
            m_ValidCandidates.push_back(index);
        }
    }
    // Duplicates must be adjacent for unique to drop them, hence the sort. With 8 triangles, {7,
    // 2, 7, -1} becomes {2, 7}, so no triangle is reported twice and the order does not depend on
    // the query.
    std::sort(m_ValidCandidates.begin(), m_ValidCandidates.end());
    m_ValidCandidates.erase(std::unique(m_ValidCandidates.begin(), m_ValidCandidates.end()),
                            m_ValidCandidates.end());
}

bool PhysicsKitTerrainPatch::HasValidVertices(const PhysicsKitTerrainTriangle& triangle,
                                              int32_t vertexCount)
{
    return std::all_of(std::begin(triangle.indices), std::end(triangle.indices),
                       [vertexCount](int32_t vertex)
                       { return vertex >= 0 && vertex < vertexCount; });
}

PhysicsKitTerrainPatch::Triangle
PhysicsKitTerrainPatch::MakeTriangle(const PhysicsKitTerrainCandidates& answer, int32_t index)
{
    // Indexes without checks: the triangle index and its three vertex indices must already have
    // passed CollectValidCandidates.
    const PhysicsKitTerrainTriangle& source = answer.triangles[index];
    Triangle triangle;
    for (int corner = 0; corner < 3; ++corner)
    {
        triangle.vertices[corner] = ToBullet(answer.vertices[source.indices[corner]]);
    }
    triangle.minimum = triangle.vertices[0];
    triangle.maximum = triangle.vertices[0];
    for (const btVector3& vertex : triangle.vertices)
    {
        triangle.minimum.setMin(vertex);
        triangle.maximum.setMax(vertex);
    }
    triangle.index = index;
    triangle.material = source.materialId;
    return triangle;
}

bool PhysicsKitTerrainPatch::HasFace(const Triangle& triangle)
{
    const auto isFinite = [](const btVector3& v)
    { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); };
    if (!std::all_of(std::begin(triangle.vertices), std::end(triangle.vertices), isFinite))
    {
        return false;
    }
    const btVector3 normal = (triangle.vertices[1] - triangle.vertices[0])
                                 .cross(triangle.vertices[2] - triangle.vertices[0]);
    // The cross product's length is twice the area. Points on one line, such as x = 0, 1, 2, give
    // zero and are dropped; finite but huge edges can overflow the squared length to infinity and
    // are dropped too.
    return std::isfinite(normal.length2()) && !normal.fuzzyZero();
}
