#pragma once
// The race's progress records along "c_path": the ring of path lines in
// driving order, the player's and each tracked opponent's last line and lines
// driven in the current lap, the start line, and the finishing order.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class CPLine;

struct CPProgressRecords
{
    // Opponent slots kept; the race tracks the first kTrackedOpponents.
    static constexpr std::size_t kSlots = 20;
    // The opponents whose progress is kept and whose controllers the race
    // sets up each frame.
    static constexpr std::size_t kTrackedOpponents = 5;
    static_assert(kTrackedOpponents <= kSlots);

    void ClearFinishingOrder() { finishingOrder = {-1, -1, -1}; }
    // Writes the id into the first free place unless it holds a place
    // already; nothing when all three are taken.
    void EnterFinisher(std::int32_t id);
    // The id's place in the finishing order (0 first), -1 without one.
    int PlaceOf(std::int32_t id) const;

    std::vector<CPLine*> pathLines;
    std::array<std::int32_t, kSlots> opponentLastLine{};
    std::array<std::int32_t, kSlots> opponentLinesThisLap{};
    std::int32_t playerLastLine = 0;
    std::int32_t playerLinesThisLap = 0;
    std::int32_t startLine = 0;
    std::array<std::int32_t, 3> finishingOrder{-1, -1, -1};
};
