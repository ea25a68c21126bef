#pragma once
// Reads the node records of a static mesh file, plain or "p3d", from a data
// file's read position into records, children included, leaving the file's
// position alone (see CPMeshRecordReader). A record that is cut
// short, holds a count its file cannot hold, names a vertex it does not have
// or nests deeper than kMaxDepth is refused as a whole.
//
// Plain record: int32 (unused), name, vertex count and vertices, index count
// and indices, part-box count and 96-byte part boxes, child count and
// children. "p3d" record: int32 (unused), name, placement, body, vertex count
// and vertices, index count and indices, geometry count and geometries, child
// count and children.

#include "Render/MeshFileRecords.h"
#include "Render/PMeshRecordReader.h"
#include "platform/d3d9/D3DTypes.h"

class CPDataFile;

class CPMeshNodeReader
{
public:
    enum class Variant
    {
        kPlain,
        kP3d,
    };

    // Levels of nodes below a top-level node, the top level being 0.
    static constexpr int kMaxDepth = 64;
    // The fewest bytes a record of each variant takes.
    static constexpr int kPlainRecordBytes = 4 + CPMeshRecordReader::kNameBytes + 4 * 4;
    static constexpr int kP3dRecordBytes = 4 + CPMeshRecordReader::kNameBytes +
                                           CPMeshRecordReader::kPlacementBytes +
                                           CPMeshRecordReader::kBodyBytes + 4 * 4;

    // Vertices take `vertexColour` as their diffuse colour.
    CPMeshNodeReader(const CPDataFile& file, Variant variant, D3DCOLOR vertexColour);
    // Reads from where `bytes` stands.
    CPMeshNodeReader(const CPMeshRecordReader& bytes, Variant variant, D3DCOLOR vertexColour);

    // One node record and its children; false when refused.
    bool Read(CPMeshNodeRecord& node);
    // Where the record read ends.
    int GetPosition() const { return m_reader.Position(); }

private:
    void ReadNode(CPMeshNodeRecord& node, int depth);
    void ReadGeometryOf(CPMeshNodeRecord& node);
    void ReadPartBoxes(CPMeshNodeRecord& node);
    void ReadGeometries(CPMeshNodeRecord& node);
    void ReadChildren(CPMeshNodeRecord& node, int depth);
    int RecordBytes() const;

    CPMeshRecordReader m_reader;
    Variant m_variant;
    D3DCOLOR m_vertexColour;
};
