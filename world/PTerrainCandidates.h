#pragma once
// The terrain triangles that may touch one body, as the terrain query last
// found them: indices into the world's triangle array, in a fixed array that is
// reused on every query.

#include <array>
#include <cstdint>

struct CPTerrainCandidates
{
    static constexpr std::int32_t kCapacity = 1000;

    std::array<std::int32_t, kCapacity> indices{};
    std::int32_t count = 0;
};
