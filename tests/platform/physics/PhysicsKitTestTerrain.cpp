/*
 * Builds a flat grid of triangles and answers the simulator's terrain queries from it. The
 * constructor fills the vertex and triangle arrays once; Install registers a callback that leads
 * to Answer, which uses Overlaps to choose triangles and records the query for the getters that
 * tests read.
 */
#include "tests/platform/physics/PhysicsKitTestTerrain.h"

#include <algorithm>

// Needs at least one cell. A half size of 20 with 4 cells gives cells 10 wide, 25 vertices and 32
// triangles.
PhysicsKitTestTerrain::PhysicsKitTestTerrain(float halfSize, int32_t cells, float height,
                                             int32_t material)
{
    const float cellSize = 2.0f * halfSize / static_cast<float>(cells);
    for (int32_t row = 0; row <= cells; ++row)
    {
        for (int32_t column = 0; column <= cells; ++column)
        {
            m_Vertices.push_back(
                {-halfSize + column * cellSize, -halfSize + row * cellSize, height});
        }
    }
    // Matches the order in which the vertices were pushed: row by row, with one more vertex than
    // cells in each row.
    const auto vertexAt = [cells](int32_t column, int32_t row)
    { return row * (cells + 1) + column; };
    for (int32_t row = 0; row < cells; ++row)
    {
        for (int32_t column = 0; column < cells; ++column)
        {
            const int32_t a = vertexAt(column, row);
            const int32_t b = vertexAt(column + 1, row);
            const int32_t c = vertexAt(column + 1, row + 1);
            const int32_t d = vertexAt(column, row + 1);
            // Both triangles run counterclockwise seen from above, so their normals point up. With
            // 4 cells the first quad has corners 0, 1, 6, 5 and gives (0, 1, 6) and (0, 6, 5).
            m_Triangles.push_back({{a, b, c}, material, 0, 0});
            m_Triangles.push_back({{a, c, d}, material, 0, 0});
        }
    }
}

void PhysicsKitTestTerrain::Install(PhysicsKitSimulator& simulator)
{
    // The callback holds this object's address, so the terrain must stay alive and in place while
    // the simulator steps.
    simulator.SetTerrainTriangleQueryCallback(
        [this](const PhysicsKitVector3& minimum, const PhysicsKitVector3& maximum,
               PhysicsKitRigidBody& body, PhysicsKitTerrainCandidates& answer)
        { Answer(minimum, maximum, body, answer); });
}

void PhysicsKitTestTerrain::Answer(const PhysicsKitVector3& minimum,
                                   const PhysicsKitVector3& maximum, PhysicsKitRigidBody& body,
                                   PhysicsKitTerrainCandidates& answer)
{
    ++m_QueryCount;
    m_LastBody = &body;
    m_LastBounds = {minimum, maximum};
    m_Candidates.clear();
    for (int32_t index = 0; index < GetTriangleCount(); ++index)
    {
        if (Overlaps(m_Triangles[index], minimum, maximum))
        {
            m_Candidates.push_back(index);
        }
    }
    // The answer points into member vectors, so it outlives this call, but the next query
    // overwrites the candidates. Candidates are indexes into the full triangle array.
    answer.candidates = m_Candidates.data();
    answer.candidateCount = static_cast<int32_t>(m_Candidates.size());
    answer.triangles = m_Triangles.data();
    answer.triangleCount = GetTriangleCount();
    answer.vertices = m_Vertices.data();
    answer.vertexCount = static_cast<int32_t>(m_Vertices.size());
}

bool PhysicsKitTestTerrain::Overlaps(const PhysicsKitTerrainTriangle& triangle,
                                     const PhysicsKitVector3& minimum,
                                     const PhysicsKitVector3& maximum) const
{
    float lowX = m_Vertices[triangle.indices[0]].x;
    float highX = lowX;
    float lowY = m_Vertices[triangle.indices[0]].y;
    float highY = lowY;
    for (int32_t index : triangle.indices)
    {
        lowX = std::min(lowX, m_Vertices[index].x);
        highX = std::max(highX, m_Vertices[index].x);
        lowY = std::min(lowY, m_Vertices[index].y);
        highY = std::max(highY, m_Vertices[index].y);
    }
    // Height is ignored, and boxes that merely touch count as overlapping, so a body above a cell
    // border gets the triangles on both sides.
    return lowX <= maximum.x && highX >= minimum.x && lowY <= maximum.y && highY >= minimum.y;
}
