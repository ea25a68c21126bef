/*
 * Turns a tree of nodes into the bytes of a static mesh file. Bytes writes the header and hands
 * each top-level node to WriteNode, which picks the plain or "p3d" layout and then calls itself
 * for the children. All of them append to one LittleEndianBytes, so the order of the calls is the
 * file's layout.
 */
#include "tests/support/MeshFileBuilder.h"

#include "tests/support/LittleEndianBytes.h"

namespace
{

// A forced count changes only the number written, not the records after it: three vertices forced
// to 1000 give the count 1000 and then 144 bytes.
std::int32_t CountOf(std::size_t size, const std::optional<std::int32_t>& forced)
{
    return forced.value_or(static_cast<std::int32_t>(size));
}

} // namespace

MeshFileBuilder& MeshFileBuilder::Add(Node node)
{
    m_nodes.push_back(std::move(node));
    return *this;
}

MeshFileBuilder& MeshFileBuilder::ForceNodeCount(std::int32_t count)
{
    m_nodeCount = count;
    return *this;
}

MeshFileBuilder& MeshFileBuilder::TransformTable(std::vector<TransformEntry> entries)
{
    m_transformTable = std::move(entries);
    return *this;
}

std::string MeshFileBuilder::Bytes() const
{
    LittleEndianBytes out;
    out.Int(0).Int(CountOf(m_nodes.size(), m_nodeCount));
    for (const Node& node : m_nodes)
        WriteNode(out, node);
    // Without a table nothing follows the nodes; a table set to an empty list still writes a count
    // of 0.
    if (m_transformTable)
    {
        out.Int(static_cast<std::int32_t>(m_transformTable->size()));
        for (const TransformEntry& entry : *m_transformTable)
            out.LengthPrefixed(entry.name).ColumnMatrix(entry.matrix);
    }
    return out.Bytes();
}

std::string MeshFileBuilder::NodeBytes(const Node& node) const
{
    LittleEndianBytes out;
    WriteNode(out, node);
    return out.Bytes();
}

void MeshFileBuilder::WriteNode(LittleEndianBytes& out, const Node& node) const
{
    out.Int(0).Name(node.name);
    if (m_variant == Variant::kP3d)
        WriteP3dParts(out, node);
    else
        WritePlainParts(out, node);
    // Children follow their parent's count at once, depth first, so a child's own children come
    // before its next sibling.
    out.Int(CountOf(node.children.size(), node.forced.children));
    for (const Node& child : node.children)
        WriteNode(out, child);
}

void MeshFileBuilder::WritePlainParts(LittleEndianBytes& out, const Node& node) const
{
    WriteGeometryOf(out, node);
    out.Int(CountOf(node.partBoxes.size(), node.forced.partBoxes));
    // The filler 99 stands out if a reader takes an unused float for a field.
    for (const CPMeshPartBox& box : node.partBoxes)
        out.PartBox(box, 99.0f);
}

void MeshFileBuilder::WriteP3dParts(LittleEndianBytes& out, const Node& node) const
{
    out.Placement(node.placement).Body(node.body, 99.0f);
    WriteGeometryOf(out, node);
    out.Int(CountOf(node.geometries.size(), node.forced.geometries));
    for (const CPMeshGeometry& geometry : node.geometries)
        out.Geometry(geometry);
}

void MeshFileBuilder::WriteGeometryOf(LittleEndianBytes& out, const Node& node)
{
    out.Int(CountOf(node.vertices.size(), node.forced.vertices));
    for (const CPRenderVertex& vertex : node.vertices)
        out.Vertex(vertex);
    out.Int(CountOf(node.indices.size(), node.forced.indices));
    for (std::uint16_t index : node.indices)
        out.Index(index);
}

// In the plain layout this node takes 264 + 148 + 10 + 4 + 4 = 430 bytes, which helps when
// choosing a length for Truncated.
MeshFileBuilder::Node MeshFileBuilder::Triangle(const std::string& name, float offset)
{
    Node node;
    node.name = name;
    node.vertices = {FixtureVertex(offset, 0.0f, 0.0f), FixtureVertex(offset + 1.0f, 0.0f, 0.0f),
                     FixtureVertex(offset, 1.0f, 0.0f)};
    node.indices = {0, 1, 2};
    return node;
}
