#pragma once
// Writes static mesh files, plain or "p3d", from nodes described in code:
// the two leading integers (the second the node count), the node records
// with their children, then an optional transform table. Counts can be
// forced to any value, so files that claim more than they hold are easy to
// make; Truncated cuts the file short.
//
//     MeshFileBuilder::Node wheel{.name = "Wheel"};
//     wheel.vertices = {FixtureVertex(0, 0, 0), FixtureVertex(1, 0, 0), ...};
//     wheel.indices = {0, 1, 2};
//     const std::string bytes = MeshFileBuilder(MeshFileBuilder::Variant::kPlain)
//                                   .Add(wheel).Bytes();

#include "Render/MeshFileRecords.h"
#include "core/PRenderVertex.h"
#include "platform/d3dx/D3DX9Math.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class LittleEndianBytes;

class MeshFileBuilder
{
public:
    enum class Variant
    {
        kPlain,
        kP3d,
    };

    // Values written instead of the real counts.
    struct ForcedCounts
    {
        std::optional<std::int32_t> vertices;
        std::optional<std::int32_t> indices;
        std::optional<std::int32_t> partBoxes;  // plain
        std::optional<std::int32_t> geometries; // "p3d"
        std::optional<std::int32_t> children;
    };

    struct Node
    {
        std::string name;
        CPMeshPlacement placement; // "p3d"
        CPMeshBody body;           // "p3d"
        std::vector<CPRenderVertex> vertices;
        std::vector<std::uint16_t> indices;
        std::vector<CPMeshPartBox> partBoxes;   // plain
        std::vector<CPMeshGeometry> geometries; // "p3d"
        std::vector<Node> children;
        ForcedCounts forced;
    };

    struct TransformEntry
    {
        std::string name;
        D3DXMATRIX matrix;
    };

    explicit MeshFileBuilder(Variant variant) : m_variant(variant) {}

    // Appends a top-level node.
    MeshFileBuilder& Add(Node node);
    // Writes `count` as the node count instead of the number of nodes added.
    MeshFileBuilder& ForceNodeCount(std::int32_t count);
    // Appends a transform table after the nodes.
    MeshFileBuilder& TransformTable(std::vector<TransformEntry> entries);

    // The whole file.
    std::string Bytes() const;
    // The first `length` bytes of the file.
    std::string Truncated(std::size_t length) const { return Bytes().substr(0, length); }
    // One node record alone, children included.
    std::string NodeBytes(const Node& node) const;

    // A node named `name` holding one triangle whose corners are offset by
    // `offset`.
    static Node Triangle(const std::string& name, float offset = 0.0f);

private:
    void WriteNode(LittleEndianBytes& out, const Node& node) const;
    void WritePlainParts(LittleEndianBytes& out, const Node& node) const;
    void WriteP3dParts(LittleEndianBytes& out, const Node& node) const;
    static void WriteGeometryOf(LittleEndianBytes& out, const Node& node);

    Variant m_variant;
    std::vector<Node> m_nodes;
    std::optional<std::int32_t> m_nodeCount;
    std::optional<std::vector<TransformEntry>> m_transformTable;
};
