/*
 * Lays a car's shadow decal over small generated terrains and checks the vertices, indices and
 * texture coordinates that come out. A mesh becomes a terrain grid, a candidate list names some of
 * its triangles by number, and the decal is built from those two and the car's world matrix. The
 * fixture's tests hand over grid and list directly, while the last test lets a simulated body
 * supply them through g_PhysicsWorld. The shadow object lives through a whole test, so several
 * tests fill it first and then check whether the next build replaces, clears or keeps the old
 * decal.
 */
#include "car/PShadowDecal.h"
#include "core/FrameLoop.h"
#include "core/Globals.h"

#include "tests/support/ScopedRuntime.h"
#include "tests/world/PhysicsTestObjects.h"

#include <cmath>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace
{
constexpr float kTolerance = 1e-4f;
// The car of these tests: half extents 1, 2 and 0.5, so its footprint is
// 2.2 by 4.2 units.
const D3DXVECTOR3 kHalfExtents(1.0f, 2.0f, 0.5f);

// Places the car with its centre at (x, y, z), turned by the given radians about the vertical axis
// only. The car therefore stays upright even over sloped ground, and its footprint is centred on
// (x, y).
D3DXMATRIX CarMatrix(float x, float y, float z, float turn = 0.0f)
{
    D3DXMATRIX rotation;
    D3DXMATRIX translation;
    D3DXMatrixRotationZ(&rotation, turn);
    D3DXMatrixTranslation(&translation, x, y, z);
    // D3DX matrices apply from left to right, so the car turns about its own centre before it
    // moves. The other order would swing its position round the world origin.
    return rotation * translation;
}

// A terrain of 2 x 2 squares from (x0, y0) to (x1, y1), each vertex at the
// height the function gives.
TestMesh GroundMesh(float x0, float y0, float x1, float y1,
                    const std::function<float(float, float)>& height)
{
    TestMesh mesh;
    for (float x = x0; x < x1; x += 2.0f)
    {
        for (float y = y0; y < y1; y += 2.0f)
        {
            // Both triangles of a square take their corners from the same height function, so
            // neighbours meet without gaps along the shared diagonal from (x + 2, y) to (x, y +
            // 2).
            const auto at = [&height](float px, float py)
            { return D3DXVECTOR3(px, py, height(px, py)); };
            mesh.Triangle(at(x, y), at(x + 2, y), at(x, y + 2));
            mesh.Triangle(at(x + 2, y), at(x + 2, y + 2), at(x, y + 2));
        }
    }
    return mesh;
}

// The identity matrix leaves the mesh where it is, so the tests can compare decal positions with
// mesh coordinates directly.
CPTerrainGrid GridOf(const TestMesh& mesh)
{
    CPTerrainGrid grid;
    grid.Build(mesh.vertices, mesh.indices, Identity());
    return grid;
}

// Count is both the number of entries and the next free slot. The length is not checked here, so
// callers must pass no more triangles than the list can hold.
CPTerrainCandidates ListOf(std::initializer_list<std::int32_t> triangles)
{
    CPTerrainCandidates list;
    for (const std::int32_t triangle : triangles)
        list.indices[static_cast<std::size_t>(list.count++)] = triangle;
    return list;
}

// The texture coordinates of the decal at the point, interpolated over the
// decal triangle whose xy span holds it; false when none does.
bool DecalTextureAt(const CPRenderObject& decal, const D3DXVECTOR2& point, D3DXVECTOR2& texture)
{
    // Vertices are read three at a time without the index buffer, which works because the decal
    // shares no vertices between triangles: its indices simply run 0, 1, 2, 3 and so on.
    const auto& v = decal.GetVertices();
    for (std::size_t first = 0; first + 2 < v.size(); first += 3)
    {
        const D3DXVECTOR3& a = v[first].position;
        const D3DXVECTOR3& b = v[first + 1].position;
        const D3DXVECTOR3& c = v[first + 2].position;
        // Solves point = a + s(b - a) + t(c - a) in the xy plane. The signed determinant divides
        // both weights, so the winding of the triangle does not matter.
        const float det = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        const float s = ((point.x - a.x) * (c.y - a.y) - (c.x - a.x) * (point.y - a.y)) / det;
        const float t = ((b.x - a.x) * (point.y - a.y) - (point.x - a.x) * (b.y - a.y)) / det;
        // The small margin keeps a point on an edge shared by two triangles from being missed by
        // both through rounding.
        if (s < -1e-5f || t < -1e-5f || s + t > 1.0f + 1e-5f)
            continue;
        texture = v[first].texture0 + s * (v[first + 1].texture0 - v[first].texture0) +
                  t * (v[first + 2].texture0 - v[first].texture0);
        return true;
    }
    return false;
}

class ShadowDecalTest : public testing::Test
{
protected:
    // The box is centred on the object's origin, so a car matrix with z = 0.5 puts the bottom of
    // the box at height 0.
    ShadowDecalTest() { car.SetBoundingBox(CPOrientedBox(D3DXVECTOR3(), kHalfExtents)); }

    // Passes the list and grid straight to the decal builder, so these tests need no physics world
    // and can supply lists that a terrain query would not give.
    void Build(const D3DXMATRIX& world, const CPTerrainCandidates& list, const CPTerrainGrid& grid)
    {
        CPShadowDecal::BuildShadowDecal(shadow, car, world, list, grid);
    }

    // Builds the decal from the triangles the terrain query lists for the
    // car's box at that pose.
    void BuildOnGround(const D3DXMATRIX& world, const CPTerrainGrid& grid)
    {
        const D3DXVECTOR3 centre(world._41, world._42, world._43);
        // The reach is the half diagonal, sqrt(1 + 4 + 0.25) or about 2.29, so the queried cube
        // holds the box at any heading.
        const float reach = D3DXVec3Length(&kHalfExtents);
        CPTerrainCandidates list;
        grid.CollectCandidates(centre - D3DXVECTOR3(reach, reach, reach),
                               centre + D3DXVECTOR3(reach, reach, reach), list);
        // A failed assertion here leaves only this helper, not the test that called it, and the
        // decal of the previous build then stays in place.
        ASSERT_GT(list.count, 0);
        Build(world, list, grid);
    }

    CPGameObject car{"car"};
    // Kept from one build to the next within a test, while each test starts with a new fixture and
    // thus an empty decal.
    CPRenderObject shadow{nullptr};
};
} // namespace

// The fitted frame must cover the parallelogram of the two edges both at the origin and moved to
// the point. For the car footprint the second edge reaches from 7.9 to 11.9 + 0.2 = 12.1, which
// makes it 4.2 long.
TEST(ShadowDecalFrame, FitDecalFrameCoversBothPlacesOfTheEdges)
{
    struct Case
    {
        const char* name;
        CPDecalFrame frame;
        D3DXVECTOR2 point;
        CPDecalFrame fitted;
    };
    // An edge of zero length is replaced by the offset from the origin to the point. Parallel
    // edges are first merged into one: (2, 0) and (-2, 0) span -2 to 2, so the origin moves to
    // (-2, 0), the first edge becomes (4, 0), and the offset to the point becomes the second.
    const Case cases[] = {
        {"car footprint",
         {{8.9f, 7.9f}, {2.2f, 0.0f}, {0.0f, 0.2f}},
         {8.9f, 11.9f},
         {{8.9f, 7.9f}, {2.2f, 0.0f}, {0.0f, 4.2f}}},
        {"point beside and below", {{0, 0}, {1, 0}, {0, 1}}, {2, -1}, {{0, -1}, {3, 0}, {0, 2}}},
        {"point inside", {{0, 0}, {2, 0}, {0, 2}}, {0.5f, 0.5f}, {{0, 0}, {2.5f, 0}, {0, 2.5f}}},
        {"no first edge", {{0, 0}, {0, 0}, {1, 0}}, {2, 3}, {{0, 0}, {2, 3}, {1, 0}}},
        {"no second edge", {{0, 0}, {1, 0}, {0, 0}}, {2, 3}, {{0, 0}, {1, 0}, {2, 3}}},
        {"parallel, second behind", {{0, 0}, {2, 0}, {-2, 0}}, {1, 1}, {{-2, 0}, {4, 0}, {1, 1}}},
        {"parallel, second longer", {{0, 0}, {1, 0}, {3, 0}}, {0, 2}, {{0, 0}, {3, 0}, {0, 2}}},
        {"parallel, second within", {{0, 0}, {2, 0}, {1, 0}}, {0, 2}, {{0, 0}, {2, 0}, {0, 2}}},
    };
    for (const Case& c : cases)
    {
        // The frame is fitted in place, so each case works on a copy.
        CPDecalFrame frame = c.frame;
        CPShadowDecal::FitDecalFrame(frame, c.point);
        for (const auto& [actual, expected] :
             {std::pair{frame.origin, c.fitted.origin}, std::pair{frame.first, c.fitted.first},
              std::pair{frame.second, c.fitted.second}})
        {
            EXPECT_NEAR(actual.x, expected.x, kTolerance) << c.name;
            EXPECT_NEAR(actual.y, expected.y, kTolerance) << c.name;
        }
    }
}

// One triangle under a car at (10, 10): its corners sit on the footprint's
// corners and middle, whose texture coordinates are known.
TEST_F(ShadowDecalTest, TextureCoordinatesLayTheImageOverTheFootprintWhateverTheHeading)
{
    struct Case
    {
        const char* name;
        float turn;
        D3DXVECTOR3 corners[3];
        D3DXVECTOR2 textures[3];
    };
    const float quarter = 1.5707963f;
    // The footprint is the box widened by 0.1 on each side. Across its width the first coordinate
    // runs from -1 to 0, along its length the second runs from 0 to 1. After a quarter turn the
    // local corner (-1.1, -2.1) lies at (10 + 2.1, 10 - 1.1) = (12.1, 8.9) and must still get (-1,
    // 0).
    const Case cases[] = {
        {"straight",
         0.0f,
         {{8.9f, 7.9f, 0}, {11.1f, 7.9f, 0}, {10, 10, 0}},
         {{-1, 0}, {0, 0}, {-0.5f, 0.5f}}},
        {"turned left",
         quarter,
         {{12.1f, 8.9f, 0}, {12.1f, 11.1f, 0}, {7.9f, 8.9f, 0}},
         {{-1, 0}, {0, 0}, {-1, 1}}},
    };
    for (const Case& c : cases)
    {
        TestMesh mesh;
        mesh.Triangle(c.corners[0], c.corners[1], c.corners[2]);
        Build(CarMatrix(10, 10, 0.5f, c.turn), ListOf({0}), GridOf(mesh));
        const auto& vertices = shadow.GetVertices();
        ASSERT_EQ(vertices.size(), 3u) << c.name;
        EXPECT_EQ(shadow.GetIndices(), (std::vector<CPRenderIndex>{0, 1, 2})) << c.name;
        EXPECT_EQ(shadow.GetWorldVertices().size(), 3u) << c.name;
        for (std::size_t i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(vertices[i].texture0.x, c.textures[i].x, kTolerance) << c.name << i;
            EXPECT_NEAR(vertices[i].texture0.y, c.textures[i].y, kTolerance) << c.name << i;
            EXPECT_EQ(vertices[i].texture1, D3DXVECTOR2(0, 0));
            EXPECT_EQ(vertices[i].normal, D3DXVECTOR3(0, 0, 1));
            EXPECT_EQ(vertices[i].diffuse, 0xFFFFFFFFu);
            EXPECT_EQ(vertices[i].specular, 0u);
            EXPECT_NEAR(vertices[i].position.z, 0.03f, 1e-6f);
        }
    }
}

// The car drives across cell boundaries (cells are 4 units wide) over flat and
// sloped ground: every decal vertex sits 0.03 above the ground it copies and
// the image's middle stays under the car's centre.
TEST_F(ShadowDecalTest, TheDecalFollowsTheGroundUnderTheMovingCar)
{
    struct Ground
    {
        const char* name;
        std::function<float(float, float)> height;
    };
    const Ground grounds[] = {
        {"flat", [](float, float) { return 1.0f; }},
        {"sloped", [](float x, float y) { return 0.25f * x - 0.1f * y; }},
    };
    for (const Ground& ground : grounds)
    {
        const CPTerrainGrid grid = GridOf(GroundMesh(0, 0, 40, 40, ground.height));
        // Steps of 1.7 give 14 positions that fall differently within the cells, and y rises with
        // x from about 21.9 to 28.5, so the footprint stays well inside the 40 by 40 terrain.
        for (float x = 6.3f; x < 30.0f; x += 1.7f)
        {
            const float y = 20.0f + 0.3f * x;
            BuildOnGround(CarMatrix(x, y, ground.height(x, y) + 0.5f, 0.4f), grid);
            const auto& vertices = shadow.GetVertices();
            ASSERT_FALSE(vertices.empty()) << ground.name << x;
            EXPECT_EQ(shadow.GetIndices().size(), vertices.size());
            EXPECT_EQ(vertices.size() % 3, 0u);
            for (const CPRenderVertex& vertex : vertices)
            {
                // The height is taken at the decal vertex rather than at the car, since on the
                // slope the vertices of one decal lie at different heights.
                const float below = ground.height(vertex.position.x, vertex.position.y);
                EXPECT_NEAR(vertex.position.z, below + 0.03f, kTolerance) << ground.name << x;
            }
            D3DXVECTOR2 middle;
            ASSERT_TRUE(DecalTextureAt(shadow, D3DXVECTOR2(x, y), middle)) << ground.name << x;
            EXPECT_NEAR(middle.x, -0.5f, kTolerance) << ground.name << x;
            EXPECT_NEAR(middle.y, 0.5f, kTolerance) << ground.name << x;
        }
    }
}

TEST_F(ShadowDecalTest, ATriangleListedTwiceOrWithItsVerticesInAnotherOrderIsUsedOnce)
{
    TestMesh mesh;
    mesh.Triangle({9, 9, 0}, {11, 9, 0}, {9, 11, 0});
    mesh.vertices.push_back(VertexAt(11, 11, 0));
    // Triangle 1 is triangle 0 with its corners rotated, while triangle 2 is the other half of the
    // square and shares only an edge with it.
    mesh.indices.insert(mesh.indices.end(), {2, 0, 1, 1, 3, 2});
    const CPTerrainGrid grid = GridOf(mesh);
    Build(CarMatrix(10, 10, 0.5f), ListOf({0, 1, 0, 2, 1}), grid);
    // Of the list 0, 1, 0, 2, 1 only triangles 0 and 2 remain, which gives 6 vertices. The fourth
    // is the first corner of triangle 2, vertex 1 at (11, 9).
    ASSERT_EQ(shadow.GetVertices().size(), 6u);
    EXPECT_EQ(shadow.GetVertices()[3].position, D3DXVECTOR3(11, 9, 0.03f));
    EXPECT_EQ(shadow.GetIndices(), (std::vector<CPRenderIndex>{0, 1, 2, 3, 4, 5}));
}

// Records beyond the first are read whole, each with its own three vertex
// numbers: a record misread at the width of six 32-bit values would give the
// later triangles the pointer-sized field's halves as vertex numbers.
TEST_F(ShadowDecalTest, EveryTriangleRecordGivesItsOwnVertices)
{
    // Four by four squares give 32 triangles, and the uneven slope sets neighbouring vertices at
    // different heights, so a wrong vertex number shows in the position.
    const CPTerrainGrid grid =
        GridOf(GroundMesh(6, 6, 14, 14, [](float x, float y) { return x + 2 * y; }));
    CPTerrainCandidates list;
    for (std::int32_t t = 0; t < static_cast<std::int32_t>(grid.GetTriangles().size()); ++t)
        list.indices[static_cast<std::size_t>(list.count++)] = t;
    Build(CarMatrix(10, 10, 0.5f), list, grid);
    const auto& vertices = shadow.GetVertices();
    // Triangles outside the footprint count too, such as those between 6 and 8: the listed
    // triangles are copied whole and in list order, neither clipped to the footprint nor dropped
    // for their height.
    ASSERT_EQ(vertices.size(), grid.GetTriangles().size() * 3);
    for (std::size_t t = 0; t < grid.GetTriangles().size(); ++t)
    {
        for (std::size_t corner = 0; corner < 3; ++corner)
        {
            const auto& ground = grid.GetVertices()[static_cast<std::size_t>(
                grid.GetTriangles()[t].indices[corner])];
            EXPECT_EQ(vertices[t * 3 + corner].position,
                      D3DXVECTOR3(ground.x, ground.y, ground.z + 0.03f));
        }
    }
}

// Triangle numbers, vertex numbers and the count come from outside: what lies
// beyond the arrays is left out, and the count is held to the list's capacity.
TEST_F(ShadowDecalTest, NumbersOutsideTheTerrainAreLeftOut)
{
    TestMesh mesh;
    mesh.Triangle({9, 9, 0}, {11, 9, 0}, {9, 11, 0});
    // The mesh has only vertices 0 to 2, so this second triangle names a vertex that does not
    // exist. The grid still keeps its record, as the count of 2 below shows, and it is the decal
    // builder that must leave it out.
    mesh.indices.insert(mesh.indices.end(), {0, 1, 999});
    const CPTerrainGrid grid = GridOf(mesh);
    ASSERT_EQ(grid.GetTriangles().size(), 2u);

    // Here -1, 2 and 1000000 are no triangles of the grid and 1 has the bad vertex. The usable 0
    // comes last, so a rejected entry must be skipped without ending the walk through the list.
    Build(CarMatrix(10, 10, 0.5f), ListOf({-1, 1, 2, 1000000, 0}), grid);
    EXPECT_EQ(shadow.GetVertices().size(), 3u);

    CPTerrainCandidates overfull = ListOf({0});
    overfull.count = 1 << 30;
    Build(CarMatrix(10, 10, 0.5f), overfull, grid);
    EXPECT_EQ(shadow.GetVertices().size(), 3u);

    CPTerrainCandidates negative = ListOf({0});
    negative.count = -5;
    Build(CarMatrix(10, 10, 0.5f), negative, grid);
    // A negative count acts as an empty list, and the three vertices of the build before are
    // cleared.
    EXPECT_TRUE(shadow.GetVertices().empty());
}

// A car over no terrain builds no decal, whatever triangle numbers its physics
// data still lists, and an old decal does not stay behind.
TEST_F(ShadowDecalTest, ACarOverNoTerrainHasNoShadow)
{
    const CPTerrainGrid grid = GridOf(GroundMesh(0, 0, 8, 8, [](float, float) { return 0.0f; }));
    Build(CarMatrix(4, 4, 0.5f), ListOf({0, 1, 2}), grid);
    ASSERT_FALSE(shadow.GetVertices().empty());

    Build(CarMatrix(4, 4, 0.5f), ListOf({0, 1, 2}), CPTerrainGrid());
    EXPECT_TRUE(shadow.GetVertices().empty());
    EXPECT_TRUE(shadow.GetIndices().empty());
    EXPECT_TRUE(shadow.GetWorldVertices().empty());

    // Fills the decal again, so that the empty result after the move to x = 500 can only come from
    // clearing it.
    Build(CarMatrix(4, 4, 0.5f), ListOf({0, 1, 2}), grid);
    Build(CarMatrix(500, 4, 0.5f), ListOf({0, 1, 2}), grid);
    EXPECT_TRUE(shadow.GetVertices().empty());

    // The car is back over the terrain, but with no triangles listed there is still nothing to
    // draw.
    Build(CarMatrix(4, 4, 0.5f), ListOf({}), grid);
    EXPECT_TRUE(shadow.GetVertices().empty());
}

TEST_F(ShadowDecalTest, AFootprintWithoutAreaKeepsTheOldDecal)
{
    const CPTerrainGrid grid = GridOf(GroundMesh(0, 0, 8, 8, [](float, float) { return 0.0f; }));
    Build(CarMatrix(4, 4, 0.5f), ListOf({0, 1}), grid);
    ASSERT_EQ(shadow.GetVertices().size(), 6u);
    D3DXMATRIX flat = CarMatrix(4, 4, 0.5f);
    flat._12 = 0.0f;
    flat._21 = 0.0f;
    // With its second row zeroed the matrix squeezes the car's length to nothing, so the footprint
    // has no area to spread the image over.
    flat._22 = 0.0f;
    Build(flat, ListOf({0}), grid);
    // A new build from triangle 0 alone would give 3 vertices, so 6 shows that the old decal was
    // left untouched, unlike over missing terrain, where it is cleared.
    EXPECT_EQ(shadow.GetVertices().size(), 6u);
}

// With the physics world: a box settles on raised ground, and its shadow comes
// from the triangles the world's terrain query gave its physics data.
TEST(ShadowDecalWorld, TheShadowComesFromTheTrianglesTheBodyTouches)
{
    ScopedWeightDiv weightDiv{0};
    ScopedRuntime runtime;
    CPPhysicsWorld world;
    TestMesh ground = GroundMesh(-20, -20, 20, 20, [](float, float) { return 0.0f; });
    D3DXMATRIX raised;
    // The mesh itself lies at height 0 and only this matrix lifts it to 1, so the decal height
    // checked below also shows that the terrain's own matrix was applied.
    D3DXMatrixTranslation(&raised, 0.0f, 0.0f, 1.0f);
    BuildTerrain(world, ground, raised);
    CreateLevelWorld(world);
    PhysicalObject car("car");
    // The first three sizes are twice kHalfExtents, so the simulated box and the bounding box that
    // gives the footprint agree.
    car.WithBox(2.0f, 4.0f, 1.0f, 5.0f);
    car.object->SetBoundingBox(CPOrientedBox(D3DXVECTOR3(), kHalfExtents));
    car.object->SetPosition(3.0f, 5.0f, 3.0f);
    world.RegisterObject(car.object.get());
    world.AddObject(car.object.get(), true, CPPhysicsWorld::kWorldMaterial);
    car.data->BuildBody();
    runtime.TaskList().AddTask(&world);
    // Two seconds of frames let the box drop from z = 3, where its bottom is at 2.5, onto the
    // ground at 1.
    for (int frame = 0; frame < 120; ++frame)
        RunFrame(1.0f / 60.0f);
    car.object->UpdateTransforms();

    CPRenderObject shadow(nullptr);
    CPPhysicsWorld* const saved = g_PhysicsWorld;
    // This overload reaches the terrain through g_PhysicsWorld, and without a world it must leave
    // the decal empty. The checks up to the restore below are EXPECT, which do not leave the test,
    // so the global is always put back.
    g_PhysicsWorld = nullptr;
    CPShadowDecal::BuildShadowDecal(shadow, *car.object, car.object->GetWorldMatrix(),
                                    car.data.get());
    EXPECT_TRUE(shadow.GetVertices().empty());
    g_PhysicsWorld = &world;
    CPShadowDecal::BuildShadowDecal(shadow, *car.object, car.object->GetWorldMatrix(),
                                    car.data.get());
    g_PhysicsWorld = saved;

    ASSERT_FALSE(shadow.GetVertices().empty());
    for (const CPRenderVertex& vertex : shadow.GetVertices())
        EXPECT_NEAR(vertex.position.z, 1.03f, kTolerance);
    D3DXVECTOR2 middle;
    // The middle of the box's bottom, where the footprint is centred.
    const D3DXVECTOR3 bottom(0.0f, 0.0f, -kHalfExtents.z);
    D3DXVECTOR3 at;
    // The settled body may lean slightly, so the middle of its bottom is carried through the full
    // world matrix instead of being taken as straight below the object's position.
    D3DXVec3TransformCoord(&at, &bottom, &car.object->GetWorldMatrix());
    ASSERT_TRUE(DecalTextureAt(shadow, D3DXVECTOR2(at.x, at.y), middle));
    EXPECT_NEAR(middle.x, -0.5f, kTolerance);
    EXPECT_NEAR(middle.y, 0.5f, kTolerance);
}
