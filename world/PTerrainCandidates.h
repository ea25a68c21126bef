#pragma once
// The terrain triangles that may touch one body, as the terrain query last
// found them: indices into the world's triangle array, in a fixed array that is
// reused on every query.

#include <array>
#include <cstdint>

// The grid cells a query box reaches: the columns of its minimum, maximum and
// centre, and the rows of the same. The candidates follow from these alone.
struct CPTerrainQueryRegion
{
    std::array<std::int32_t, 3> columns{};
    std::array<std::int32_t, 3> rows{};

    bool operator==(const CPTerrainQueryRegion&) const = default;
};

struct CPTerrainCandidates
{
    static constexpr std::int32_t kCapacity = 1000;

    std::int32_t count = 0;
    // What the grid last filled the list for: its build serial (0 for never),
    // the region, the count it left and the last box's x and y bounds
    // (minimum x, minimum y, maximum x, maximum y). A query of the same build
    // and region keeps the list as it is while the count is still the one it
    // left.
    std::uint64_t sourceBuild = 0;
    CPTerrainQueryRegion sourceRegion;
    std::int32_t sourceCount = 0;
    std::array<float, 4> sourceBounds{};
    std::array<std::int32_t, kCapacity> indices{};
};
