/*
 * Builds small test levels and writes them to a temporary folder with the scenes, meshes and car
 * description they use. The setters collect transforms, objects and splines, and Bytes lays them
 * out in that order, each list behind its count. SmallLevel and RaceLevel return builders filled
 * with ready layouts, and WriteSmallLevel writes a builder's bytes after the scene files. The mesh
 * helpers and the layouts draw on the same size constants, so a changed constant moves both.
 */
#include "tests/support/LevelFileBuilder.h"

#include "tests/support/CarDescriptionBuilder.h"
#include "tests/support/LittleEndianBytes.h"
#include "tests/support/MeshFileBuilder.h"
#include "tests/support/SplineRecordBuilder.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <cmath>

namespace
{

// A closed loop of straight segments around the rectangle of the given half
// sides centred on the origin, counter-clockwise seen from above unless
// `clockwise`.
std::vector<SplineSegmentPoints> CentredLoop(float halfWidth, float halfDepth,
                                             bool clockwise = false)
{
    // The first side runs along +x at -halfDepth. Reversed, the list starts at (-halfWidth,
    // halfDepth) and the side at -halfDepth is run toward -x.
    std::vector<D3DXVECTOR3> corners = {{-halfWidth, -halfDepth, 0.0f},
                                        {halfWidth, -halfDepth, 0.0f},
                                        {halfWidth, halfDepth, 0.0f},
                                        {-halfWidth, halfDepth, 0.0f}};
    if (clockwise)
        std::reverse(corners.begin(), corners.end());
    std::vector<SplineSegmentPoints> loop;
    // The modulo joins the last corner back to the first, which closes the loop.
    for (std::size_t i = 0; i < corners.size(); ++i)
        loop.push_back(StraightSegment(corners[i], corners[(i + 1) % corners.size()]));
    return loop;
}

// A flat square of two triangles at height 0, `halfSide` to each side.
MeshFileBuilder::Node FlatSquare(const std::string& name, float halfSide)
{
    MeshFileBuilder::Node node;
    node.name = name;
    node.vertices = {
        FixtureVertex(-halfSide, -halfSide, 0.0f), FixtureVertex(halfSide, -halfSide, 0.0f),
        FixtureVertex(halfSide, halfSide, 0.0f), FixtureVertex(-halfSide, halfSide, 0.0f)};
    // Both triangles share the diagonal from corner 0 to corner 2 and wind counter-clockwise seen
    // from above.
    node.indices = {0, 1, 2, 0, 2, 3};
    return node;
}

std::string PlainMesh(const MeshFileBuilder::Node& node)
{
    return MeshFileBuilder(MeshFileBuilder::Variant::kPlain).Add(node).Bytes();
}

// The text names its mesh by file name alone; the scenes and the meshes lie in the same folder.
void WriteScene(const TempFolder& folder, const std::string& scene, const std::string& text)
{
    folder.WriteFile("Data/Meshes/" + scene, text);
}

// A scene of one triangle node named after the scene.
void WriteTriangleScene(const TempFolder& folder, const std::string& name)
{
    folder.WriteFile("Data/Meshes/" + name + ".msh", PlainMesh(MeshFileBuilder::Triangle(name)));
    WriteScene(folder, name + ".rdf", "type=" + name + ".msh\n");
}

// A car scene: the car body and the car description.
void WriteCarScene(const TempFolder& folder, const std::string& scene)
{
    // Every car scene names the same two files, so a change to either reaches all the cars.
    WriteScene(folder, scene, "type=car.p3d\ndescription=car.xml\n");
}

// A closed box from -half to +half whose faces are grids of squares about
// `step` wide, so the body has vertices all over its surface to dent.
void AddBoxMesh(MeshFileBuilder::Node& node, const D3DXVECTOR3& half, float step)
{
    const float extent[] = {half.x, half.y, half.z};
    for (int axis = 0; axis < 3; ++axis)
    {
        // The other two axes in cyclic order: for axis 1 (y), u is 2 (z) and v is 0 (x).
        const int u = (axis + 1) % 3;
        const int v = (axis + 2) % 3;
        // Rounds to whole cells but keeps at least one, so a side much shorter than the step still
        // gets a face. A side of 1.8 at step 0.5 gives lround(3.6) = 4 cells, each 0.45 wide.
        const int cellsU = std::max(1, static_cast<int>(std::lround(2.0f * extent[u] / step)));
        const int cellsV = std::max(1, static_cast<int>(std::lround(2.0f * extent[v] / step)));
        for (const float side : {-1.0f, 1.0f})
        {
            // Each face has vertices of its own, numbered after those the node already holds.
            // Indices are 16 bits wide, so a node can address 65536 vertices at most, which limits
            // how fine the step may be.
            const auto first = static_cast<std::uint16_t>(node.vertices.size());
            for (int i = 0; i <= cellsU; ++i)
            {
                for (int j = 0; j <= cellsV; ++j)
                {
                    float point[3];
                    point[axis] = side * extent[axis];
                    // Runs from -extent at i = 0 to +extent at i = cellsU, which is why these
                    // loops include the upper bound: a row of cells has one more vertex than
                    // cells.
                    point[u] = -extent[u] + 2.0f * extent[u] * static_cast<float>(i) / cellsU;
                    point[v] = -extent[v] + 2.0f * extent[v] * static_cast<float>(j) / cellsV;
                    node.vertices.push_back(FixtureVertex(point[0], point[1], point[2]));
                }
            }
            for (int i = 0; i < cellsU; ++i)
            {
                for (int j = 0; j < cellsV; ++j)
                {
                    // Vertices were stored with j running fastest, cellsV + 1 to a row, so a step
                    // in i skips a whole row. With cellsV = 4, cell (1, 2) starts at first + 1 * 5
                    // + 2 = first + 7.
                    const auto corner = [&](int di, int dj) {
                        return static_cast<std::uint16_t>(first + (i + di) * (cellsV + 1) + j + dj);
                    };
                    node.indices.insert(node.indices.end(),
                                        {corner(0, 0), corner(1, 0), corner(1, 1), corner(0, 0),
                                         corner(1, 1), corner(0, 1)});
                }
            }
        }
    }
}

// A gate the cars drive through: a box of kGateSide across and kGateHeight
// high around its position ("p3d", so its box is the box of its vertices),
// named after the scene.
void WriteGateScene(const TempFolder& folder, const std::string& name)
{
    const D3DXVECTOR3 half(LevelFileBuilder::kGateSide * 0.5f, LevelFileBuilder::kGateSide * 0.5f,
                           LevelFileBuilder::kGateHeight * 0.5f);
    MeshFileBuilder::Node gate;
    gate.name = name;
    // With the step equal to the side, each face is a single cell across: lround(kGateSide /
    // kGateSide) = 1.
    AddBoxMesh(gate, half, LevelFileBuilder::kGateSide);
    folder.WriteFile("Data/Meshes/" + name + ".p3d",
                     MeshFileBuilder(MeshFileBuilder::Variant::kP3d).Add(gate).Bytes());
    WriteScene(folder, name + ".rdf", "type=" + name + ".p3d\n");
}

// The car body: a box of the small level's car size with its mass and shape,
// and the wheels "w0" to "w3" at the corners of its underside.
MeshFileBuilder::Node CarBody()
{
    // Width lies along x, length along y and height along z.
    const D3DXVECTOR3 size(LevelFileBuilder::kCarWidth, LevelFileBuilder::kCarLength,
                           LevelFileBuilder::kCarHeight);
    const float mass = LevelFileBuilder::kCarMass;
    MeshFileBuilder::Node body;
    body.name = "body";
    // The order here is height, width, length, mass, unlike that of the size vector.
    body.body = {size.z, size.x, size.y, mass};
    // AddBoxMesh measures from the centre, so it takes half the size.
    AddBoxMesh(body, size * 0.5f, 0.5f);
    CPMeshGeometry shape;
    shape.kind = CPMeshGeometry::kBox;
    // The shape has a third order: width, height, length. Mixing it up with the body's order would
    // give a box that does not match the mesh.
    shape.size1 = size.x;
    shape.size2 = size.z;
    shape.size3 = size.y;
    shape.mass = mass;
    body.geometries.push_back(shape);
    // Fractions of the full size: the wheels stand at 0.9 of the half width and 0.75 of the half
    // length.
    const float x = size.x * 0.45f;
    const float y = size.y * 0.375f;
    // The even wheels are at +x and the odd ones at -x; w0 and w1 are at -y, w2 and w3 at +y.
    const D3DXVECTOR3 wheels[] = {{x, -y, 0.0f}, {-x, -y, 0.0f}, {x, y, 0.0f}, {-x, y, 0.0f}};
    for (int i = 0; i < 4; ++i)
    {
        MeshFileBuilder::Node wheel = MeshFileBuilder::Triangle("w" + std::to_string(i));
        // The child list takes a copy, so the wheel must be placed before it is added.
        wheel.placement.position = wheels[i];
        body.children.push_back(wheel);
    }
    return body;
}

} // namespace

LevelFileBuilder& LevelFileBuilder::HalfWidth(float halfWidth)
{
    m_halfWidth = halfWidth;
    return *this;
}

// Only the first record carries the given matrix; Bytes fills the others with a fixed byte. With a
// count of 0 or less the matrix is not written.
LevelFileBuilder& LevelFileBuilder::Transforms(std::int32_t count, const D3DXMATRIX& first)
{
    m_transformRecords = count;
    m_firstTransform = first;
    return *this;
}

LevelFileBuilder& LevelFileBuilder::Add(Object object)
{
    m_objects.push_back(std::move(object));
    return *this;
}

// The record goes into the file byte for byte, with no length in front, so it must be complete in
// itself.
LevelFileBuilder& LevelFileBuilder::AddSpline(std::string record)
{
    m_splines.push_back(std::move(record));
    return *this;
}

// Changes only the number written in front of the transforms, not the records after it, so a file
// can claim more or fewer than it holds.
LevelFileBuilder& LevelFileBuilder::ForceTransformCount(std::int32_t count)
{
    m_transformCount = count;
    return *this;
}

// Objects added before or after this call are still all written; only their stated number changes.
LevelFileBuilder& LevelFileBuilder::ForceObjectCount(std::int32_t count)
{
    m_objectCount = count;
    return *this;
}

// Replaces the stated number of splines in the same way.
LevelFileBuilder& LevelFileBuilder::ForceSplineCount(std::int32_t count)
{
    m_splineCount = count;
    return *this;
}

std::string LevelFileBuilder::Bytes() const
{
    LittleEndianBytes out;
    // Of these four leading floats only the third can be set; the others are fixed.
    out.Float(1.0f).Float(2.0f).Float(m_halfWidth).Float(4.0f);
    // A forced count wins even when it is zero or negative; without one the true number is
    // written.
    out.Int(m_transformCount.value_or(m_transformRecords));
    if (m_transformRecords > 0)
    {
        out.Int(0).ColumnMatrix(m_firstTransform);
        // Each further record is 28 filler bytes, so Transforms(3, m) writes one matrix record and
        // then 56 bytes.
        for (std::int32_t i = 1; i < m_transformRecords; ++i)
            out.Raw(std::string(28, '\x11'));
    }
    out.Int(m_objectCount.value_or(static_cast<std::int32_t>(m_objects.size())));
    for (const Object& object : m_objects)
    {
        // An object is its name, then ten floats: position, rotation with w last, and scale.
        out.LengthPrefixed(object.name);
        out.Float(object.position.x).Float(object.position.y).Float(object.position.z);
        out.Float(object.rotation.x).Float(object.rotation.y).Float(object.rotation.z);
        out.Float(object.rotation.w);
        out.Float(object.scale.x).Float(object.scale.y).Float(object.scale.z);
    }
    out.Int(m_splineCount.value_or(static_cast<std::int32_t>(m_splines.size())));
    for (const std::string& spline : m_splines)
        out.Raw(spline);
    return out.Bytes();
}

// A counter-clockwise loop whose side at y = -halfDepth holds the player, two enemies and the
// start posts, with houses, checkpoints and other named objects around it.
LevelFileBuilder LevelFileBuilder::SmallLevel()
{
    const float halfWidth = kPathWidth * 0.5f;
    const float halfDepth = kPathDepth * 0.5f;
    LevelFileBuilder level;
    // The player's rotation is a quarter turn about z: 0.7071068 is both the sine and the cosine
    // of the half angle, 45 degrees. The enemies are given no rotation.
    level.Add({"player", {-20.0f, -halfDepth, 0.5f}, {0.0f, 0.0f, 0.7071068f, 0.7071068f}})
        .Add({"enemy1", {-30.0f, -halfDepth + 4.0f, 0.5f}})
        .Add({"enemy2", {-30.0f, -halfDepth - 4.0f, 0.5f}})
        .Add({"stolb_start_left", {0.0f, -halfDepth - 6.0f, 0.0f}})
        .Add({"stolb_start_right", {0.0f, -halfDepth + 6.0f, 0.0f}})
        .Add({"house1", {50.0f, 20.0f, 0.0f}})
        .Add({"house2", {-50.0f, 20.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {2.0f, 2.0f, 2.0f}})
        .Add({"arrow_blue1", {60.0f, -halfDepth, 0.0f}})
        .Add({"checkpoint1,20", {halfWidth, 0.0f, 0.0f}})
        .Add({"checkpoint_a2,30", {0.0f, halfDepth, 0.0f}})
        .Add({"chk1_flag", {10.0f, 10.0f, 0.0f}})
        .Add({"src_garage", {30.0f, 30.0f, 1.0f}});
    // The second and third loops run parallel to the first, 8 units outside and 8 units inside it.
    level.AddSpline(SplineRecord("c_path", true, CentredLoop(halfWidth, halfDepth)))
        .AddSpline(SplineRecord("left", true, CentredLoop(halfWidth + 8.0f, halfDepth + 8.0f)))
        .AddSpline(SplineRecord("right", true, CentredLoop(halfWidth - 8.0f, halfDepth - 8.0f)))
        .AddSpline(SplineRecord("unused", false, CentredLoop(10.0f, 10.0f)));
    return level;
}

// A plainer level than SmallLevel: no houses or checkpoints, the loops run clockwise, and every
// car has the same quarter turn.
LevelFileBuilder LevelFileBuilder::RaceLevel(int opponents)
{
    const float halfWidth = kPathWidth * 0.5f;
    const float halfDepth = kPathDepth * 0.5f;
    const D3DXQUATERNION alongX(0.0f, 0.0f, 0.7071068f, 0.7071068f);
    // Places are taken in this order: two pairs 4 units to each side of the path, then one on it.
    // Three opponents fill both places at x = -30 and the first at x = -40. Raising
    // kMaxRaceOpponents calls for more places here.
    const D3DXVECTOR3 grid[kMaxRaceOpponents] = {{-30.0f, -halfDepth + 4.0f, 0.5f},
                                                 {-30.0f, -halfDepth - 4.0f, 0.5f},
                                                 {-40.0f, -halfDepth + 4.0f, 0.5f},
                                                 {-40.0f, -halfDepth - 4.0f, 0.5f},
                                                 {-50.0f, -halfDepth, 0.5f}};
    LevelFileBuilder level;
    level.Add({"player", {-20.0f, -halfDepth, 0.5f}, alongX});
    // The clamp keeps the index inside the grid: a count of -1 adds no opponent. Names count from
    // 1, so enemy1 takes grid[0].
    for (int i = 0; i < std::clamp(opponents, 0, kMaxRaceOpponents); ++i)
        level.Add({"enemy" + std::to_string(i + 1), grid[i], alongX});
    level.Add({"stolb_start_left", {0.0f, -halfDepth - 6.0f, 0.0f}})
        .Add({"stolb_start_right", {0.0f, -halfDepth + 6.0f, 0.0f}})
        .Add({"arrow_blue1", {60.0f, -halfDepth, 0.0f}});
    // Run clockwise, the larger loop lies to the left of the travel and the smaller one to the
    // right, which matches their names.
    level.AddSpline(SplineRecord("c_path", true, CentredLoop(halfWidth, halfDepth, true)))
        .AddSpline(
            SplineRecord("left", true, CentredLoop(halfWidth + 8.0f, halfDepth + 8.0f, true)))
        .AddSpline(
            SplineRecord("right", true, CentredLoop(halfWidth - 8.0f, halfDepth - 8.0f, true)));
    return level;
}

// The level is written under kSmallLevelName whatever builder is passed, so a folder holds one
// such level. The scenes do not depend on the builder: an object whose scene is not among them
// needs its files written separately.
void LevelFileBuilder::WriteSmallLevel(const TempFolder& folder, const LevelFileBuilder& level)
{
    WriteSmallLevelScenes(folder);
    folder.WriteFile(std::string("Data/Levels/") + kSmallLevelName + ".lvl", level.Bytes());
}

void LevelFileBuilder::WriteSmallLevelScenes(const TempFolder& folder)
{
    for (const char* name : {"house", "arrow_blue", "flag", "level1", "land", "shadow"})
        WriteTriangleScene(folder, name);
    for (const char* name : {"checkpoint", "checkpoint_a"})
        WriteGateScene(folder, name);
    // WriteRoadWithWall writes to the same path, so the order of the two calls matters.
    WriteFlatRoad(folder, kRoadHalfSide);
    // Written by hand because this scene's name differs from its mesh's, while WriteTriangleScene
    // uses one name for both.
    WriteScene(folder, "road_phys1.rdf", "type=road.msh\n");
    folder.WriteFile("Data/Meshes/car.p3d",
                     MeshFileBuilder(MeshFileBuilder::Variant::kP3d).Add(CarBody()).Bytes());
    folder.WriteFile("Data/Descriptions/car.xml", RaceCarDescription().Text());
    for (const char* scene :
         {"tvr1_enemy.rdf", "tvr2_enemy.rdf", "tvr3_enemy.rdf", "tvr4_enemy.rdf", "tvr5_enemy.rdf",
          "jeep.rdf", "jeep_enemy.rdf", "jeep_.rdf", "jeep1_enemy.rdf", "jeep2_enemy.rdf"})
        WriteCarScene(folder, scene);
}

// Starts from the four-wheel car and sets its springs and camera values. WriteSmallLevelScenes
// stores the text as car.xml, which the car scenes name.
CarDescriptionBuilder LevelFileBuilder::RaceCarDescription()
{
    return CarDescriptionBuilder::FourWheelCar()
        .Set("physics/params/wheels", "spring1", std::to_string(kCarSpring1))
        .Set("physics/params/wheels", "spring2", std::to_string(kCarSpring2))
        .Set("camera", "distance", "9")
        .Set("camera", "height", "3")
        .Set("camera2", "distance", "12");
}

// Writes the mesh alone; the scene that names it comes from WriteSmallLevelScenes.
void LevelFileBuilder::WriteFlatRoad(const TempFolder& folder, float halfSide)
{
    folder.WriteFile("Data/Meshes/road.msh", PlainMesh(FlatSquare("road", halfSide)));
}

// The wall is part of the road's own node, a rectangle at x = kWallX that reaches 20 units to each
// side of the path's side at -kPathDepth / 2.
void LevelFileBuilder::WriteRoadWithWall(const TempFolder& folder)
{
    MeshFileBuilder::Node road = FlatSquare("road", kRoadHalfSide);
    const float y0 = -kPathDepth * 0.5f - 20.0f;
    const float y1 = -kPathDepth * 0.5f + 20.0f;
    // Taken before the wall's corners are added. The square has 4 vertices, so first is 4 and the
    // wall's corner 3 becomes index 7.
    const auto first = static_cast<std::uint16_t>(road.vertices.size());
    for (const D3DXVECTOR3& corner :
         {D3DXVECTOR3(kWallX, y0, 0.0f), D3DXVECTOR3(kWallX, y1, 0.0f),
          D3DXVECTOR3(kWallX, y1, kWallHeight), D3DXVECTOR3(kWallX, y0, kWallHeight)})
        road.vertices.push_back(FixtureVertex(corner.x, corner.y, corner.z));
    // Both windings, so the wall stands in the way from either side.
    for (const int index : {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2})
        road.indices.push_back(static_cast<std::uint16_t>(first + index));
    // Keeps the flat road's file name, so road_phys1.rdf needs no change to name the road with the
    // wall.
    folder.WriteFile("Data/Meshes/road.msh", PlainMesh(road));
}
