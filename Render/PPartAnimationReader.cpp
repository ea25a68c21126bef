/*
 * Parses part-animation tracks through a private copy of a record reader, whose failed flag
 * carries errors from any depth. Read checks that flag between tracks and at the end, and
 * ReadTrack returns nothing itself.
 */
#include "Render/PPartAnimationReader.h"

CPPartAnimationReader::CPPartAnimationReader(const CPDataFile& file)
    : CPPartAnimationReader(CPMeshRecordReader(file))
{
}

CPPartAnimationReader::CPPartAnimationReader(const CPMeshRecordReader& bytes) : m_reader(bytes) {}

bool CPPartAnimationReader::Read(std::vector<CPPartAnimationTrack>& tracks)
{
    tracks.clear();
    const std::int32_t count = m_reader.ReadInt();
    // A count below 1 that was read properly is a success with no tracks.
    if (count < 1 || m_reader.Failed())
        return !m_reader.Failed();
    // Dividing avoids overflow in count times kTrackBytes; 20 remaining bytes allow 2 tracks.
    if (count > m_reader.Remaining() / kTrackBytes)
        m_reader.Fail();
    for (std::int32_t i = 0; i < count && !m_reader.Failed(); ++i)
        ReadTrack(tracks.emplace_back());
    if (m_reader.Failed())
        tracks.clear();
    return !m_reader.Failed();
}

void CPPartAnimationReader::ReadTrack(CPPartAnimationTrack& track)
{
    track.name = m_reader.ReadLengthPrefixedName();
    const int keyCount = m_reader.ReadCount(CPMeshRecordReader::kKeyBytes);
    track.times.reserve(static_cast<std::size_t>(keyCount));
    track.matrices.reserve(static_cast<std::size_t>(keyCount));
    for (int i = 0; i < keyCount && !m_reader.Failed(); ++i)
    {
        track.times.push_back(m_reader.ReadFloat());
        track.matrices.push_back(m_reader.ReadColumnMatrix());
    }
}
