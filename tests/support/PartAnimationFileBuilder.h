#pragma once
// Writes part-animation files ("Data\Animations") from tracks described in
// code: the track count, then per track its length-prefixed name, the key
// count and per key the step time and the first three matrix columns.
// Counts can be forced to any value; Truncated cuts the file short.

#include "platform/d3dx/D3DX9Math.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class PartAnimationFileBuilder
{
public:
    struct Key
    {
        float time = 0.0f;
        D3DXMATRIX matrix;
    };

    struct Track
    {
        std::string name;
        std::vector<Key> keys;
        std::optional<std::int32_t> forcedKeyCount;
        std::optional<std::int32_t> forcedNameLength;
    };

    PartAnimationFileBuilder& Add(Track track);
    PartAnimationFileBuilder& ForceTrackCount(std::int32_t count);

    std::string Bytes() const;
    std::string Truncated(std::size_t length) const { return Bytes().substr(0, length); }

    // A track of `keyCount` keys; key i has time 0.5 + i and a translation
    // matrix to (i, 2i, 3i) with distinct values in its first three columns.
    static Track Sample(const std::string& name, int keyCount);

private:
    std::vector<Track> m_tracks;
    std::optional<std::int32_t> m_trackCount;
};
