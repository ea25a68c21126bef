/*
 * Turns a tree of mesh nodes into the bytes of an animated mesh file. WriteNode puts the name
 * before the fields, and WriteFields writes the rest and calls WriteNode for each child, so the
 * tree is stored depth first. Every list follows its count, and the order of the writes is the
 * file format itself.
 */
#include "tests/support/AnimatedMeshFileBuilder.h"

#include "tests/support/LittleEndianBytes.h"

namespace
{

// A forced count replaces the number only. With 2 frames and a forced 5 the file says 5, but 2
// frames follow and then the geometry count.
std::int32_t CountOf(std::size_t size, const std::optional<std::int32_t>& forced)
{
    return forced.value_or(static_cast<std::int32_t>(size));
}

void WriteFrame(LittleEndianBytes& out, const AnimatedMeshFileBuilder::Frame& frame)
{
    // Counts inside a frame are always the real ones; only the three lists of a node can be
    // forced.
    out.Int(static_cast<std::int32_t>(frame.vertices.size()));
    for (const CPRenderVertex& vertex : frame.vertices)
        out.Vertex(vertex);
    out.Int(static_cast<std::int32_t>(frame.indices.size()));
    for (std::uint16_t index : frame.indices)
        out.Index(index);
}

} // namespace

std::string AnimatedMeshFileBuilder::Bytes() const
{
    LittleEndianBytes out;
    // The two leading integers belong to the file, so RecordBytes leaves them out.
    out.Int(0).Int(1);
    WriteNode(out, m_root);
    return out.Bytes();
}

std::string AnimatedMeshFileBuilder::RecordBytes(const Node& node)
{
    LittleEndianBytes out;
    WriteNode(out, node);
    return out.Bytes();
}

std::string AnimatedMeshFileBuilder::RecordBytesWithoutName(const Node& node)
{
    LittleEndianBytes out;
    WriteFields(out, node);
    return out.Bytes();
}

void AnimatedMeshFileBuilder::WriteNode(LittleEndianBytes& out, const Node& node)
{
    out.Name(node.name);
    WriteFields(out, node);
}

void AnimatedMeshFileBuilder::WriteFields(LittleEndianBytes& out, const Node& node)
{
    out.Placement(node.placement).Body(node.body, 99.0f).Geometry(node.ownBox);
    out.Int(CountOf(node.frames.size(), node.forced.frames)).Float(node.frameStep);
    for (const Frame& frame : node.frames)
        WriteFrame(out, frame);
    out.Int(CountOf(node.geometries.size(), node.forced.geometries));
    for (const CPMeshGeometry& geometry : node.geometries)
        out.Geometry(geometry);
    out.Int(CountOf(node.children.size(), node.forced.children));
    for (const Node& child : node.children)
        WriteNode(out, child);
}

AnimatedMeshFileBuilder::Frame AnimatedMeshFileBuilder::Triangle(float offset)
{
    return {{FixtureVertex(offset, 0.0f, 0.0f), FixtureVertex(offset + 1.0f, 0.0f, 0.0f),
             FixtureVertex(offset, 1.0f, 0.0f)},
            {0, 1, 2}};
}

AnimatedMeshFileBuilder::Node AnimatedMeshFileBuilder::Animated(const std::string& name,
                                                                int frameCount, float offset)
{
    Node node;
    node.name = name;
    // With an offset of 2 and 3 frames the triangles start at x = 2, 3 and 4, so each frame can be
    // told from the others.
    for (int i = 0; i < frameCount; ++i)
        node.frames.push_back(Triangle(offset + static_cast<float>(i)));
    return node;
}
