/*
 * Generates the files and placements of a benchmark level from fixed formulas. WriteScenes puts
 * meshes, descriptions, textures and the mover animation on disk, and Scatter adds level entries
 * that refer to them. The halves meet through names alone: KindName and MoverKindName serve both
 * the file names and the placements. In the same way "part0", "part1" and so on tie a mesh's child
 * nodes to their description sections and animation tracks, so a name changed in one place must
 * change in the others.
 */
#include "bench/BenchPropLevel.h"

#include "tests/support/LittleEndianBytes.h"
#include "tests/support/MeshFileBuilder.h"
#include "tests/support/PartAnimationFileBuilder.h"
#include "tests/support/TempFolder.h"

#include <cmath>
#include <cstdint>
#include <map>

namespace
{

// Must stay the square of `side` in WriteLevelMesh, or the grids no longer tile the ground
// exactly.
constexpr int kLevelMeshNodes = 16;
// Each node gets 33 x 33 = 1,089 vertices. Indices are 16-bit, so a grid can have at most 255
// cells to a side.
constexpr int kLevelMeshCells = 32;
constexpr int kRoadCells = 64;
constexpr float kGroundHalf = 1500.0f;
constexpr int kTextureSide = 64;
constexpr const char* kLevelName = LevelFileBuilder::kSmallLevelName;
constexpr const char* kMoverAnimation = "mover.anm";
constexpr int kMoverKeys = 4;
// Stored unchanged in every key, not added up from key to key.
constexpr float kMoverKeySeconds = 0.5f;

// Lays the triangles out in rows of six, none sharing a vertex, and shifts the rows along z by
// kind % 3. Triangle 8 of kind 4 starts at x = 8 % 6 - 3 = -1 and z = 1 + 1 = 2.
MeshFileBuilder::Node PropNode(const std::string& name, int kind)
{
    MeshFileBuilder::Node node;
    node.name = name;
    for (int i = 0; i < BenchPropLevel::kTrianglesPerNode; ++i)
    {
        const float x = static_cast<float>(i % 6) - 3.0f;
        const float z = static_cast<float>(i / 6 + kind % 3);
        // Taken before the three vertices are added, so it is the index of the first of them.
        const auto first = static_cast<std::uint16_t>(node.vertices.size());
        node.vertices.push_back(FixtureVertex(x, -1.0f, z));
        node.vertices.push_back(FixtureVertex(x + 1.0f, 1.0f, z));
        node.vertices.push_back(FixtureVertex(x, 1.0f, z + 1.0f));
        node.indices.insert(node.indices.end(), {first, static_cast<std::uint16_t>(first + 1),
                                                 static_cast<std::uint16_t>(first + 2)});
    }
    node.partBoxes.push_back({{0.0f, 0.0f, 2.0f}, {3.0f, 1.0f, 2.0f}});
    return node;
}

// A flat grid of cells x cells squares, `half` to each side of its centre.
MeshFileBuilder::Node Grid(const std::string& name, int cells, float half, float x, float y)
{
    MeshFileBuilder::Node node;
    node.name = name;
    // The road's 64 cells over 3,000 units make squares of 46.875 units.
    const float step = 2.0f * half / static_cast<float>(cells);
    // One more row and column of vertices than of cells, to close the far edges.
    for (int row = 0; row <= cells; ++row)
    {
        for (int column = 0; column <= cells; ++column)
            node.vertices.push_back(FixtureVertex(x - half + static_cast<float>(column) * step,
                                                  y - half + static_cast<float>(row) * step, 0.0f));
    }
    for (int row = 0; row < cells; ++row)
    {
        for (int column = 0; column < cells; ++column)
        {
            // A row holds cells + 1 vertices: with 32 cells, the square at row 1, column 0 has
            // corner 33 and above 66.
            const auto corner = static_cast<std::uint16_t>(row * (cells + 1) + column);
            const auto above = static_cast<std::uint16_t>(corner + cells + 1);
            // Both triangles share the diagonal from corner to above + 1 and run counter-clockwise
            // seen from +z.
            node.indices.insert(node.indices.end(), {corner, static_cast<std::uint16_t>(corner + 1),
                                                     static_cast<std::uint16_t>(above + 1), corner,
                                                     static_cast<std::uint16_t>(above + 1), above});
        }
    }
    return node;
}

// Ends inside the new section, so a caller can append further keys to it, as WriteMoverKind does
// with "animation=".
std::string Section(const std::string& name, const std::string& texture)
{
    return "[" + name + "]\neffectfile=" + BenchPropLevel::kEffect + "\ntexturefile1=" + texture +
           "\n";
}

// An uncompressed 32-bit TGA of one colour.
std::string Tga(int side, std::uint32_t argb)
{
    // The TGA header is 18 bytes; fields left at zero mean no image ID, no colour map and an
    // origin at the lower left.
    std::string bytes(18, '\0');
    bytes[2] = 2;
    // Width and height are 16-bit, low byte first: a side of 256 is stored as 0, 1.
    bytes[12] = static_cast<char>(side & 0xFF);
    bytes[13] = static_cast<char>(side >> 8);
    bytes[14] = static_cast<char>(side & 0xFF);
    bytes[15] = static_cast<char>(side >> 8);
    bytes[16] = 32;
    // Eight alpha bits per pixel.
    bytes[17] = 8;
    for (int i = 0; i < side * side; ++i)
    {
        // Low byte first gives the blue, green, red, alpha order that TGA stores: 0xFF406020
        // becomes 20 60 40 FF.
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<char>((argb >> shift) & 0xFF));
    }
    return bytes;
}

// Builds the mesh tree and its description in step, so that the root and each child have a section
// of their own name. All of them share the kind's one texture.
void WriteKind(const TempFolder& folder, int kind)
{
    const std::string name = BenchPropLevel::KindName(kind);
    MeshFileBuilder::Node root = PropNode(name, kind);
    std::string description = "type=" + name + ".msh\ndescription=" + name + ".xml\n";
    description += Section(name, name + ".tga");
    for (int child = 0; child < BenchPropLevel::ChildrenOf(kind); ++child)
    {
        const std::string part = "part" + std::to_string(child);
        root.children.push_back(PropNode(part, kind));
        description += Section(part, name + ".tga");
    }
    folder.WriteFile("Data/Meshes/" + name + ".rdf", description);
    folder.WriteFile("Data/Meshes/" + name + ".msh",
                     MeshFileBuilder(MeshFileBuilder::Variant::kPlain).Add(root).Bytes());
    folder.WriteFile("Data/Descriptions/" + name + ".xml", "<object kind=\"" + name + "\"/>");
    // The kind goes into the blue byte: the highest of the 50 kinds gives 49 * 5 = 245, which does
    // not carry into green.
    folder.WriteFile("Data/Textures/" + name + ".tga",
                     Tga(kTextureSide, 0xFF000000u | static_cast<std::uint32_t>(kind * 5)));
}

// Each child turns about the up axis in quarter turns, lifted by its number.
void WriteMoverAnimation(const TempFolder& folder)
{
    PartAnimationFileBuilder animation;
    for (int child = 0; child < BenchPropLevel::kMoverChildren; ++child)
    {
        PartAnimationFileBuilder::Track track;
        track.name = "part" + std::to_string(child);
        for (int key = 0; key < kMoverKeys; ++key)
        {
            PartAnimationFileBuilder::Key step;
            step.time = kMoverKeySeconds;
            // Adding the child number sets the children a quarter turn apart: at key 0, child 1
            // already stands at 90 degrees.
            D3DXMatrixRotationZ(&step.matrix, static_cast<float>(key + child) * 1.5707964f);
            // Set after the rotation, which writes the whole matrix and would clear it. Row 3
            // holds the translation, so this is z.
            step.matrix(3, 2) = static_cast<float>(child + 1);
            track.keys.push_back(step);
        }
        animation.Add(track);
    }
    // One file serves every mover kind, since all have children of the same names.
    folder.WriteFile(std::string("Data/Animations/") + kMoverAnimation, animation.Bytes());
}

// Writes a mover kind like a prop kind, but always with kMoverChildren children and without an XML
// description.
void WriteMoverKind(const TempFolder& folder, int kind)
{
    const std::string name = BenchPropLevel::MoverKindName(kind);
    MeshFileBuilder::Node root = PropNode(name, kind);
    // The animation key must come before the children's sections are appended, so that it belongs
    // to the root's section.
    std::string description = "type=" + name + ".msh\n" + Section(name, name + ".tga") +
                              "animation=idle," + kMoverAnimation + "\n";
    for (int child = 0; child < BenchPropLevel::kMoverChildren; ++child)
    {
        const std::string part = "part" + std::to_string(child);
        root.children.push_back(PropNode(part, kind));
        description += Section(part, name + ".tga");
    }
    folder.WriteFile("Data/Meshes/" + name + ".rdf", description);
    folder.WriteFile("Data/Meshes/" + name + ".msh",
                     MeshFileBuilder(MeshFileBuilder::Variant::kPlain).Add(root).Bytes());
    folder.WriteFile("Data/Textures/" + name + ".tga",
                     Tga(kTextureSide, 0xFF800000u | static_cast<std::uint32_t>(kind * 7)));
}

// The grid spans -1500 to 1500 in x and y, wider than the 1,400 of kSpread.
void WriteRoad(const TempFolder& folder)
{
    folder.WriteFile("Data/Meshes/road.msh",
                     MeshFileBuilder(MeshFileBuilder::Variant::kPlain)
                         .Add(Grid("road", kRoadCells, kGroundHalf, 0.0f, 0.0f))
                         .Bytes());
}

void WriteLevelMesh(const TempFolder& folder)
{
    const int side = 4;
    // Half the side of one node's square: 1500 / 4 = 375.
    const float half = kGroundHalf / side;
    MeshFileBuilder mesh(MeshFileBuilder::Variant::kPlain);
    std::string description = std::string("type=") + kLevelName + ".msh\n";
    for (int node = 0; node < kLevelMeshNodes; ++node)
    {
        const std::string name = "ground" + std::to_string(node);
        // Odd multiples of `half` are the centres of the squares. Node 5 is in column 1, row 1, so
        // x = -1500 + 375 * 3 = -375 and its grid spans -750 to 0.
        const float x = -kGroundHalf + half * static_cast<float>(2 * (node % side) + 1);
        const float y = -kGroundHalf + half * static_cast<float>(2 * (node / side) + 1);
        mesh.Add(Grid(name, kLevelMeshCells, half, x, y));
        description += Section(name, "ground.tga");
    }
    folder.WriteFile(std::string("Data/Meshes/") + kLevelName + ".rdf", description);
    folder.WriteFile(std::string("Data/Meshes/") + kLevelName + ".msh", mesh.Bytes());
    folder.WriteFile("Data/Textures/ground.tga", Tga(256, 0xFF406020u));
}

} // namespace

// The first letter changes fastest: kind 0 is "propaa" and kind 27 is "propbb". Names stay
// distinct up to 676 kinds.
std::string BenchPropLevel::KindName(int kind)
{
    return std::string("prop") + static_cast<char>('a' + kind % 26) +
           static_cast<char>('a' + kind / 26);
}

void BenchPropLevel::WriteScenes(const TempFolder& folder)
{
    // Every section written by Section names this one effect file.
    folder.WriteFile(std::string("Data/Effects/") + kEffect,
                     "texture tex0;\ntechnique Plain { pass P0 { } }\n");
    for (int kind = 0; kind < kKinds; ++kind)
        WriteKind(folder, kind);
    for (int kind = 0; kind < kMoverKinds; ++kind)
        WriteMoverKind(folder, kind);
    WriteMoverAnimation(folder);
    WriteRoad(folder);
    WriteLevelMesh(folder);
}

// A single letter keeps names distinct for up to 26 kinds.
std::string BenchPropLevel::MoverKindName(int kind)
{
    return std::string("mover") + static_cast<char>('a' + kind % 26);
}

void BenchPropLevel::AddProps(LevelFileBuilder& level, int placements, float spread,
                              const D3DXVECTOR2& keepClear)
{
    Scatter(level, placements, spread, keepClear, false);
}

void BenchPropLevel::AddMovers(LevelFileBuilder& level, int placements, float spread,
                               const D3DXVECTOR2& keepClear)
{
    Scatter(level, placements, spread, keepClear, true);
}

// Walks a 2000 x 2000 lattice of cells in strides of kStep. The stride shares no factor with
// kCells, so a full cycle visits each cell once and no two placements of one call coincide.
void BenchPropLevel::Scatter(LevelFileBuilder& level, int placements, float spread,
                             const D3DXVECTOR2& keepClear, bool movers)
{
    constexpr std::int64_t kStep = 7919;
    constexpr std::int64_t kCells = 4000000;
    // Movers take the cells half way round the cycle, away from the props'.
    const std::int64_t firstCell = movers ? kCells / 2 + 1 : 0;
    std::map<int, int> numbers;
    int placed = 0;
    // Stops after one full cycle, so fewer than `placements` are added when too few cells lie
    // outside the clearance.
    for (std::int64_t i = firstCell; placed < placements && i < firstCell + kCells; ++i)
    {
        // Needs 64 bits: i * kStep passes 31 billion before the remainder brings it back below
        // kCells.
        const auto cell = static_cast<int>(i * kStep % kCells);
        // With a spread of 1400, i = 1 gives cell 7919, column 1919 and row 3, hence x = 1286.6
        // and y = -1395.8.
        const float x = static_cast<float>(cell % 2000) / 2000.0f * 2.0f * spread - spread;
        const float y = static_cast<float>(cell / 2000) / 2000.0f * 2.0f * spread - spread;
        // Both must be near for a cell to be skipped, so the clearance is a rectangle. A skipped
        // cell does not advance `placed`, which keeps the kinds strictly in turn.
        if (std::fabs(x) < keepClear.x && std::fabs(y) < keepClear.y)
            continue;
        const int kind = placed % (movers ? kMoverKinds : kKinds);
        // Half the heading, as a quaternion needs: steps of pi / 8 here give eight headings 45
        // degrees apart.
        const float turn = static_cast<float>(placed % 8) * 0.3926991f;
        const float scale = movers ? kMoverScale : 1.0f;
        // Numbers run per kind from 1, so with 50 kinds the first prop is "propaa1" and the
        // fifty-first "propaa2".
        level.Add(
            {(movers ? MoverKindName(kind) : KindName(kind)) + std::to_string(++numbers[kind]),
             {x, y, 0.0f},
             {0.0f, 0.0f, std::sin(turn), std::cos(turn)},
             {scale, scale, scale}});
        ++placed;
    }
}
