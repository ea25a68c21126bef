/*
 * Builds a flat road mesh once and then answers terrain queries from the grid made of it.
 * RoadVertices and RoadIndices must agree on one vertex order, row by row from the near left
 * corner. Answer keeps a candidate list per body and hands out pointers rather than copies.
 */
#include "bench/BenchTerrain.h"

#include "core/PRenderVertex.h"
#include "world/KitConversions.h"

#include <vector>

namespace
{
std::vector<CPRenderVertex> RoadVertices()
{
    std::vector<CPRenderVertex> vertices;
    // Both bounds are inclusive because 12 x 25 quads need 13 x 26 = 338 vertices.
    for (int32_t row = 0; row <= BenchTerrain::kQuadsAlong; ++row)
    {
        for (int32_t column = 0; column <= BenchTerrain::kQuadsAcross; ++column)
        {
            CPRenderVertex vertex;
            vertex.position =
                D3DXVECTOR3(BenchTerrain::kLeftEdge + column * BenchTerrain::kQuadSize,
                            BenchTerrain::kNearEnd + row * BenchTerrain::kQuadSize, 0.0f);
            vertex.normal = D3DXVECTOR3(0.0f, 0.0f, 1.0f);
            vertices.push_back(vertex);
        }
    }
    return vertices;
}

// Each quad splits along its diagonal from its near left corner to its far right corner.
std::vector<CPRenderIndex> RoadIndices()
{
    const auto vertexAt = [](int32_t column, int32_t row)
    { return static_cast<CPRenderIndex>(row * (BenchTerrain::kQuadsAcross + 1) + column); };
    std::vector<CPRenderIndex> indices;
    for (int32_t row = 0; row < BenchTerrain::kQuadsAlong; ++row)
    {
        for (int32_t column = 0; column < BenchTerrain::kQuadsAcross; ++column)
        {
            const CPRenderIndex nearLeft = vertexAt(column, row);
            const CPRenderIndex nearRight = vertexAt(column + 1, row);
            const CPRenderIndex farRight = vertexAt(column + 1, row + 1);
            const CPRenderIndex farLeft = vertexAt(column, row + 1);
            // Both triangles run counter-clockwise seen from above, in agreement with the upward
            // vertex normals.
            indices.insert(indices.end(), {nearLeft, nearRight, farRight});
            indices.insert(indices.end(), {nearLeft, farRight, farLeft});
        }
    }
    return indices;
}
} // namespace

BenchTerrain::BenchTerrain()
{
    D3DXMATRIX world;
    // With an identity transform the road's coordinates are world coordinates, as
    // BenchSceneLayout's positions assume.
    D3DXMatrixIdentity(&world);
    m_Grid.Build(RoadVertices(), RoadIndices(), world);
}

void BenchTerrain::Answer(const PhysicsKitVector3& minimum, const PhysicsKitVector3& maximum,
                          std::size_t body, PhysicsKitTerrainCandidates& answer)
{
    // Grows on the first query of a higher body index, so callers need not announce how many
    // bodies there are.
    if (body >= m_Candidates.size())
    {
        m_Candidates.resize(body + 1);
    }
    CPTerrainCandidates& candidates = m_Candidates[body];
    m_Grid.CollectCandidates(FromKit(minimum), FromKit(maximum), candidates);
    // The answer points into this object's storage, so it must be used before the same body is
    // queried again or a higher index makes the list grow.
    answer.candidates = candidates.indices.data();
    // The count comes from the query's result, not from the size of the index storage.
    answer.candidateCount = candidates.count;
    answer.triangles = m_Grid.GetTriangles().data();
    answer.triangleCount = static_cast<int32_t>(m_Grid.GetTriangles().size());
    answer.vertices = m_Grid.GetVertices().data();
    answer.vertexCount = static_cast<int32_t>(m_Grid.GetVertices().size());
}
