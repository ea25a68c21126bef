/*
 * Walks a node record and its children depth first, taking fields in file order from one shared
 * record reader. Failure is sticky in that reader: later reads give zeros and counts of 0, so the
 * steps run on without checks and Read tests once at the end.
 */
#include "Render/PMeshNodeReader.h"

CPMeshNodeReader::CPMeshNodeReader(const CPDataFile& file, Variant variant, D3DCOLOR vertexColour)
    : CPMeshNodeReader(CPMeshRecordReader(file), variant, vertexColour)
{
}

CPMeshNodeReader::CPMeshNodeReader(const CPMeshRecordReader& bytes, Variant variant,
                                   D3DCOLOR vertexColour)
    : m_reader(bytes), m_variant(variant), m_vertexColour(vertexColour)
{
}

bool CPMeshNodeReader::Read(CPMeshNodeRecord& node)
{
    // Starts from an empty record so that a reused one keeps no old parts or children.
    node = CPMeshNodeRecord();
    ReadNode(node, 0);
    if (m_reader.Failed())
        node = CPMeshNodeRecord();
    return !m_reader.Failed();
}

void CPMeshNodeReader::ReadNode(CPMeshNodeRecord& node, int depth)
{
    // Depths 0 to 64 pass and 65 fails, which bounds the recursion whatever the file holds.
    if (depth > kMaxDepth)
    {
        m_reader.Fail();
        return;
    }
    // The value is dropped, but the read must stay to move on to the name.
    m_reader.ReadInt();
    node.name = m_reader.ReadName();
    if (m_variant == Variant::kP3d)
    {
        node.placement = m_reader.ReadPlacement();
        node.body = m_reader.ReadBody();
    }
    ReadGeometryOf(node);
    if (m_variant == Variant::kP3d)
        ReadGeometries(node);
    else
        ReadPartBoxes(node);
    ReadChildren(node, depth);
}

void CPMeshNodeReader::ReadGeometryOf(CPMeshNodeRecord& node)
{
    const int vertexCount = m_reader.ReadCount(CPMeshRecordReader::kVertexBytes);
    node.vertices = m_reader.ReadVertices(vertexCount, m_vertexColour);
    const int indexCount = m_reader.ReadCount(CPMeshRecordReader::kIndexBytes);
    // The vertex count goes along so that an index past this node's vertices fails the read.
    node.indices = m_reader.ReadIndices(indexCount, vertexCount);
}

void CPMeshNodeReader::ReadPartBoxes(CPMeshNodeRecord& node)
{
    const int count = m_reader.ReadCount(CPMeshRecordReader::kPartBoxBytes);
    for (int i = 0; i < count && !m_reader.Failed(); ++i)
        node.partBoxes.push_back(m_reader.ReadPartBox());
}

void CPMeshNodeReader::ReadGeometries(CPMeshNodeRecord& node)
{
    const int count = m_reader.ReadCount(CPMeshRecordReader::kGeometryBytes);
    for (int i = 0; i < count && !m_reader.Failed(); ++i)
        node.geometries.push_back(m_reader.ReadGeometry());
}

void CPMeshNodeReader::ReadChildren(CPMeshNodeRecord& node, int depth)
{
    const int count = m_reader.ReadCount(RecordBytes());
    // The reference from emplace_back stays valid during the call, as the recursion only grows the
    // child's own vectors.
    for (int i = 0; i < count && !m_reader.Failed(); ++i)
        ReadNode(node.children.emplace_back(), depth + 1);
}

int CPMeshNodeReader::RecordBytes() const
{
    return m_variant == Variant::kP3d ? kP3dRecordBytes : kPlainRecordBytes;
}
