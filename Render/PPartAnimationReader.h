#pragma once
// Reads a part-animation file from a data file's read position (leaving the
// file's position alone, see CPMeshRecordReader): a track count, then per
// track a length-prefixed name (lower-cased), a key count and per key a step
// time and twelve floats filling the first three columns of a matrix, one
// column at a time. A track count below 1 gives no tracks.
// A file that is cut short or holds a count it cannot hold is refused as a
// whole.

#include "Render/MeshFileRecords.h"
#include "Render/PMeshRecordReader.h"

#include <vector>

class CPDataFile;

class CPPartAnimationReader
{
public:
    // The fewest bytes a track takes: the name's length and the key count.
    static constexpr int kTrackBytes = 8;

    explicit CPPartAnimationReader(const CPDataFile& file);
    // Reads from where `bytes` stands.
    explicit CPPartAnimationReader(const CPMeshRecordReader& bytes);

    // The tracks in file order; false, with `tracks` empty, when refused.
    bool Read(std::vector<CPPartAnimationTrack>& tracks);

private:
    void ReadTrack(CPPartAnimationTrack& track);

    CPMeshRecordReader m_reader;
};
