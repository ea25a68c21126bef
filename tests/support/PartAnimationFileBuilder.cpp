/*
 * Writes tracks of timed matrices as the bytes of a part-animation file. Add collects the tracks,
 * and Bytes walks them in that order, putting a forced count in place of a real one where it is
 * set. Sample makes tracks with predictable values to feed to Add.
 */
#include "tests/support/PartAnimationFileBuilder.h"

#include "tests/support/LittleEndianBytes.h"

PartAnimationFileBuilder& PartAnimationFileBuilder::Add(Track track)
{
    m_tracks.push_back(std::move(track));
    return *this;
}

PartAnimationFileBuilder& PartAnimationFileBuilder::ForceTrackCount(std::int32_t count)
{
    m_trackCount = count;
    return *this;
}

std::string PartAnimationFileBuilder::Bytes() const
{
    LittleEndianBytes out;
    out.Int(m_trackCount.value_or(static_cast<std::int32_t>(m_tracks.size())));
    for (const Track& track : m_tracks)
    {
        // Length and name are written apart, so that a forced length can disagree with the bytes
        // that follow.
        out.Int(track.forcedNameLength.value_or(static_cast<std::int32_t>(track.name.size())));
        out.Raw(track.name);
        out.Int(track.forcedKeyCount.value_or(static_cast<std::int32_t>(track.keys.size())));
        for (const Key& key : track.keys)
            out.Float(key.time).ColumnMatrix(key.matrix);
    }
    return out.Bytes();
}

PartAnimationFileBuilder::Track PartAnimationFileBuilder::Sample(const std::string& name,
                                                                 int keyCount)
{
    Track track;
    track.name = name;
    for (int i = 0; i < keyCount; ++i)
    {
        // For i = 2 the time is 2.5 and the translation (2, 4, 6). Each key takes 4 + 48 = 52
        // bytes.
        const auto f = static_cast<float>(i);
        Key key;
        key.time = 0.5f + f;
        key.matrix = D3DXMATRIX(1.0f, 0.1f * f, 0.2f, 0.0f, 0.3f, 1.0f, 0.4f, 0.0f, 0.5f, 0.6f,
                                1.0f, 0.0f, f, 2.0f * f, 3.0f * f, 1.0f);
        track.keys.push_back(key);
    }
    return track;
}
