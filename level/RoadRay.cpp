/*
 * Finds the nearest road triangle that a ray meets. CrossRoad samples the ray at even steps, looks
 * up the terrain cell under each sample and tests the triangles filed there. Each hit shortens the
 * query's length, so a later triangle replaces it only when it is no farther away. The query is
 * left untouched when nothing is hit.
 */
#include "level/RoadRay.h"

#include "core/PRayQuery.h"
#include "world/PTerrainGrid.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace
{

// Samples per cell along the ray seen from above, so no cell it crosses is
// skipped; and the most cells one ray visits.
constexpr float kSamplesPerCell = 2.0f;
constexpr int kMaxSamples = 1 << 16;
constexpr float kParallel = 1e-12f;

bool IsFinite(const D3DXVECTOR3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

D3DXVECTOR3 VertexOf(const CPTerrainGrid& road, std::int32_t index)
{
    const PhysicsKitVector3& v = road.GetVertices()[static_cast<std::size_t>(index)];
    return D3DXVECTOR3(v.x, v.y, v.z);
}

// The distance along the ray to the triangle, or a negative value when the
// ray misses it (both faces count).
float DistanceTo(const CPRayQuery& query, const D3DXVECTOR3& a, const D3DXVECTOR3& b,
                 const D3DXVECTOR3& c)
{
    const D3DXVECTOR3 ab = b - a;
    const D3DXVECTOR3 ac = c - a;
    D3DXVECTOR3 p;
    D3DXVec3Cross(&p, &query.direction, &ac);
    // The determinant is near zero when the ray runs parallel to the triangle. Otherwise u and v
    // are the hit's weights along ab and ac, inside the triangle while neither is negative and
    // their sum is at most 1.
    const float determinant = D3DXVec3Dot(&ab, &p);
    if (std::fabs(determinant) < kParallel)
        return -1.0f;
    const D3DXVECTOR3 t = query.origin - a;
    const float u = D3DXVec3Dot(&t, &p) / determinant;
    if (u < 0.0f || u > 1.0f)
        return -1.0f;
    D3DXVECTOR3 q;
    D3DXVec3Cross(&q, &t, &ab);
    const float v = D3DXVec3Dot(&query.direction, &q) / determinant;
    if (v < 0.0f || u + v > 1.0f)
        return -1.0f;
    // Negative when the triangle lies behind the origin, which the caller takes as a miss. It is a
    // true distance for a direction of length 1.
    return D3DXVec3Dot(&ac, &q) / determinant;
}

bool HasVertices(const CPTerrainGrid& road, const PhysicsKitTerrainTriangle& triangle)
{
    const auto count = static_cast<std::int32_t>(road.GetVertices().size());
    return std::all_of(std::begin(triangle.indices), std::end(triangle.indices),
                       [count](std::int32_t index) { return index >= 0 && index < count; });
}

} // namespace

bool CrossRoad(const CPTerrainGrid& road, CPRayQuery& query)
{
    if (road.IsEmpty() || !IsFinite(query.origin) || !IsFinite(query.direction) ||
        !std::isfinite(query.length) || query.length <= 0.0f)
        return false;
    // Only the horizontal part counts: 30 units over cells of 10 give 7 steps of about 4.3, and a
    // vertical ray gives 1. The cap is applied before the cast, so a huge value cannot overflow
    // the int.
    const float across = std::hypot(query.direction.x, query.direction.y) * query.length;
    const int samples =
        static_cast<int>(std::min(std::ceil(across * kSamplesPerCell / road.GetCellSize()) + 1.0f,
                                  static_cast<float>(kMaxSamples)));
    std::unordered_set<std::int32_t> tested;
    bool hit = false;
    for (int i = 0; i <= samples; ++i)
    {
        // The length shrinks with each hit, so the remaining samples close up and stop at the
        // nearest hit so far.
        const float along = query.length * static_cast<float>(i) / static_cast<float>(samples);
        const CPTerrainCellIndex cell = road.GetCellOf(query.origin + query.direction * along);
        for (const std::int32_t index : road.GetCell(cell.column, cell.row).triangles)
        {
            const PhysicsKitTerrainTriangle& triangle =
                road.GetTriangles()[static_cast<std::size_t>(index)];
            if (!tested.insert(index).second || !HasVertices(road, triangle))
                continue;
            const D3DXVECTOR3 a = VertexOf(road, triangle.indices[0]);
            const D3DXVECTOR3 b = VertexOf(road, triangle.indices[1]);
            const D3DXVECTOR3 c = VertexOf(road, triangle.indices[2]);
            const float distance = DistanceTo(query, a, b, c);
            if (distance < 0.0f || distance > query.length)
                continue;
            query.length = distance;
            D3DXPlaneFromPoints(&query.hitPlane, &a, &b, &c);
            hit = true;
        }
    }
    return hit;
}
