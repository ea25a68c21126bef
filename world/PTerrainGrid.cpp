/*
 * Turns a mesh into a uniform grid over the xy plane and answers ground queries from it. Build
 * runs in a fixed order: placing the vertices sizes the cells, the triangles are then tested
 * against those cells, and the resulting pairs are packed into one array that the cells view
 * through spans. Queries turn a point or box into clamped cell indices and read those spans. The
 * build serial ties a caller's candidate list to the grid contents it came from, so an unchanged
 * query costs a few comparisons. Whatever replaces the packed array must point the cells at it
 * again.
 */
#include "world/PTerrainGrid.h"

#include "world/KitConversions.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace
{
// Squared, so separations below 0.001 units count as no distance at all.
constexpr float kZeroDistanceSquared = 1.0e-6f;

// GetCell returns a reference, so its answer for a cell outside the grid needs an object that
// outlives the call.
const CPTerrainCell kEmptyCell;

// Shared by all grids in the process, so lists filled by two separately built grids can't be
// mistaken for each other. The first serial handed out is 1, which leaves 0 free to mean no build.
std::atomic<std::uint64_t> g_lastBuild{0};

// The point placed by a row-vector matrix, without a perspective divide.
D3DXVECTOR3 Placed(const D3DXVECTOR3& p, const D3DXMATRIX& m)
{
    return {p.x * m(0, 0) + p.y * m(1, 0) + p.z * m(2, 0) + m(3, 0),
            p.x * m(0, 1) + p.y * m(1, 1) + p.z * m(2, 1) + m(3, 1),
            p.x * m(0, 2) + p.y * m(1, 2) + p.z * m(2, 2) + m(3, 2)};
}

D3DXVECTOR3 Minimum(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}

D3DXVECTOR3 Maximum(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

bool IsFinite(const D3DXVECTOR3& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// In double, where neither the extent of any two float coordinates nor the
// count overflows.
double CellsOver(double extent, float cellSize)
{
    // An extent of 10 with cells of 4 gives ceil(2.5) + 10 = 13 cells. The margin is a number of
    // cells, so it grows in world units when the cells do.
    return std::ceil(extent / cellSize) + CPTerrainGrid::kSpareCells;
}

float Distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    const D3DXVECTOR3 d = a - b;
    const float squared = d.x * d.x + d.y * d.y + d.z * d.z;
    return squared < kZeroDistanceSquared ? 0.0f : std::sqrt(squared);
}
} // namespace

CPTerrainGrid::CPTerrainGrid(const CPTerrainGrid& other)
    : m_vertices(other.m_vertices), m_triangles(other.m_triangles), m_origin(other.m_origin),
      m_cellSize(other.m_cellSize), m_columns(other.m_columns), m_rows(other.m_rows),
      m_build(other.m_build), m_cells(other.m_cells), m_filed(other.m_filed),
      m_cellStarts(other.m_cellStarts)
{
    // The copied spans still view the other grid's m_filed and would dangle once that grid is
    // rebuilt or destroyed.
    PointCells();
}

CPTerrainGrid& CPTerrainGrid::operator=(const CPTerrainGrid& other)
{
    // Copies into a temporary and moves it in. Moving a vector hands over its buffer, so the spans
    // made for the temporary stay valid here, and a copy that throws leaves this grid as it was.
    if (this != &other)
        *this = CPTerrainGrid(other);
    return *this;
}

// Filing collects (cell, triangle) pairs in triangle order and lays them out
// cell by cell in one array, so a grid of many cells costs no allocation per
// cell.
void CPTerrainGrid::Build(std::span<const CPRenderVertex> vertices,
                          std::span<const CPRenderIndex> indices, const D3DXMATRIX& world)
{
    // The steps below append to or size from empty members, so nothing of the previous mesh may
    // remain.
    Clear();
    PlaceVertices(vertices, world);
    MakeTriangles(indices);
    // Filled only after PlaceVertices, because filing needs the origin, the cell size and the
    // grid's dimensions.
    std::vector<Filing> filings;
    for (std::size_t triangle = 0; triangle < m_triangles.size(); ++triangle)
        FileTriangle(static_cast<std::int32_t>(triangle), filings);
    GatherCells(filings);
    // Relaxed order is enough, as only the uniqueness of the number matters. A copied grid keeps
    // the same serial, which is sound because its contents are the same too.
    m_build = g_lastBuild.fetch_add(1, std::memory_order_relaxed) + 1;
}

void CPTerrainGrid::GatherCells(const std::vector<Filing>& filings)
{
    // A counting sort. Counts go in one slot late so that the running sum turns them into starts:
    // three cells with 2, 0 and 1 triangles give {0, 2, 0, 1}, then {0, 2, 2, 3}. The extra last
    // entry gives the final cell its end.
    m_cellStarts.assign(m_cells.size() + 1, 0);
    for (const Filing& filing : filings)
        ++m_cellStarts[static_cast<std::size_t>(filing.cell) + 1];
    for (std::size_t cell = 1; cell < m_cellStarts.size(); ++cell)
        m_cellStarts[cell] += m_cellStarts[cell - 1];
    m_filed.resize(filings.size());
    // A separate write position for each cell, because m_cellStarts has to keep the starts.
    // Walking the filings in order keeps each cell's triangles in ascending order.
    std::vector<std::int32_t> next(m_cellStarts.begin(), m_cellStarts.end() - 1);
    for (const Filing& filing : filings)
        m_filed[static_cast<std::size_t>(next[static_cast<std::size_t>(filing.cell)]++)] =
            filing.triangle;
    PointCells();
}

void CPTerrainGrid::PointCells()
{
    // Has to run again whenever m_filed gets a new buffer. An empty cell has equal start and end
    // and gets an empty span.
    for (std::size_t cell = 0; cell < m_cells.size() && cell + 1 < m_cellStarts.size(); ++cell)
    {
        const auto start = static_cast<std::size_t>(m_cellStarts[cell]);
        const auto end = static_cast<std::size_t>(m_cellStarts[cell + 1]);
        m_cells[cell].triangles =
            std::span<const std::int32_t>(m_filed.data() + start, end - start);
    }
}

void CPTerrainGrid::Clear()
{
    m_vertices.clear();
    m_triangles.clear();
    m_origin = D3DXVECTOR3();
    // Back to a non-zero size, since GetCellOf divides by it even on an empty grid.
    m_cellSize = kBaseCellSize;
    m_columns = 0;
    m_rows = 0;
    m_build = 0;
    m_cells.clear();
    m_filed.clear();
    m_cellStarts.clear();
}

void CPTerrainGrid::PlaceVertices(std::span<const CPRenderVertex> vertices, const D3DXMATRIX& world)
{
    // The box grows from the default vectors, not from the first vertex. That the grid starts at
    // or below the world origin rests on those being zero.
    D3DXVECTOR3 minimum;
    D3DXVECTOR3 maximum;
    m_vertices.reserve(vertices.size());
    for (const CPRenderVertex& vertex : vertices)
    {
        const D3DXVECTOR3 placed = Placed(vertex.position, world);
        // Stored even when not finite, so that the mesh's indices still match positions in
        // m_vertices. Such a vertex is merely kept out of the box, which it would otherwise make
        // unusable.
        m_vertices.push_back(ToKit(placed));
        if (!IsFinite(placed))
            continue;
        minimum = Minimum(minimum, placed);
        maximum = Maximum(maximum, placed);
    }
    LayOutCells(minimum, maximum);
}

void CPTerrainGrid::LayOutCells(const D3DXVECTOR3& minimum, const D3DXVECTOR3& maximum)
{
    const double width = static_cast<double>(maximum.x) - static_cast<double>(minimum.x);
    const double depth = static_cast<double>(maximum.y) - static_cast<double>(minimum.y);
    // The z of the origin is the lowest height in the box; SquareOf lays its squares at that
    // height.
    m_origin = minimum;
    m_cellSize = kBaseCellSize;
    // For a mesh of 10000 by 10000, cells of 4 give 2510 * 2510 = 6300100, above the limit of
    // 4194304; cells of 8 give 1260 * 1260 = 1587600, which fits. Doubling ends because the
    // product sinks towards the few cells left by the spare margin.
    while (CellsOver(width, m_cellSize) * CellsOver(depth, m_cellSize) > kMaximumCellCount)
        m_cellSize *= 2.0f;
    m_columns = static_cast<std::int32_t>(CellsOver(width, m_cellSize));
    m_rows = static_cast<std::int32_t>(CellsOver(depth, m_cellSize));
    // Even a mesh without vertices gets 10 by 10 cells, so IsEmpty is false after Build and says
    // nothing about whether there are triangles.
    m_cells.resize(static_cast<std::size_t>(m_columns) * static_cast<std::size_t>(m_rows));
}

void CPTerrainGrid::MakeTriangles(std::span<const CPRenderIndex> indices)
{
    // Integer division drops an incomplete triple: 8 indices make 2 triangles.
    m_triangles.resize(indices.size() / 3);
    for (std::size_t triangle = 0; triangle < m_triangles.size(); ++triangle)
    {
        for (std::size_t corner = 0; corner < 3; ++corner)
            m_triangles[triangle].indices[corner] = indices[triangle * 3 + corner];
    }
}

// Scans from one cell before the lowest vertex cell up to the highest vertex
// cell; each cell is visited once per triangle, so no triangle is filed twice.
void CPTerrainGrid::FileTriangle(std::int32_t triangle, std::vector<Filing>& filings) const
{
    const PhysicsKitTerrainTriangle& record = m_triangles[triangle];
    // Has to come before VertexAt, which doesn't check its index. Every triangle found through a
    // cell has therefore passed this test, and the queries rely on that.
    if (!HasUsableVertices(record))
        return;
    const D3DXVECTOR3 t1 = VertexAt(record.indices[0]);
    const D3DXVECTOR3 t2 = VertexAt(record.indices[1]);
    const D3DXVECTOR3 t3 = VertexAt(record.indices[2]);
    const CPTerrainCellIndex c1 = GetCellOf(t1);
    const CPTerrainCellIndex c2 = GetCellOf(t2);
    const CPTerrainCellIndex c3 = GetCellOf(t3);
    const std::int32_t columnLow = std::min({c1.column, c2.column, c3.column});
    const std::int32_t columnHigh = std::max({c1.column, c2.column, c3.column});
    const std::int32_t rowLow = std::min({c1.row, c2.row, c3.row});
    const std::int32_t rowHigh = std::max({c1.row, c2.row, c3.row});
    // Exclusive ends, unlike those in FillCandidates: vertex cells 3 to 5 scan columns 2 to 5. The
    // extra cell on the low side is there because a vertex exactly on a cell's lower edge is
    // assigned to that cell though it also borders the one before; CellOverlapsTriangle decides
    // whether that one counts.
    const std::int32_t columnEnd = std::min(m_columns - 1, columnHigh + 1);
    const std::int32_t rowEnd = std::min(m_rows - 1, rowHigh + 1);
    for (std::int32_t column = std::max(0, columnLow - 1); column < columnEnd; ++column)
    {
        for (std::int32_t row = std::max(0, rowLow - 1); row < rowEnd; ++row)
        {
            if (CellOverlapsTriangle(SquareOf(column, row), t1, t2, t3))
                filings.push_back({CellIndex(column, row), triangle});
        }
    }
}

bool CPTerrainGrid::HasUsableVertices(const PhysicsKitTerrainTriangle& triangle) const
{
    const auto vertexCount = static_cast<std::int32_t>(m_vertices.size());
    // The range checks stand before IsFinite so that short-circuiting keeps VertexAt from reading
    // outside the array.
    return std::all_of(std::begin(triangle.indices), std::end(triangle.indices),
                       [this, vertexCount](std::int32_t index)
                       { return index >= 0 && index < vertexCount && IsFinite(VertexAt(index)); });
}

D3DXVECTOR3 CPTerrainGrid::VertexAt(std::int32_t index) const
{
    return FromKit(m_vertices[static_cast<std::size_t>(index)]);
}

CellSquare CPTerrainGrid::SquareOf(std::int32_t column, std::int32_t row) const
{
    // The right edge of one column and the left edge of the next come from the same expression, so
    // neighbouring squares meet without a gap. The corners are listed lower left, lower right,
    // upper left, upper right.
    const float left = m_origin.x + m_cellSize * static_cast<float>(column);
    const float right = m_origin.x + m_cellSize * static_cast<float>(column + 1);
    const float lower = m_origin.y + m_cellSize * static_cast<float>(row);
    const float upper = m_origin.y + m_cellSize * static_cast<float>(row + 1);
    return {{left, lower, m_origin.z},
            {right, lower, m_origin.z},
            {left, upper, m_origin.z},
            {right, upper, m_origin.z}};
}

CPTerrainCellIndex CPTerrainGrid::GetCellOf(const D3DXVECTOR3& point) const
{
    return {ColumnOf(point.x), RowOf(point.y)};
}

std::int32_t CPTerrainGrid::ColumnOf(float x) const
{
    return ClampedCell((x - m_origin.x) / m_cellSize, m_columns);
}

std::int32_t CPTerrainGrid::RowOf(float y) const
{
    return ClampedCell((y - m_origin.y) / m_cellSize, m_rows);
}

// Clamped as a float first, so that no far or undefined offset is converted
// out of the integer range.
std::int32_t CPTerrainGrid::ClampedCell(float offset, std::int32_t count) const
{
    // With no cells at all this is 0, so the result is cell 0, which GetCell then answers with the
    // empty cell.
    const std::int32_t last = std::max(count - 1, 0);
    // Written as a negation so that NaN, which fails every comparison, lands in cell 0 along with
    // negative offsets.
    if (!(offset >= 0.0f))
        return 0;
    if (offset >= static_cast<float>(last))
        return last;
    // Truncation picks the cell: 2.7 gives 2. Both bounds have been dealt with, so the conversion
    // can't overflow.
    return static_cast<std::int32_t>(offset);
}

bool CPTerrainGrid::IsInGrid(std::int32_t column, std::int32_t row) const
{
    return column >= 0 && column < m_columns && row >= 0 && row < m_rows;
}

const CPTerrainCell& CPTerrainGrid::GetCell(std::int32_t column, std::int32_t row) const
{
    if (!IsInGrid(column, row))
        return kEmptyCell;
    return m_cells[static_cast<std::size_t>(CellIndex(column, row))];
}

// Below kMaximumCellCount, so the index fits.
std::int32_t CPTerrainGrid::CellIndex(std::int32_t column, std::int32_t row) const
{
    // Filing and GetCell both go through this formula, so the layout can be changed here alone.
    // With 13 rows, column 2 and row 5 give 31.
    return column * m_rows + row;
}

bool CPTerrainGrid::CellHasTriangle(std::int32_t triangle, std::int32_t column,
                                    std::int32_t row) const
{
    const std::span<const std::int32_t> triangles = GetCell(column, row).triangles;
    return std::find(triangles.begin(), triangles.end(), triangle) != triangles.end();
}

float CPTerrainGrid::GetGroundHeight(const D3DXVECTOR3& point) const
{
    const CPTerrainCellIndex cell = GetCellOf(point);
    // Also the search limit: a vertex exactly this far away is not accepted. On equal distances
    // the strict comparison below keeps the vertex met first.
    float bestDistance = kGroundSearchDistance;
    float height = 0.0f;
    for (std::int32_t triangle : GetCell(cell.column, cell.row).triangles)
    {
        for (std::int32_t index : m_triangles[static_cast<std::size_t>(triangle)].indices)
        {
            const D3DXVECTOR3 vertex = VertexAt(index);
            // Measured in three dimensions, so the point's own height affects which vertex wins:
            // one 3 units to the side at the same height beats one 5 units straight below. The
            // result is that vertex's height, with no interpolation across the triangle.
            const float distance = Distance(point, vertex);
            if (distance < bestDistance)
            {
                bestDistance = distance;
                height = vertex.z;
            }
        }
    }
    return height;
}

void CPTerrainGrid::CollectCandidates(const D3DXVECTOR3& minimum, const D3DXVECTOR3& maximum,
                                      CPTerrainCandidates& candidates) const
{
    if (IsEmpty())
    {
        candidates.count = 0;
        // Serials start at 1, so 0 matches no build and the first query after the next Build
        // refills the list.
        candidates.sourceBuild = 0;
        return;
    }
    const std::array<float, 4> bounds = {minimum.x, minimum.y, maximum.x, maximum.y};
    // The count is compared as well, so a list whose count was changed after the fill is filled
    // again. A change to the indices alone would go unnoticed.
    const bool current =
        candidates.sourceBuild == m_build && candidates.sourceCount == candidates.count;
    // Equal bounds lie in the same cells (NaN never compares equal).
    if (current && candidates.sourceBounds == bounds)
        return;
    // Recorded before the region test so that a body that moved within its cells can take the
    // quicker exit above next time. That holds because the list either already fits this region or
    // is refilled below.
    candidates.sourceBounds = bounds;
    const CPTerrainQueryRegion region = RegionOf(minimum, maximum);
    if (current && candidates.sourceRegion == region)
        return;
    // A list cut short by the capacity is recorded like a full one, since the same region would be
    // cut at the same cell again.
    FillCandidates(region, candidates);
    candidates.sourceBuild = m_build;
    candidates.sourceRegion = region;
    candidates.sourceCount = candidates.count;
}

// The cells of the box's minimum, maximum and centre; a cell's column depends
// on x alone and its row on y alone.
CPTerrainQueryRegion CPTerrainGrid::RegionOf(const D3DXVECTOR3& minimum,
                                             const D3DXVECTOR3& maximum) const
{
    const D3DXVECTOR3 centre = minimum + (maximum - minimum) * 0.5f;
    return {{ColumnOf(minimum.x), ColumnOf(maximum.x), ColumnOf(centre.x)},
            {RowOf(minimum.y), RowOf(maximum.y), RowOf(centre.y)}};
}

void CPTerrainGrid::FillCandidates(const CPTerrainQueryRegion& region,
                                   CPTerrainCandidates& candidates) const
{
    candidates.count = 0;
    ProbeCells probes;
    // The box's own cells go in first, so if the list runs out of room it is the surrounding cells
    // that are lost.
    const std::size_t probeCount = CollectProbeCells(region, probes);
    const auto probesEnd = probes.begin() + static_cast<std::ptrdiff_t>(probeCount);
    for (auto probe = probes.begin(); probe != probesEnd; ++probe)
    {
        if (!AppendCell(*probe, candidates))
            return;
    }
    // The scan covers the whole block from one cell below to one cell above the region, inner
    // cells included. A box inside cell (5, 5) reads that cell first and then the 8 around it;
    // near the grid's edge the block is cut off.
    const auto [columnLow, columnHigh] = std::ranges::minmax(region.columns);
    const auto [rowLow, rowHigh] = std::ranges::minmax(region.rows);
    const std::int32_t columnEnd = std::min(m_columns - 1, columnHigh + 1);
    const std::int32_t rowEnd = std::min(m_rows - 1, rowHigh + 1);
    for (std::int32_t column = std::max(0, columnLow - 1); column <= columnEnd; ++column)
    {
        for (std::int32_t row = std::max(0, rowLow - 1); row <= rowEnd; ++row)
        {
            const CPTerrainCellIndex cell{column, row};
            // Only cells are checked for repeats. A triangle filed under several of the cells read
            // appears in the list once for each of them.
            if (std::find(probes.begin(), probesEnd, cell) != probesEnd)
                continue;
            if (!AppendCell(cell, candidates))
                return;
        }
    }
}

// The cells of the box's minimum, maximum, (min x, max y), (max x, min y) and
// centre, each cell once, in that order.
std::size_t CPTerrainGrid::CollectProbeCells(const CPTerrainQueryRegion& region, ProbeCells& cells)
{
    // Positions in the region's arrays; they must match the order in which RegionOf fills them.
    enum Corner : std::size_t
    {
        kMinimum,
        kMaximum,
        kCentre
    };
    const ProbeCells points = {CPTerrainCellIndex{region.columns[kMinimum], region.rows[kMinimum]},
                               CPTerrainCellIndex{region.columns[kMaximum], region.rows[kMaximum]},
                               CPTerrainCellIndex{region.columns[kMinimum], region.rows[kMaximum]},
                               CPTerrainCellIndex{region.columns[kMaximum], region.rows[kMinimum]},
                               CPTerrainCellIndex{region.columns[kCentre], region.rows[kCentre]}};
    std::size_t count = 0;
    for (const CPTerrainCellIndex& cell : points)
    {
        // Compares only with the entries written so far. The rest hold the default cell (0, 0),
        // which would otherwise pass for a cell already taken, and callers must stop at the
        // returned count for the same reason. A box from cell (2, 5) to cell (3, 5) yields 2
        // cells.
        const auto end = cells.begin() + static_cast<std::ptrdiff_t>(count);
        if (std::find(cells.begin(), end, cell) == end)
            cells[count++] = cell;
    }
    return count;
}

bool CPTerrainGrid::AppendCell(const CPTerrainCellIndex& cell,
                               CPTerrainCandidates& candidates) const
{
    const std::span<const std::int32_t> triangles = GetCell(cell.column, cell.row).triangles;
    const auto count = static_cast<std::int32_t>(triangles.size());
    // Checked before copying, so a cell goes in whole or not at all. The list holds at most 999
    // entries: at 990, a cell of 9 fits and a cell of 10 is refused.
    if (candidates.count + count >= CPTerrainCandidates::kCapacity)
        return false;
    std::copy(triangles.begin(), triangles.end(), candidates.indices.begin() + candidates.count);
    candidates.count += count;
    return true;
}
