#pragma once
// Reads the node records of a vertex-animation mesh file from a data file's
// read position into records, children included, leaving the file's
// position alone (see CPMeshRecordReader). The vertex animation of
// each node stays in the file: the reader checks the block (its counts fit
// the file, its indices name vertices of their frame) and keeps where it
// starts. A record that is cut short, holds a count its file cannot hold,
// names a vertex it does not have or nests deeper than kMaxDepth is refused
// as a whole.
//
// Record: name, placement, body, own box (a geometry record), the vertex
// animation (frame count, frame step, then per frame vertex count, vertices,
// index count, indices), geometry count and geometries, child count and
// children.

#include "Render/MeshFileRecords.h"
#include "Render/PMeshRecordReader.h"

class CPDataFile;

class CPAnimatedNodeReader
{
public:
    // Levels of nodes below the root, the root being 0.
    static constexpr int kMaxDepth = 64;
    // The fewest bytes a record takes, its name included.
    static constexpr int kRecordBytes =
        CPMeshRecordReader::kNameBytes + CPMeshRecordReader::kPlacementBytes +
        CPMeshRecordReader::kBodyBytes + CPMeshRecordReader::kGeometryBytes + 8 + 4 + 4;

    explicit CPAnimatedNodeReader(const CPDataFile& file);
    // Reads from where `bytes` stands.
    explicit CPAnimatedNodeReader(const CPMeshRecordReader& bytes);

    // One node record and its children; false when refused.
    bool Read(CPAnimatedNodeRecord& node);
    // The same for a root whose name was read already; its name stays empty.
    bool ReadWithoutName(CPAnimatedNodeRecord& node);
    // Where the record read ends.
    int GetPosition() const { return m_reader.Position(); }

private:
    bool Finish(CPAnimatedNodeRecord& node);
    void ReadNode(CPAnimatedNodeRecord& node, int depth);
    void ReadFields(CPAnimatedNodeRecord& node, int depth);
    void CheckAnimation();
    void CheckFrame();
    void ReadGeometries(CPAnimatedNodeRecord& node);
    void ReadChildren(CPAnimatedNodeRecord& node, int depth);

    CPMeshRecordReader m_reader;
};
