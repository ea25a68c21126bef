/*
 * Checks the terrain grid from its plane geometry up to the queries a physics world answers with
 * it. Small meshes go through GridOf, which builds a grid that sorts triangles into square cells;
 * the tests then read the cells, the ground height or the candidate list for a box. A candidate
 * list may be passed to several queries, so some tests compare a reused list with a fresh one. The
 * last tests go through the world, where the list is kept in the physics data of the body asked
 * about.
 */
#include "world/PTerrainGrid.h"
#include "world/TerrainPlaneTests.h"

#include "tests/world/PhysicsTestObjects.h"

#include <algorithm>
#include <limits>
#include <set>

namespace
{
const D3DXVECTOR3 kOrigin(0.0f, 0.0f, 0.0f);

// With the default placement, mesh coordinates are already world coordinates, so the expected
// values can be read straight from the mesh.
CPTerrainGrid GridOf(const TestMesh& mesh, const D3DXMATRIX& placement = Identity())
{
    CPTerrainGrid grid;
    grid.Build(mesh.vertices, mesh.indices, placement);
    return grid;
}

// `count` copies of one small triangle lying inside the cell (column, row) of a
// grid whose origin is (0, 0, 0).
void AddTrianglesInCell(TestMesh& mesh, int column, int row, int count)
{
    // Cells are 4 units wide, and the triangle starts 1 unit in and is half a unit long. Column 5
    // gives x from 21 to 21.5, well within 20 to 24, so no neighbouring cell is touched.
    const float x = 4.0f * static_cast<float>(column) + 1.0f;
    const float y = 4.0f * static_cast<float>(row) + 1.0f;
    for (int i = 0; i < count; ++i)
        mesh.Triangle({x, y, 0.0f}, {x + 0.5f, y, 0.0f}, {x, y + 0.5f, 0.0f});
}

// Asks every cell in turn, column by column and row by row within each, so the result comes in
// that order and expected lists must be written the same way.
std::vector<CPTerrainCellIndex> CellsHolding(const CPTerrainGrid& grid, std::int32_t triangle)
{
    std::vector<CPTerrainCellIndex> cells;
    for (std::int32_t column = 0; column < grid.GetColumnCount(); ++column)
    {
        for (std::int32_t row = 0; row < grid.GetRowCount(); ++row)
        {
            if (grid.CellHasTriangle(triangle, column, row))
                cells.push_back({column, row});
        }
    }
    return cells;
}
} // namespace

TEST(TerrainPlaneTests, PointSegmentSideNamesEveryPlace)
{
    const D3DXVECTOR3 a(0.0f, 0.0f, 0.0f);
    const D3DXVECTOR3 b(4.0f, 0.0f, 0.0f);
    struct Case
    {
        D3DXVECTOR3 p;
        SegmentSide side;
    };
    // The fifth and last cases differ only in z: (0, 0, 0) is at the start, while (0, 0, 1) counts
    // as between. The sides are judged in x and y, but being at an end takes z into account as
    // well.
    const Case cases[] = {
        {{2.0f, 1.0f, 0.0f}, SegmentSide::kLeft},
        {{2.0f, -1.0f, 0.0f}, SegmentSide::kRight},
        {{-1.0f, 0.0f, 0.0f}, SegmentSide::kBehindStart},
        {{5.0f, 0.0f, 0.0f}, SegmentSide::kBeyondEnd},
        {{0.0f, 0.0f, 0.0f}, SegmentSide::kAtStart},
        {{4.0f, 0.0f, 0.0f}, SegmentSide::kAtEnd},
        {{2.0f, 0.0f, 0.0f}, SegmentSide::kBetween},
        {{0.0f, 0.0f, 1.0f}, SegmentSide::kBetween},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PointSegmentSide(c.p, a, b), c.side) << c.p.x << "," << c.p.y << "," << c.p.z;
    // Pins the number behind the name, so reordering the enumerators or adding one before this one
    // fails here.
    EXPECT_EQ(static_cast<int>(SegmentSide::kAtEnd), 6);
}

TEST(TerrainPlaneTests, PointInTriangleHoldsInsideAndOnEdgesWhateverTheWinding)
{
    const D3DXVECTOR3 t1(0.0f, 0.0f, 0.0f);
    const D3DXVECTOR3 t2(4.0f, 0.0f, 0.0f);
    const D3DXVECTOR3 t3(0.0f, 4.0f, 0.0f);
    struct Case
    {
        D3DXVECTOR3 p;
        bool inside;
    };
    // The long edge is x + y = 4. The point (2, 2) lies exactly on it and counts as inside, while
    // (3, 3), with a sum of 6, lies beyond it.
    const Case cases[] = {{{1.0f, 1.0f, 0.0f}, true},  {{2.0f, 2.0f, 0.0f}, true},
                          {{2.0f, 0.0f, 0.0f}, true},  {{0.0f, 0.0f, 0.0f}, true},
                          {{3.0f, 3.0f, 0.0f}, false}, {{-0.1f, 1.0f, 0.0f}, false}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(PointInTriangleXY(c.p, t1, t2, t3), c.inside) << c.p.x << "," << c.p.y;
        // Swapping the last two corners reverses the winding of the same triangle, and the answer
        // must stay the same.
        EXPECT_EQ(PointInTriangleXY(c.p, t1, t3, t2), c.inside) << c.p.x << "," << c.p.y;
    }
}

TEST(TerrainPlaneTests, SegmentsCrossOnlyWhenTheyMeet)
{
    struct Case
    {
        D3DXVECTOR3 p1, p2, p3, p4;
        bool cross;
    };
    // A single shared point is enough to cross, but running along the same line is not: the last
    // pair shares everything from x = 2 to x = 4 and still gives false, as parallel segments do.
    const Case cases[] = {
        {{0, 0, 0}, {4, 4, 0}, {0, 4, 0}, {4, 0, 0}, true},   // an X
        {{0, 0, 0}, {4, 0, 0}, {2, 0, 0}, {2, 3, 0}, true},   // touching
        {{0, 0, 0}, {4, 0, 0}, {5, -1, 0}, {5, 1, 0}, false}, // apart
        {{0, 0, 0}, {4, 4, 0}, {0, 1, 0}, {1, 3, 0}, false},  // boxes overlap, lines miss
        {{0, 0, 0}, {4, 0, 0}, {0, 1, 0}, {4, 1, 0}, false},  // parallel
        {{0, 0, 0}, {4, 0, 0}, {2, 0, 0}, {6, 0, 0}, false},  // on one line
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(SegmentsCross(c.p1, c.p2, c.p3, c.p4), c.cross) << c.p3.x << "," << c.p3.y;
        // The order in which the two segments are given must not matter.
        EXPECT_EQ(SegmentsCross(c.p3, c.p4, c.p1, c.p2), c.cross) << c.p3.x << "," << c.p3.y;
    }
}

TEST(TerrainPlaneTests, CellOverlapsTriangleByVertexCornerOrEdge)
{
    // The corners go lower left, lower right, upper left, upper right, which is row by row and not
    // around the square.
    const CellSquare cell{{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {4, 4, 0}};
    struct Case
    {
        D3DXVECTOR3 t1, t2, t3;
        bool overlaps;
    };
    // Each way of overlapping is needed on its own. In the third case the triangle is a strip
    // between y = 2 and y = 2.5: its vertices lie left and right of the square and the square's
    // corners lie above and below it, so only the edge test can find the overlap.
    const Case cases[] = {
        {{1, 1, 0}, {9, 1, 0}, {9, 9, 0}, true},           // a vertex inside
        {{-10, -10, 0}, {20, -10, 0}, {-10, 20, 0}, true}, // the square inside
        {{-2, 2, 0}, {6, 2, 0}, {-2, 2.5f, 0}, true},      // crossed by edges only
        {{5, 5, 0}, {9, 5, 0}, {5, 9, 0}, false},          // apart
        {{5, -1, 0}, {9, -1, 0}, {5, 3, 0}, false},        // beside
    };
    for (const Case& c : cases)
        EXPECT_EQ(CellOverlapsTriangle(cell, c.t1, c.t2, c.t3), c.overlaps) << c.t1.x;
}

TEST(TerrainGrid, VerticesArePlacedByTheWorldMatrix)
{
    TestMesh mesh;
    mesh.Triangle({1.0f, 2.0f, 3.0f}, {2.0f, 2.0f, 3.0f}, {1.0f, 3.0f, 3.0f});
    D3DXMATRIX turn;
    D3DXMatrixRotationZ(&turn, D3DX_PI / 2.0f);
    D3DXMATRIX shift;
    D3DXMatrixTranslation(&shift, 100.0f, 0.0f, -1.0f);
    // D3DX matrices act on row vectors, so the left factor applies first: turn, then shift. The
    // other order would send (1, 2, 3) to (-2, 101, 2) instead of (98, 1, 2).
    const CPTerrainGrid grid = GridOf(mesh, turn * shift);
    ASSERT_EQ(grid.GetVertices().size(), 3u);
    // (1, 2, 3) turned a quarter about z is (-2, 1, 3), then shifted.
    ExpectNear(grid.GetVertices()[0], D3DXVECTOR3(98.0f, 1.0f, 2.0f), 1e-4f);
    ExpectNear(grid.GetVertices()[1], D3DXVECTOR3(98.0f, 2.0f, 2.0f), 1e-4f);
}

TEST(TerrainGrid, TheGridStartsAtOrBelowTheOriginWithTenSpareCells)
{
    struct Case
    {
        float x0, y0, x1, y1, z;
        D3DXVECTOR3 origin;
        std::int32_t columns, rows;
    };
    // On each axis the origin is the smaller of 0 and the lowest vertex, z included, and the count
    // is the extent from there in cells of 4, rounded up, plus 10. In the second case x runs from
    // -10 to 6, which is 16 units or 4 cells, giving 14 columns; y covers 8 units, giving 12 rows.
    const Case cases[] = {
        // Wholly at positive x and y: origin (0, 0, 0); 30 / 4 rounds up to 8.
        {10.0f, 12.0f, 30.0f, 20.0f, 5.0f, {0.0f, 0.0f, 0.0f}, 18, 15},
        {-10.0f, -6.0f, 6.0f, 2.0f, -2.0f, {-10.0f, -6.0f, -2.0f}, 14, 12},
    };
    for (const Case& c : cases)
    {
        TestMesh mesh;
        mesh.Square(c.x0, c.y0, c.x1, c.y1, c.z);
        const CPTerrainGrid grid = GridOf(mesh);
        ExpectNear(grid.GetOrigin(), c.origin, 0.0f);
        EXPECT_EQ(grid.GetColumnCount(), c.columns);
        EXPECT_EQ(grid.GetRowCount(), c.rows);
    }
}

TEST(TerrainGrid, AFarStrayVertexWidensTheCellsToKeepTheGridBounded)
{
    for (const float stray : {1e5f, 1e10f})
    {
        SCOPED_TRACE(stray);
        TestMesh mesh;
        mesh.Square(-20.0f, -20.0f, 20.0f, 20.0f, 3.0f);
        // No index names this vertex, so it belongs to no triangle, yet it still stretches the
        // bounds. At 4 units a cell, 1e5 alone would ask for about 25000 columns and as many rows.
        mesh.vertices.push_back(VertexAt(stray, stray, 0.0f));
        const CPTerrainGrid grid = GridOf(mesh);
        // The cast comes before the multiplication so that the product is formed in 64 bits.
        const std::int64_t cells =
            static_cast<std::int64_t>(grid.GetColumnCount()) * grid.GetRowCount();
        EXPECT_LE(cells, CPTerrainGrid::kMaximumCellCount);
        // Cells half as wide would be too many: the width grew no more than needed.
        EXPECT_GT(4 * cells, CPTerrainGrid::kMaximumCellCount);
        EXPECT_GT(grid.GetCellSize(), CPTerrainGrid::kBaseCellSize);
        // The far edge of the last column must still reach the stray vertex, so the grid is kept
        // small by wider cells and not by cutting off the bounds.
        EXPECT_GE(grid.GetOrigin().x +
                      grid.GetCellSize() * static_cast<float>(grid.GetColumnCount()),
                  stray);
        // The corners of the square are all at height 3 and the stray vertex is at 0, so the
        // answer stays 3 however many units a cell now spans.
        for (const D3DXVECTOR3& point :
             {D3DXVECTOR3(1.0f, 1.0f, 0.0f), D3DXVECTOR3(-19.0f, 18.0f, 0.0f)})
            EXPECT_EQ(grid.GetGroundHeight(point), 3.0f) << point.x << "," << point.y;
    }
}

TEST(TerrainGrid, NonFiniteVerticesLeaveTheBoundsToTheFiniteOnes)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    TestMesh mesh;
    mesh.Square(-10.0f, -6.0f, 6.0f, 2.0f, -2.0f);
    // The finite x and y parts of these vertices lie within the square, so they could not move the
    // bounds even if they were counted. The expected origin and counts are those of the square
    // alone.
    for (const D3DXVECTOR3& odd : {D3DXVECTOR3(inf, 0.0f, 0.0f), D3DXVECTOR3(0.0f, -inf, 0.0f),
                                   D3DXVECTOR3(1.0f, 1.0f, -inf), D3DXVECTOR3(nan, nan, nan)})
        mesh.vertices.push_back(VertexAt(odd.x, odd.y, odd.z));
    const CPTerrainGrid grid = GridOf(mesh);
    ExpectNear(grid.GetOrigin(), D3DXVECTOR3(-10.0f, -6.0f, -2.0f), 0.0f);
    EXPECT_EQ(grid.GetColumnCount(), 14);
    EXPECT_EQ(grid.GetRowCount(), 12);
    EXPECT_EQ(grid.GetCellSize(), CPTerrainGrid::kBaseCellSize);
}

TEST(TerrainGrid, ATriangleWithANonFiniteVertexIsFiledNowhere)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    TestMesh mesh;
    mesh.Triangle({1.0f, 1.0f, 0.0f}, {2.0f, 1.0f, 0.0f}, {1.0f, 2.0f, 0.0f});
    mesh.Triangle({1.0f, 1.0f, 0.0f}, {2.0f, 1.0f, 0.0f}, {nan, 2.0f, 0.0f});
    // Here only z is infinite. The x and y position would fit a cell, but the triangle must still
    // be left out.
    mesh.Triangle({1.0f, 1.0f, inf}, {2.0f, 1.0f, 0.0f}, {1.0f, 2.0f, 0.0f});
    mesh.Triangle({1.0f, 1.0f, 0.0f}, {-inf, 1.0f, 0.0f}, {1.0f, 2.0f, 0.0f});
    const CPTerrainGrid grid = GridOf(mesh);
    // The bad triangles keep their places in the list, so the index of a triangle still matches
    // its triple in the mesh; only the cells leave them out.
    ASSERT_EQ(grid.GetTriangles().size(), 4u);
    EXPECT_EQ(CellsHolding(grid, 0).size(), 1u);
    for (std::int32_t triangle : {1, 2, 3})
        EXPECT_TRUE(CellsHolding(grid, triangle).empty()) << triangle;
}

TEST(TerrainGrid, TrianglesComeFromIndexTriplesInTheKitsLayout)
{
    TestMesh mesh;
    mesh.Square(0.0f, 0.0f, 4.0f, 4.0f, 0.0f);
    // Two indices left over after the last full triple make no triangle: 8 indices still give 2.
    mesh.indices.push_back(0);
    mesh.indices.push_back(1);
    const CPTerrainGrid grid = GridOf(mesh);
    ASSERT_EQ(grid.GetTriangles().size(), 2u);
    const PhysicsKitTerrainTriangle& second = grid.GetTriangles()[1];
    EXPECT_EQ(second.indices[0], 3);
    EXPECT_EQ(second.indices[1], 4);
    EXPECT_EQ(second.indices[2], 5);
    EXPECT_EQ(second.materialId, 0);
    EXPECT_EQ(second.flag, 0);
    EXPECT_EQ(second.userData, 0);
    // The kit's user data field has to be wide enough for a pointer.
    static_assert(sizeof(second.userData) == sizeof(void*));
}

TEST(TerrainGrid, ATriangleNamingAMissingVertexIsFiledNowhere)
{
    TestMesh mesh;
    mesh.Triangle({1.0f, 1.0f, 0.0f}, {2.0f, 1.0f, 0.0f}, {1.0f, 2.0f, 0.0f});
    // The mesh has vertices 0 to 2 only, so index 7 points past the end. The triangle stays in the
    // list, but filing it would mean reading a vertex that does not exist.
    mesh.indices.insert(mesh.indices.end(), {0, 1, 7});
    const CPTerrainGrid grid = GridOf(mesh);
    ASSERT_EQ(grid.GetTriangles().size(), 2u);
    EXPECT_EQ(CellsHolding(grid, 0).size(), 1u);
    EXPECT_TRUE(CellsHolding(grid, 1).empty());
}

TEST(TerrainGrid, PointsMapToTheirCellClampedToTheGrid)
{
    TestMesh mesh;
    mesh.Square(-10.0f, -10.0f, 10.0f, 10.0f, 0.0f); // origin (-10, -10), 15 x 15 cells
    const CPTerrainGrid grid = GridOf(mesh);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        D3DXVECTOR3 point;
        CPTerrainCellIndex cell;
    };
    // A cell index is the distance from the origin divided by 4 and rounded down: x = -6.1 is 3.9
    // from -10 and falls in column 0, while y = -2 is 8 away and starts row 2. Converting 1e30 or
    // NaN directly to an integer is undefined in C++, yet the results must be the last column and
    // cell (0, 0).
    const Case cases[] = {
        {{-10.0f, -10.0f, 0.0f}, {0, 0}}, {{-6.1f, -2.0f, 0.0f}, {0, 2}},
        {{3.9f, 9.99f, 0.0f}, {3, 4}},    {{-1e9f, 1e9f, 0.0f}, {0, 14}},
        {{1e30f, -50.0f, 0.0f}, {14, 0}}, {{nan, nan, 0.0f}, {0, 0}},
    };
    for (const Case& c : cases)
    {
        const CPTerrainCellIndex cell = grid.GetCellOf(c.point);
        EXPECT_EQ(cell.column, c.cell.column) << c.point.x << "," << c.point.y;
        EXPECT_EQ(cell.row, c.cell.row) << c.point.x << "," << c.point.y;
    }
}

TEST(TerrainGrid, ASmallTriangleIsFiledUnderItsOwnCellOnly)
{
    TestMesh mesh;
    mesh.Triangle({5.0f, 5.0f, 0.0f}, {7.0f, 5.0f, 0.0f}, {5.0f, 7.0f, 0.0f});
    const CPTerrainGrid grid = GridOf(mesh);
    // Cell (1, 1) spans 4 to 8 on both axes and the triangle spans 5 to 7, so it stays clear of
    // every border.
    const std::vector<CPTerrainCellIndex> expected = {{1, 1}};
    EXPECT_EQ(CellsHolding(grid, 0), expected);
}

TEST(TerrainGrid, ALargeTriangleIsFiledUnderTheCellsItCovers)
{
    TestMesh mesh;
    mesh.Triangle({0.5f, 0.5f, 0.0f}, {20.5f, 0.5f, 0.0f}, {0.5f, 20.5f, 0.0f});
    const CPTerrainGrid grid = GridOf(mesh);
    struct Case
    {
        CPTerrainCellIndex cell;
        bool filed;
    };
    // Inside: x + y <= 21 with x, y >= 0.5.
    const Case cases[] = {
        {{1, 1}, true},  // wholly inside
        {{2, 2}, true},  // lower-left corner (8, 8) inside
        {{4, 1}, true},  // corner (16, 4) inside
        {{5, 0}, true},  // holds the vertex (20.5, 0.5)
        {{3, 3}, false}, // nearest corner (12, 12) beyond the long edge
        {{4, 2}, false}, // nearest corner (16, 8) beyond it
    };
    for (const Case& c : cases)
        EXPECT_EQ(grid.CellHasTriangle(0, c.cell.column, c.cell.row), c.filed)
            << c.cell.column << "," << c.cell.row;
}

TEST(TerrainGrid, CellsCrossedOnlyByAnEdgeHoldTheTriangle)
{
    TestMesh mesh;
    // A sliver at most half a unit high within row 0. Its vertices are in columns 0 and 7, and no
    // cell corner lies in it, so columns 1 to 6 are found only by their crossing with the edges.
    mesh.Triangle({0.5f, 2.0f, 0.0f}, {30.5f, 2.0f, 0.0f}, {0.5f, 2.5f, 0.0f});
    const CPTerrainGrid grid = GridOf(mesh);
    std::vector<CPTerrainCellIndex> expected;
    for (std::int32_t column = 0; column <= 7; ++column)
        expected.push_back({column, 0});
    EXPECT_EQ(CellsHolding(grid, 0), expected);
}

TEST(TerrainGrid, NoTriangleIsFiledTwiceInACell)
{
    TestMesh mesh;
    // The squares meet exactly on cell borders, and the large triangle below has its vertices on
    // cell corners. Such triangles can meet a cell by vertex, corner and edge at once, which is
    // where a second entry could slip in.
    for (int i = 0; i < 6; ++i)
        mesh.Square(4.0f * static_cast<float>(i), 0.0f, 4.0f * static_cast<float>(i + 1), 8.0f,
                    static_cast<float>(i));
    mesh.Triangle({0.0f, 0.0f, 0.0f}, {24.0f, 0.0f, 0.0f}, {0.0f, 8.0f, 0.0f});
    const CPTerrainGrid grid = GridOf(mesh);
    for (std::int32_t column = 0; column < grid.GetColumnCount(); ++column)
    {
        for (std::int32_t row = 0; row < grid.GetRowCount(); ++row)
        {
            const std::span<const std::int32_t> triangles = grid.GetCell(column, row).triangles;
            // A set drops repeats, so the sizes agree only when the cell lists each triangle once.
            const std::set<std::int32_t> distinct(triangles.begin(), triangles.end());
            EXPECT_EQ(distinct.size(), triangles.size()) << column << "," << row;
        }
    }
}

TEST(TerrainGrid, GroundHeightIsThatOfTheNearestVertexOfTheCell)
{
    TestMesh mesh;
    mesh.vertices = {VertexAt(0.0f, 0.0f, 1.0f), VertexAt(8.0f, 0.0f, 2.0f),
                     VertexAt(0.0f, 8.0f, 3.0f), VertexAt(8.0f, 8.0f, 4.0f)};
    mesh.indices = {0, 1, 2, 1, 3, 2};
    const CPTerrainGrid grid = GridOf(mesh);
    struct Case
    {
        D3DXVECTOR3 point;
        float height;
    };
    // The height is taken from a vertex, not interpolated: the slope at (1, 1) is 1.375 high, but
    // the nearest vertex, (0, 0), gives 1. The point (100, 100) is clamped to the last cell, which
    // holds no triangle, and so gets 0.
    const Case cases[] = {
        {{1.0f, 1.0f, 0.0f}, 1.0f}, {{7.0f, 7.0f, 0.0f}, 4.0f},
        {{7.0f, 1.0f, 0.0f}, 2.0f}, {{1.0f, 6.5f, 0.0f}, 3.0f},
        {{8.0f, 0.0f, 2.0f}, 2.0f}, {{100.0f, 100.0f, 0.0f}, 0.0f}, // an empty edge cell
    };
    for (const Case& c : cases)
        EXPECT_EQ(grid.GetGroundHeight(c.point), c.height) << c.point.x << "," << c.point.y;
}

TEST(TerrainGrid, GroundHeightIgnoresVerticesFartherThanTheSearchDistance)
{
    TestMesh mesh;
    mesh.Triangle({0.0f, 0.0f, 5.0f}, {2200.0f, 0.0f, 5.0f}, {0.0f, 2200.0f, 5.0f});
    const CPTerrainGrid grid = GridOf(mesh);
    // Proves that the point below falls in a cell with a triangle, 1100 / 4 = 275 and 1000 / 4 =
    // 250. The height of 0 then comes from the distance, as the nearest vertex is about 1487 units
    // away, and not from an empty cell.
    ASSERT_TRUE(grid.CellHasTriangle(0, 275, 250));
    EXPECT_EQ(grid.GetGroundHeight(D3DXVECTOR3(1100.0f, 1000.0f, 0.0f)), 0.0f);
    EXPECT_EQ(grid.GetGroundHeight(D3DXVECTOR3(1.0f, 1.0f, 0.0f)), 5.0f);
}

TEST(TerrainGrid, AnEmptyGridHasGroundHeightZeroAndNoCandidates)
{
    CPTerrainGrid grid;
    EXPECT_TRUE(grid.IsEmpty());
    EXPECT_EQ(grid.GetGroundHeight(D3DXVECTOR3(3.0f, 4.0f, 5.0f)), 0.0f);
    const CPTerrainCellIndex cell = grid.GetCellOf(D3DXVECTOR3(3.0f, 4.0f, 5.0f));
    EXPECT_EQ(cell.column, 0);
    EXPECT_EQ(cell.row, 0);
    EXPECT_TRUE(grid.GetCell(0, 0).triangles.empty());
    EXPECT_FALSE(grid.CellHasTriangle(0, 0, 0));
    CPTerrainCandidates candidates;
    // A count left over from before, so that the query has to write the zero itself.
    candidates.count = 7;
    grid.CollectCandidates(kOrigin, D3DXVECTOR3(1.0f, 1.0f, 1.0f), candidates);
    EXPECT_EQ(candidates.count, 0);
}

TEST(TerrainGrid, CandidatesComeFromTheProbeCellsThenTheRingAroundThem)
{
    TestMesh mesh;
    // Triangles are numbered in the order they are added, which differs from the order in which
    // their cells are visited. Triangle 4 must therefore come out second, ahead of the ring.
    AddTrianglesInCell(mesh, 5, 5, 1); // triangle 0: the body's cell
    AddTrianglesInCell(mesh, 4, 4, 1); // triangle 1: first ring cell
    AddTrianglesInCell(mesh, 6, 6, 1); // triangle 2: last ring cell
    AddTrianglesInCell(mesh, 8, 8, 1); // triangle 3: beyond the ring
    AddTrianglesInCell(mesh, 6, 5, 1); // triangle 4: the maximum's cell
    const CPTerrainGrid grid = GridOf(mesh);
    CPTerrainCandidates candidates;
    grid.CollectCandidates(D3DXVECTOR3(21.0f, 21.0f, 0.0f), D3DXVECTOR3(24.5f, 22.0f, 1.0f),
                           candidates);
    // Probes: (5, 5) and (6, 5); the ring spans columns 4 to 7 and rows 4 to 6.
    const std::vector<std::int32_t> expected = {0, 4, 1, 2};
    // Only the first `count` entries belong to the list, so the comparison stops there.
    EXPECT_EQ(std::vector<std::int32_t>(candidates.indices.begin(),
                                        candidates.indices.begin() + candidates.count),
              expected);
}

TEST(TerrainGrid, TheCellThatWouldFillTheListEndsIt)
{
    struct Case
    {
        int inBodyCell;
        int inNextCell;
        std::int32_t count;
    };
    // A cell is taken whole or not at all. 990 + 20 would pass the limit, so none of the 20 are
    // added; 979 + 20 = 999 still fits; a first cell of 1000 is already too many and leaves the
    // list empty.
    const Case cases[] = {{990, 20, 990}, {979, 20, 999}, {1000, 0, 0}};
    for (const Case& c : cases)
    {
        TestMesh mesh;
        AddTrianglesInCell(mesh, 5, 5, c.inBodyCell);
        AddTrianglesInCell(mesh, 4, 4, c.inNextCell);
        const CPTerrainGrid grid = GridOf(mesh);
        CPTerrainCandidates candidates;
        grid.CollectCandidates(D3DXVECTOR3(21.0f, 21.0f, 0.0f), D3DXVECTOR3(22.0f, 22.0f, 1.0f),
                               candidates);
        EXPECT_EQ(candidates.count, c.count) << c.inBodyCell << "+" << c.inNextCell;
    }
}

TEST(TerrainGrid, HugeOrFarBoundsStayWithinTheGridAndTheList)
{
    TestMesh mesh;
    // 1600 squares give 3200 triangles, several times what one list can hold, so a box over the
    // whole mesh has to stop early.
    for (int x = 0; x < 40; ++x)
    {
        for (int y = 0; y < 40; ++y)
            mesh.Square(2.0f * static_cast<float>(x), 2.0f * static_cast<float>(y),
                        2.0f * static_cast<float>(x + 1), 2.0f * static_cast<float>(y + 1), 0.0f);
    }
    const CPTerrainGrid grid = GridOf(mesh);
    const float big = 1e9f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        D3DXVECTOR3 minimum;
        D3DXVECTOR3 maximum;
        bool some;
    };
    // The mesh fills 20 x 20 cells of a 30 x 30 grid. A box far out on the positive side is
    // clamped to the last, spare cells and finds nothing, while one far out on the negative side,
    // or made of NaN, ends up at cell (0, 0), which has triangles.
    const Case cases[] = {
        {{-big, -big, -big}, {big, big, big}, true},
        {{10.0f, 10.0f, 0.0f}, {70.0f, 70.0f, 1.0f}, true},
        {{1000.0f, 1000.0f, 0.0f}, {1001.0f, 1001.0f, 1.0f}, false},    // empty edge cells
        {{-1001.0f, -1001.0f, 0.0f}, {-1000.0f, -1000.0f, 1.0f}, true}, // the corner cell
        {{nan, nan, nan}, {nan, nan, nan}, true},
    };
    const auto triangleCount = static_cast<std::int32_t>(grid.GetTriangles().size());
    for (const Case& c : cases)
    {
        CPTerrainCandidates candidates;
        grid.CollectCandidates(c.minimum, c.maximum, candidates);
        // The count stays strictly below the capacity, even for the box that covers everything.
        EXPECT_LT(candidates.count, CPTerrainCandidates::kCapacity);
        EXPECT_EQ(candidates.count > 0, c.some) << c.minimum.x;
        EXPECT_TRUE(std::all_of(
            candidates.indices.begin(), candidates.indices.begin() + candidates.count,
            [triangleCount](std::int32_t index) { return index >= 0 && index < triangleCount; }));
    }
}

namespace
{
// Copies just the used part of the list, so that comparing two results ignores whatever lies
// behind the count.
std::vector<std::int32_t> ListOf(const CPTerrainCandidates& candidates)
{
    return {candidates.indices.begin(), candidates.indices.begin() + candidates.count};
}

// The candidates a list that has never been used gets.
std::vector<std::int32_t> FreshCandidates(const CPTerrainGrid& grid, const D3DXVECTOR3& minimum,
                                          const D3DXVECTOR3& maximum)
{
    // A new list carries nothing over from an earlier query, which makes its result the reference
    // for reused ones.
    CPTerrainCandidates candidates;
    grid.CollectCandidates(minimum, maximum, candidates);
    return ListOf(candidates);
}

// Squares of 2 units over 40 x 40 units on a slope, every fifth one left out
// (which ones depends on `gaps`), so that neighbouring cells hold different
// triangles.
TestMesh SlopedMesh(float rise, int gaps)
{
    TestMesh mesh;
    for (int x = 0; x < 20; ++x)
    {
        for (int y = 0; y < 20; ++y)
        {
            // Stepping y by 1 moves the sum by 3, so any five squares in a row lose exactly one.
            // In the first column the gaps start at y = 0 for `gaps` 0 and at y = 1 for `gaps` 2,
            // so the two meshes differ in the same cell.
            if ((x * 7 + y * 3 + gaps) % 5 == 0)
                continue;
            mesh.Square(2.0f * static_cast<float>(x), 2.0f * static_cast<float>(y),
                        2.0f * static_cast<float>(x + 1), 2.0f * static_cast<float>(y + 1),
                        rise * static_cast<float>(x));
        }
    }
    return mesh;
}
} // namespace

TEST(TerrainGrid, AReusedListAlwaysHoldsWhatAFreshListWouldGet)
{
    const CPTerrainGrid flat = GridOf(SlopedMesh(0.0f, 0));
    const CPTerrainGrid sloped = GridOf(SlopedMesh(0.5f, 2));
    CPTerrainCandidates reused;
    // A fixed seed with unsigned arithmetic, which wraps, gives a repeatable sequence. Each call
    // takes 16 bits of it and returns a value from 0 up to, but not including, `range`.
    std::uint32_t seed = 7;
    const auto next = [&seed](float range)
    {
        seed = seed * 1103515245u + 12345u;
        return range * static_cast<float>((seed >> 8) & 0xFFFF) / 65536.0f;
    };
    for (int query = 0; query < 2000; ++query)
    {
        // Mostly small steps, so that many queries stay in the cells of the one before.
        const bool jump = query % 16 == 0;
        // The grid changes every 300 queries, so the reused list also meets a new grid in the
        // normal course of the loop.
        const CPTerrainGrid& grid = (query / 300) % 2 == 0 ? flat : sloped;
        // With a jump the corner lies anywhere from -10 to 50 in x and y. Without one it stays
        // between -10 and -9, and since the box adds less than 9 units, both corners are clamped
        // to cell (0, 0) time after time.
        const D3DXVECTOR3 minimum(next(jump ? 60.0f : 1.0f) - 10.0f,
                                  next(jump ? 60.0f : 1.0f) - 10.0f, next(50.0f) - 20.0f);
        const D3DXVECTOR3 maximum = minimum + D3DXVECTOR3(next(9.0f), next(9.0f), next(3.0f));
        grid.CollectCandidates(minimum, maximum, reused);
        ASSERT_EQ(ListOf(reused), FreshCandidates(grid, minimum, maximum)) << query;
        // The very same box again, on the other grid.
        const CPTerrainGrid& other = &grid == &flat ? sloped : flat;
        other.CollectCandidates(minimum, maximum, reused);
        ASSERT_EQ(ListOf(reused), FreshCandidates(other, minimum, maximum)) << query;
    }
}

TEST(TerrainGrid, AListChangedByItsHolderOrBuiltForAnotherGridIsFilledAfresh)
{
    TestMesh first;
    AddTrianglesInCell(first, 5, 5, 2);
    TestMesh second;
    AddTrianglesInCell(second, 5, 5, 3);
    CPTerrainGrid grid = GridOf(first);
    const D3DXVECTOR3 minimum(21.0f, 21.0f, 0.0f);
    const D3DXVECTOR3 maximum(22.0f, 22.0f, 1.0f);
    CPTerrainCandidates candidates;
    grid.CollectCandidates(minimum, maximum, candidates);
    ASSERT_EQ(candidates.count, 2);

    // The box and the grid are unchanged, so only the altered count can tell the query that the
    // list no longer holds its own result.
    candidates.count = 1;
    grid.CollectCandidates(minimum, maximum, candidates);
    EXPECT_EQ(candidates.count, 2);

    // The grid object, its bounds and the cells asked for all stay the same, and only the
    // triangles change. Neither the address of the grid nor the cell range is enough to recognise
    // a list that is still good.
    grid.Build(second.vertices, second.indices, Identity());
    grid.CollectCandidates(minimum, maximum, candidates);
    EXPECT_EQ(candidates.count, 3);

    // Clearing must also invalidate the list; otherwise it would go on naming triangles that are
    // gone.
    grid.Clear();
    grid.CollectCandidates(minimum, maximum, candidates);
    EXPECT_EQ(candidates.count, 0);
}

// The list does not depend on height: a body high above the ground or below
// it keeps the ground under it as candidates.
TEST(TerrainGrid, CandidatesDoNotDependOnTheHeightOfTheBox)
{
    const CPTerrainGrid grid = GridOf(SlopedMesh(0.5f, 0));
    const std::vector<std::int32_t> onGround =
        FreshCandidates(grid, D3DXVECTOR3(11.0f, 13.0f, 0.0f), D3DXVECTOR3(12.0f, 14.0f, 1.0f));
    // Two empty lists would be equal at every height and prove nothing.
    ASSERT_FALSE(onGround.empty());
    for (const float height : {2000.0f, -2000.0f})
    {
        EXPECT_EQ(FreshCandidates(grid, D3DXVECTOR3(11.0f, 13.0f, height),
                                  D3DXVECTOR3(12.0f, 14.0f, height + 1.0f)),
                  onGround)
            << height;
    }
}

TEST(TerrainQuery, FillsTheBodysPhysicsDataAndHandsOverTheWorldsArrays)
{
    ScopedWeightDiv weightDiv(1);
    CPPhysicsWorld world;
    TestMesh mesh;
    AddTrianglesInCell(mesh, 5, 5, 3);
    BuildTerrain(world, mesh);
    CreateLevelWorld(world);
    PhysicalObject crate("crate");
    crate.WithBox(1.0f, 1.0f, 1.0f, 1.0f);
    world.AddObject(crate.object.get(), true, CPPhysicsWorld::kWorldMaterial);
    PhysicsKitTerrainCandidates answer;
    // The query is called directly with a box over cell (5, 5), where the three triangles lie; the
    // world does not have to be stepped.
    world.QueryTerrainTriangles({21.0f, 21.0f, 0.0f}, {22.0f, 22.0f, 1.0f},
                                *crate.data->GetRigidBody(), answer);
    const CPTerrainCandidates& candidates = crate.data->GetTerrainCandidates();
    EXPECT_EQ(candidates.count, 3);
    // The answer points into the physics data and the terrain and copies nothing, so its pointers
    // are good only while those arrays stay in place.
    EXPECT_EQ(answer.candidates, candidates.indices.data());
    EXPECT_EQ(answer.candidateCount, 3);
    EXPECT_EQ(answer.triangles, world.GetTerrain().GetTriangles().data());
    EXPECT_EQ(answer.triangleCount, 3);
    EXPECT_EQ(answer.vertices, world.GetTerrain().GetVertices().data());
    // Each triangle brings three vertices of its own: 3 * 3 = 9.
    EXPECT_EQ(answer.vertexCount, 9);
}

TEST(TerrainQuery, ABodyWithoutALiveObjectGetsNoCandidates)
{
    ScopedWeightDiv weightDiv(1);
    CPPhysicsWorld world;
    TestMesh mesh;
    AddTrianglesInCell(mesh, 5, 5, 3);
    BuildTerrain(world, mesh);
    CreateLevelWorld(world);
    PhysicalObject crate("crate");
    crate.WithBox(1.0f, 1.0f, 1.0f, 1.0f);
    // The body is made from the data alone and no object is added to the world, although the box
    // lies over three triangles that would otherwise be found.
    world.AddBodyFromData(*crate.data, kOrigin, kNoRotation, true, CPPhysicsWorld::kWorldMaterial);
    PhysicsKitTerrainCandidates answer;
    world.QueryTerrainTriangles({21.0f, 21.0f, 0.0f}, {22.0f, 22.0f, 1.0f},
                                *crate.data->GetRigidBody(), answer);
    EXPECT_EQ(answer.candidates, nullptr);
    EXPECT_EQ(answer.candidateCount, 0);

    // A body whose object now holds other physics data gets none either.
    CPPhysicData other(crate.object.get());
    // The body now leads to an object, but that object is then given `other`. The data reached
    // through it is no longer the data this body was made from, so it must not be filled.
    crate.data->GetRigidBody()->SetUserData(crate.object.get());
    crate.object->SetPhysicData(&other);
    world.QueryTerrainTriangles({21.0f, 21.0f, 0.0f}, {22.0f, 22.0f, 1.0f},
                                *crate.data->GetRigidBody(), answer);
    EXPECT_EQ(answer.candidates, nullptr);
    // Puts the crate's own data back before `other` goes out of scope. Being declared later,
    // `other` is destroyed before the crate, whose object would be left pointing to it.
    crate.object->SetPhysicData(crate.data.get());
}

TEST(TerrainQuery, WorldGroundHeightBeforeAnyTerrainIsZero)
{
    // No terrain has been built and no level world created, so the world has to answer as an empty
    // grid does: height 0, no triangles and cell (0, 0).
    CPPhysicsWorld world;
    EXPECT_EQ(world.GetGroundHeight(D3DXVECTOR3(1.0f, 2.0f, 3.0f)), 0.0f);
    EXPECT_TRUE(world.GetCell(0, 0).triangles.empty());
    EXPECT_FALSE(world.CellHasTriangle(0, 0, 0));
    const CPTerrainCellIndex cell = world.GetCellOf(D3DXVECTOR3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(cell.column, 0);
    EXPECT_EQ(cell.row, 0);
}
