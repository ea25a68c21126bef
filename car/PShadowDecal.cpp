/*
 * Builds a car's shadow from the candidate terrain triangles, lifted by a small offset and
 * textured through a two-dimensional frame in world x and y. One BuildShadowDecal overload fetches
 * the candidates and terrain; the other places the bottom of the car's box on the ground plane.
 * BuildDecalGeometry then widens the frame to take in a further point and emits the triangles.
 * ToFrame serves both as the test for a frame without area and as the source of texture
 * coordinates.
 */
#include "car/PShadowDecal.h"

#include "core/Globals.h"
#include "core/PGameObject.h"
#include "world/PPhysicData.h"
#include "world/PPhysicsWorld.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

namespace
{
using VertexNumbers = std::array<std::int32_t, 3>;

// Every vertex of a full decal has a 16-bit index.
static_assert(CPTerrainCandidates::kCapacity * 3 <= 0xFFFF);

// The point (x, y, z, 1) through the row-vector matrix, without a divide.
D3DXVECTOR2 PlaceOnGround(const D3DXMATRIX& m, float x, float y, float z)
{
    // The z term matters when the car leans, as its box bottom then shifts sideways. The resulting
    // height is dropped, since the terrain supplies it.
    return D3DXVECTOR2(x * m._11 + y * m._21 + z * m._31 + m._41,
                       x * m._12 + y * m._22 + z * m._32 + m._42);
}

float Dot(const D3DXVECTOR2& a, const D3DXVECTOR2& b)
{
    return a.x * b.x + a.y * b.y;
}

bool IsInsideGrid(const CPTerrainGrid& terrain, const D3DXVECTOR2& point)
{
    const D3DXVECTOR3& origin = terrain.GetOrigin();
    const float width = terrain.GetCellSize() * static_cast<float>(terrain.GetColumnCount());
    const float depth = terrain.GetCellSize() * static_cast<float>(terrain.GetRowCount());
    // Edges count as inside: an origin of 0 with ten columns of width 2 accepts x from 0 to 20. A
    // NaN coordinate fails the comparisons and counts as outside.
    return point.x >= origin.x && point.x <= origin.x + width && point.y >= origin.y &&
           point.y <= origin.y + depth;
}

void ClearGeometry(CPRenderObject& shadow)
{
    // Empty geometry replaces the old, so a shadow from an earlier call does not linger.
    shadow.SetGeometry({}, {});
}

bool IsFinite(const PhysicsKitVector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The triangle's vertex numbers when the triangle number and all three vertex
// numbers lie inside the terrain's arrays and the vertices are finite.
bool ReadTriangle(const CPTerrainGrid& terrain, std::int32_t number, VertexNumbers& vertices)
{
    const auto& triangles = terrain.GetTriangles();
    if (number < 0 || static_cast<std::size_t>(number) >= triangles.size())
        return false;
    const PhysicsKitTerrainTriangle& triangle = triangles[static_cast<std::size_t>(number)];
    const auto& groundVertices = terrain.GetVertices();
    for (std::size_t corner = 0; corner < vertices.size(); ++corner)
    {
        const std::int32_t vertex = triangle.indices[corner];
        if (vertex < 0 || static_cast<std::size_t>(vertex) >= groundVertices.size() ||
            !IsFinite(groundVertices[static_cast<std::size_t>(vertex)]))
            return false;
        // Corners are written as they pass, so after a false result the array may be partly filled
        // and must not be used.
        vertices[corner] = vertex;
    }
    return true;
}

CPRenderVertex DecalVertex(const PhysicsKitVector3& ground, const D3DXVECTOR2& uv)
{
    CPRenderVertex vertex;
    vertex.position = D3DXVECTOR3(ground.x, ground.y, ground.z + CPShadowDecal::kHeightOffset);
    vertex.normal = D3DXVECTOR3(0.0f, 0.0f, 1.0f);
    vertex.diffuse = 0xFFFFFFFF;
    vertex.specular = 0;
    // Shifted down by one: u of 0 is stored as -1, and u of 1 as 0.
    vertex.texture0 = D3DXVECTOR2(uv.x - 1.0f, uv.y);
    vertex.texture1 = D3DXVECTOR2(0.0f, 0.0f);
    return vertex;
}

// Mirrors FitDecalFrame's step for edges that span no area.
void FitFlatFrame(CPDecalFrame& frame, D3DXVECTOR2 point)
{
    const float firstLength = Dot(frame.first, frame.first);
    // The limit is compared with a squared length. An edge this short carries no direction, so the
    // edge to the point takes its place.
    if (firstLength <= CPShadowDecal::kTinyEdge)
    {
        frame.first = point - frame.origin;
        return;
    }
    if (Dot(frame.second, frame.second) <= CPShadowDecal::kTinyEdge)
    {
        frame.second = point - frame.origin;
        return;
    }
    // The second edge's reach along the first, where 1 is the first edge's end. From 0 to 1 the
    // first edge already covers it; with first (2,0) and second (3,0), s is 1.5 and the longer
    // edge takes over.
    const float s = Dot(frame.first, frame.second) / firstLength;
    if (s < 0.0f)
    {
        frame.origin += s * frame.first;
        point += s * frame.first;
        // Lengthened last, because both shifts above need the old edge. With first (2,0) and s of
        // -0.5 the origin moves by (-1,0) and the edge becomes (3,0), reaching the same end as
        // before.
        frame.first = (1.0f - s) * frame.first;
    }
    else if (s > 1.0f)
    {
        frame.first = frame.second;
    }
    // The first edge now covers both old ones, which frees the second to reach towards the point.
    frame.second = point - frame.origin;
}

D3DXVECTOR2 FromFrame(const CPDecalFrame& frame, float u, float v)
{
    return frame.origin + u * frame.first + v * frame.second;
}
} // namespace

void CPShadowDecal::BuildShadowDecal(CPRenderObject& shadow, const CPGameObject& car,
                                     const D3DXMATRIX& world, const CPPhysicData* data)
{
    if (data == nullptr || g_PhysicsWorld == nullptr)
    {
        ClearGeometry(shadow);
        return;
    }
    BuildShadowDecal(shadow, car, world, data->GetTerrainCandidates(),
                     g_PhysicsWorld->GetTerrain());
}

void CPShadowDecal::BuildShadowDecal(CPRenderObject& shadow, const CPGameObject& car,
                                     const D3DXMATRIX& world, const CPTerrainCandidates& triangles,
                                     const CPTerrainGrid& terrain)
{
    const D3DXVECTOR3& half = car.GetOwnBox().GetHalfExtents();
    const D3DXVECTOR2 centre(world._41, world._42);
    if (terrain.IsEmpty() || !IsInsideGrid(terrain, centre))
    {
        ClearGeometry(shadow);
        return;
    }
    const float left = -half.x - kFootprintMargin;
    const float right = half.x + kFootprintMargin;
    const float back = -half.y - kFootprintMargin;
    const D3DXVECTOR2 p0 = PlaceOnGround(world, left, back, -half.z);
    const D3DXVECTOR2 p1 = PlaceOnGround(world, right, back, -half.z);
    // The starting frame is a thin strip across the rear, two margins deep, and p3 makes the fit
    // stretch it over the whole length. For a level, unturned car with half.y 2 and a margin of
    // 0.1, say, the strip spans y -2.1 to -1.9, p3 lies at 1.9 and the fitted frame ends at 2.1.
    const D3DXVECTOR2 p2 = PlaceOnGround(world, left, kFootprintMargin - half.y, -half.z);
    const D3DXVECTOR2 p3 = PlaceOnGround(world, left, half.y - kFootprintMargin, -half.z);
    BuildDecalGeometry(shadow, CPDecalFrame{p0, p1 - p0, p2 - p0}, p3, triangles, terrain);
}

void CPShadowDecal::BuildDecalGeometry(CPRenderObject& shadow, const CPDecalFrame& footprint,
                                       const D3DXVECTOR2& point,
                                       const CPTerrainCandidates& triangles,
                                       const CPTerrainGrid& terrain)
{
    CPDecalFrame frame = footprint;
    FitDecalFrame(frame, point);
    D3DXVECTOR2 unused;
    // The origin maps to (0,0) in any frame with area, so this call is purely a test. On failure
    // the shadow keeps the geometry it had.
    if (!ToFrame(frame, frame.origin, unused))
        return;
    const auto& groundVertices = terrain.GetVertices();
    // Keeps the loop inside the fixed-size candidate array whatever the count says.
    const std::int32_t count = std::clamp(triangles.count, 0, CPTerrainCandidates::kCapacity);
    std::vector<CPRenderVertex> vertices;
    std::vector<CPRenderIndex> indices;
    std::set<VertexNumbers> taken;
    for (std::int32_t i = 0; i < count; ++i)
    {
        VertexNumbers corners;
        if (!ReadTriangle(terrain, triangles.indices[static_cast<std::size_t>(i)], corners))
            continue;
        // Sorting gives one key per triangle: (4,7,9) and (9,4,7) are the same one and would
        // otherwise be drawn twice. The unsorted corners are used below, which keeps the winding.
        VertexNumbers sorted = corners;
        std::sort(sorted.begin(), sorted.end());
        if (!taken.insert(sorted).second)
            continue;
        for (const std::int32_t corner : corners)
        {
            const PhysicsKitVector3& ground = groundVertices[static_cast<std::size_t>(corner)];
            D3DXVECTOR2 uv;
            ToFrame(frame, D3DXVECTOR2(ground.x, ground.y), uv);
            // Taken before the vertex is added, so it is that vertex's own number. Corners are not
            // shared between triangles, and the indices simply run 0, 1, 2 and on.
            indices.push_back(static_cast<CPRenderIndex>(vertices.size()));
            // Triangles are not clipped to the frame, so coordinates may fall outside 0 to 1.
            vertices.push_back(DecalVertex(ground, uv));
        }
    }
    shadow.SetGeometry(std::move(vertices), std::move(indices));
}

void CPShadowDecal::FitDecalFrame(CPDecalFrame& frame, const D3DXVECTOR2& point)
{
    std::array<D3DXVECTOR2, 3> mapped;
    // The fourth corner needs no mapping: its u equals that of the second point here and its v
    // that of the third.
    const std::array<D3DXVECTOR2, 3> points = {point, point + frame.first, point + frame.second};
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        if (!ToFrame(frame, points[i], mapped[i]))
        {
            FitFlatFrame(frame, point);
            return;
        }
    }
    // Starting from 0 to 1 means the frame can grow but never shrink. A point at (0,20) raises
    // maxV to 21, so the second edge becomes 21 times as long.
    float minU = 0.0f;
    float maxU = 1.0f;
    float minV = 0.0f;
    float maxV = 1.0f;
    for (const D3DXVECTOR2& uv : mapped)
    {
        minU = std::min(minU, uv.x);
        maxU = std::max(maxU, uv.x);
        minV = std::min(minV, uv.y);
        maxV = std::max(maxV, uv.y);
    }
    // The new edges are measured in the old frame, whose origin is overwritten first, hence the
    // copy.
    const CPDecalFrame old = frame;
    frame.origin = FromFrame(old, minU, minV);
    frame.first = FromFrame(old, maxU, minV) - frame.origin;
    frame.second = FromFrame(old, minU, maxV) - frame.origin;
}

bool CPShadowDecal::ToFrame(const CPDecalFrame& frame, const D3DXVECTOR2& point, D3DXVECTOR2& uv)
{
    // Solves point = origin + u * first + v * second by Cramer's rule, in doubles to limit
    // cancellation. With origin (1,1), first (2,0), second (0,4) and point (2,3) the determinant
    // is 8 and both u and v are 0.5.
    const double determinant = static_cast<double>(frame.first.x) * frame.second.y -
                               static_cast<double>(frame.first.y) * frame.second.x;
    if (determinant == 0.0 || !std::isfinite(determinant))
        return false;
    const double dx = static_cast<double>(point.x) - frame.origin.x;
    const double dy = static_cast<double>(point.y) - frame.origin.y;
    const double u = (dx * frame.second.y - dy * frame.second.x) / determinant;
    const double v = (dy * frame.first.x - dx * frame.first.y) / determinant;
    // A tiny determinant can still overflow the quotients. The output is written on success alone,
    // so a failed call leaves it as it was.
    if (!std::isfinite(u) || !std::isfinite(v))
        return false;
    uv = D3DXVECTOR2(static_cast<float>(u), static_cast<float>(v));
    return true;
}
