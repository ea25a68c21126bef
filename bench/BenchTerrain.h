#pragma once

#include "platform/physics/PhysicsKitTypes.h"

#include <cstdint>
#include <vector>

// A rolling height field of quads, two triangles each, filed under 4 x 4-unit grid cells as a
// game's terrain grid would be, and answering the kit's terrain query from that grid.
class BenchTerrain
{
public:
    BenchTerrain(int32_t quadsPerSide, float quadSize);

    void Answer(const PhysicsKitVector3& minimum, const PhysicsKitVector3& maximum,
                PhysicsKitTerrainCandidates& answer);

    const std::vector<PhysicsKitVector3>& GetVertices() const { return m_Vertices; }
    const std::vector<PhysicsKitTerrainTriangle>& GetTriangles() const { return m_Triangles; }
    float GetHalfSize() const { return m_HalfSize; }

private:
    static constexpr float kCellSize = 4.0f;

    static float HeightAt(float x, float y);
    void FileTriangle(int32_t index);
    int32_t CellIndexOf(float x) const;
    std::vector<int32_t>& CellAt(int32_t column, int32_t row);

    float m_HalfSize;
    int32_t m_CellsPerSide;
    std::vector<PhysicsKitVector3> m_Vertices;
    std::vector<PhysicsKitTerrainTriangle> m_Triangles;
    std::vector<std::vector<int32_t>> m_Cells;
    std::vector<int32_t> m_Candidates;
};
