#pragma once
// The level's ground as the physics kit sees it: the ground mesh's vertices in
// world space, its triangles in the kit's record layout, and every triangle
// filed under the squares of a grid of cells over the xy plane. The grid starts
// at or below the world origin and reaches ten spare cells beyond the mesh's
// finite vertices in x and y. Cells are 4 units wide, or twice, four times ...
// as wide when the mesh is too large for kMaximumCellCount cells of the
// narrower width.
//
// The grid answers which triangles may touch a body (a fixed-size candidate
// list, without heap allocation) and how high the ground is near a point.

#include "core/PRenderVertex.h"
#include "platform/d3dx/D3DX9Math.h"
#include "platform/physics/PhysicsKitTypes.h"
#include "world/PTerrainCandidates.h"
#include "world/TerrainPlaneTests.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

struct CPTerrainCell
{
    // Indices into the triangle array, in the order the triangles were filed;
    // a view into the grid's one array of filed triangles.
    std::span<const std::int32_t> triangles;
};

struct CPTerrainCellIndex
{
    std::int32_t column = 0;
    std::int32_t row = 0;

    bool operator==(const CPTerrainCellIndex&) const = default;
};

class CPTerrainGrid
{
public:
    CPTerrainGrid() = default;
    // A copy's cells view the copy's own filed triangles.
    CPTerrainGrid(const CPTerrainGrid& other);
    CPTerrainGrid& operator=(const CPTerrainGrid& other);
    CPTerrainGrid(CPTerrainGrid&&) noexcept = default;
    CPTerrainGrid& operator=(CPTerrainGrid&&) noexcept = default;

    static constexpr float kBaseCellSize = 4.0f;
    static constexpr std::int32_t kSpareCells = 10;
    static constexpr std::int32_t kMaximumCellCount = 1 << 22;
    // Farther than this from every vertex of the cell's triangles, the ground
    // height is 0.
    static constexpr float kGroundSearchDistance = 1000.0f;

    // Replaces the terrain with the mesh, placed by the world matrix (row
    // vectors). Three indices make a triangle; an incomplete last triple is
    // left out, and a triangle naming a vertex that does not exist or has a
    // non-finite coordinate is kept but filed under no cell.
    void Build(std::span<const CPRenderVertex> vertices, std::span<const CPRenderIndex> indices,
               const D3DXMATRIX& world);
    // No vertices, triangles or cells any more.
    void Clear();
    bool IsEmpty() const { return m_cells.empty(); }

    // The cell under the point, clamped to the grid.
    CPTerrainCellIndex GetCellOf(const D3DXVECTOR3& point) const;
    // An empty cell outside the grid.
    const CPTerrainCell& GetCell(std::int32_t column, std::int32_t row) const;
    bool CellHasTriangle(std::int32_t triangle, std::int32_t column, std::int32_t row) const;
    // The height of the vertex nearest to the point among the triangles of the
    // point's cell; 0 when there is none within the search distance or no
    // terrain at all.
    float GetGroundHeight(const D3DXVECTOR3& point) const;
    // Refills the candidates with the triangles of the cells around the box:
    // the cells of its corners and centre, then the ring of cells around them,
    // each cell's triangles whole; the first cell that would fill the list up
    // ends it. A list last filled by this build of the grid for a box in the
    // same cells is left as it is, since the answer would be the same.
    void CollectCandidates(const D3DXVECTOR3& minimum, const D3DXVECTOR3& maximum,
                           CPTerrainCandidates& candidates) const;

    const std::vector<PhysicsKitVector3>& GetVertices() const { return m_vertices; }
    const std::vector<PhysicsKitTerrainTriangle>& GetTriangles() const { return m_triangles; }
    const D3DXVECTOR3& GetOrigin() const { return m_origin; }
    std::int32_t GetColumnCount() const { return m_columns; }
    std::int32_t GetRowCount() const { return m_rows; }
    float GetCellSize() const { return m_cellSize; }

private:
    static constexpr std::size_t kProbeCount = 5;
    using ProbeCells = std::array<CPTerrainCellIndex, kProbeCount>;

    void PlaceVertices(std::span<const CPRenderVertex> vertices, const D3DXMATRIX& world);
    void LayOutCells(const D3DXVECTOR3& minimum, const D3DXVECTOR3& maximum);
    void MakeTriangles(std::span<const CPRenderIndex> indices);
    // A triangle filed under a cell (its index in m_cells).
    struct Filing
    {
        std::int32_t cell;
        std::int32_t triangle;
    };
    void FileTriangle(std::int32_t triangle, std::vector<Filing>& filings) const;
    // Lays the filings out cell by cell, each cell's in filing order.
    void GatherCells(const std::vector<Filing>& filings);
    void PointCells();
    bool HasUsableVertices(const PhysicsKitTerrainTriangle& triangle) const;
    D3DXVECTOR3 VertexAt(std::int32_t index) const;
    CellSquare SquareOf(std::int32_t column, std::int32_t row) const;
    std::int32_t ColumnOf(float x) const;
    std::int32_t RowOf(float y) const;
    std::int32_t ClampedCell(float offset, std::int32_t count) const;
    bool IsInGrid(std::int32_t column, std::int32_t row) const;
    std::int32_t CellIndex(std::int32_t column, std::int32_t row) const;
    CPTerrainQueryRegion RegionOf(const D3DXVECTOR3& minimum, const D3DXVECTOR3& maximum) const;
    void FillCandidates(const CPTerrainQueryRegion& region, CPTerrainCandidates& candidates) const;
    static std::size_t CollectProbeCells(const CPTerrainQueryRegion& region, ProbeCells& cells);
    bool AppendCell(const CPTerrainCellIndex& cell, CPTerrainCandidates& candidates) const;

    std::vector<PhysicsKitVector3> m_vertices;
    std::vector<PhysicsKitTerrainTriangle> m_triangles;
    D3DXVECTOR3 m_origin;
    float m_cellSize = kBaseCellSize;
    std::int32_t m_columns = 0;
    std::int32_t m_rows = 0;
    // Unique to each Build in the process; 0 while empty.
    std::uint64_t m_build = 0;
    // Column by column, each column `m_rows` cells long.
    std::vector<CPTerrainCell> m_cells;
    // The filed triangles of every cell, cell after cell; cell i's start at
    // m_cellStarts[i] and end at m_cellStarts[i + 1].
    std::vector<std::int32_t> m_filed;
    std::vector<std::int32_t> m_cellStarts;
};
