/*
 * Walks a tree of node records depth first through one shared CPMeshRecordReader, whose position
 * and failure flag carry the state between the steps. The fields are read strictly in stored
 * order, because each step starts where the last one ended. Finish turns a failure at whatever
 * depth into an empty root record and false.
 */
#include "Render/PAnimatedNodeReader.h"

namespace
{

// A frame's vertex count and index count.
constexpr int kFrameHeaderBytes = 8;

} // namespace

CPAnimatedNodeReader::CPAnimatedNodeReader(const CPDataFile& file)
    : CPAnimatedNodeReader(CPMeshRecordReader(file))
{
}

CPAnimatedNodeReader::CPAnimatedNodeReader(const CPMeshRecordReader& bytes) : m_reader(bytes) {}

bool CPAnimatedNodeReader::Read(CPAnimatedNodeRecord& node)
{
    node = CPAnimatedNodeRecord();
    ReadNode(node, 0);
    return Finish(node);
}

bool CPAnimatedNodeReader::ReadWithoutName(CPAnimatedNodeRecord& node)
{
    node = CPAnimatedNodeRecord();
    ReadFields(node, 0);
    return Finish(node);
}

bool CPAnimatedNodeReader::Finish(CPAnimatedNodeRecord& node)
{
    if (m_reader.Failed())
        node = CPAnimatedNodeRecord();
    return !m_reader.Failed();
}

void CPAnimatedNodeReader::ReadNode(CPAnimatedNodeRecord& node, int depth)
{
    node.name = m_reader.ReadName();
    ReadFields(node, depth);
}

void CPAnimatedNodeReader::ReadFields(CPAnimatedNodeRecord& node, int depth)
{
    // Bounds the recursion with ReadChildren: depth 64 is still read, 65 fails the whole read.
    if (depth > kMaxDepth)
    {
        m_reader.Fail();
        return;
    }
    node.placement = m_reader.ReadPlacement();
    node.body = m_reader.ReadBody();
    node.ownBox = m_reader.ReadGeometry();
    // Taken before CheckAnimation, which moves the reader past the block.
    node.animationOffset = m_reader.Position();
    CheckAnimation();
    ReadGeometries(node);
    ReadChildren(node, depth);
}

void CPAnimatedNodeReader::CheckAnimation()
{
    const int frameCount = m_reader.ReadCount(kFrameHeaderBytes);
    m_reader.Skip(4);
    // The count was checked before the frame step was skipped, so it is checked again: 3 frames
    // with 26 bytes left pass at first, but the step leaves 22, room for 2.
    if (frameCount > m_reader.Remaining() / kFrameHeaderBytes)
        m_reader.Fail();
    for (int i = 0; i < frameCount && !m_reader.Failed(); ++i)
        CheckFrame();
}

void CPAnimatedNodeReader::CheckFrame()
{
    const int vertexCount = m_reader.ReadCount(CPMeshRecordReader::kVertexBytes);
    m_reader.Skip(vertexCount * CPMeshRecordReader::kVertexBytes);
    const int indexCount = m_reader.ReadCount(CPMeshRecordReader::kIndexBytes);
    m_reader.CheckIndices(indexCount, vertexCount);
}

void CPAnimatedNodeReader::ReadGeometries(CPAnimatedNodeRecord& node)
{
    const int count = m_reader.ReadCount(CPMeshRecordReader::kGeometryBytes);
    for (int i = 0; i < count && !m_reader.Failed(); ++i)
        node.geometries.push_back(m_reader.ReadGeometry());
}

void CPAnimatedNodeReader::ReadChildren(CPAnimatedNodeRecord& node, int depth)
{
    const int count = m_reader.ReadCount(kRecordBytes);
    // A failure in one child ends the loops of its ancestors too.
    for (int i = 0; i < count && !m_reader.Failed(); ++i)
        ReadNode(node.children.emplace_back(), depth + 1);
}
