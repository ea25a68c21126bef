#include "bench/BenchTerrain.h"

#include <algorithm>
#include <cmath>

BenchTerrain::BenchTerrain(int32_t quadsPerSide, float quadSize)
    : m_HalfSize(quadsPerSide * quadSize * 0.5f),
      m_CellsPerSide(static_cast<int32_t>(std::ceil(2.0f * m_HalfSize / kCellSize)))
{
    for (int32_t row = 0; row <= quadsPerSide; ++row)
    {
        for (int32_t column = 0; column <= quadsPerSide; ++column)
        {
            const float x = -m_HalfSize + column * quadSize;
            const float y = -m_HalfSize + row * quadSize;
            m_Vertices.push_back({x, y, HeightAt(x, y)});
        }
    }
    const auto vertexAt = [quadsPerSide](int32_t column, int32_t row)
    { return row * (quadsPerSide + 1) + column; };
    for (int32_t row = 0; row < quadsPerSide; ++row)
    {
        for (int32_t column = 0; column < quadsPerSide; ++column)
        {
            const int32_t a = vertexAt(column, row);
            const int32_t b = vertexAt(column + 1, row);
            const int32_t c = vertexAt(column + 1, row + 1);
            const int32_t d = vertexAt(column, row + 1);
            m_Triangles.push_back({{a, b, c}, 0, 0, 0});
            m_Triangles.push_back({{a, c, d}, 0, 0, 0});
        }
    }
    m_Cells.resize(static_cast<size_t>(m_CellsPerSide) * m_CellsPerSide);
    for (int32_t index = 0; index < static_cast<int32_t>(m_Triangles.size()); ++index)
    {
        FileTriangle(index);
    }
}

void BenchTerrain::Answer(const PhysicsKitVector3& minimum, const PhysicsKitVector3& maximum,
                          PhysicsKitTerrainCandidates& answer)
{
    m_Candidates.clear();
    for (int32_t column = CellIndexOf(minimum.x); column <= CellIndexOf(maximum.x); ++column)
    {
        for (int32_t row = CellIndexOf(minimum.y); row <= CellIndexOf(maximum.y); ++row)
        {
            const std::vector<int32_t>& cell = CellAt(column, row);
            m_Candidates.insert(m_Candidates.end(), cell.begin(), cell.end());
        }
    }
    answer.candidates = m_Candidates.data();
    answer.candidateCount = static_cast<int32_t>(m_Candidates.size());
    answer.triangles = m_Triangles.data();
    answer.triangleCount = static_cast<int32_t>(m_Triangles.size());
    answer.vertices = m_Vertices.data();
    answer.vertexCount = static_cast<int32_t>(m_Vertices.size());
}

float BenchTerrain::HeightAt(float x, float y)
{
    return 0.8f * std::sin(x / 9.0f) * std::cos(y / 7.0f);
}

void BenchTerrain::FileTriangle(int32_t index)
{
    float lowX = m_HalfSize;
    float highX = -m_HalfSize;
    float lowY = m_HalfSize;
    float highY = -m_HalfSize;
    for (int32_t vertex : m_Triangles[index].indices)
    {
        lowX = std::min(lowX, m_Vertices[vertex].x);
        highX = std::max(highX, m_Vertices[vertex].x);
        lowY = std::min(lowY, m_Vertices[vertex].y);
        highY = std::max(highY, m_Vertices[vertex].y);
    }
    for (int32_t column = CellIndexOf(lowX); column <= CellIndexOf(highX); ++column)
    {
        for (int32_t row = CellIndexOf(lowY); row <= CellIndexOf(highY); ++row)
        {
            CellAt(column, row).push_back(index);
        }
    }
}

int32_t BenchTerrain::CellIndexOf(float x) const
{
    const auto cell = static_cast<int32_t>(std::floor((x + m_HalfSize) / kCellSize));
    return std::clamp(cell, 0, m_CellsPerSide - 1);
}

std::vector<int32_t>& BenchTerrain::CellAt(int32_t column, int32_t row)
{
    return m_Cells[static_cast<size_t>(column) * m_CellsPerSide + row];
}
