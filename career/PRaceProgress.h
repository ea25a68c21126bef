#pragma once
// A car's progress in the running race, and an opponent's place on the map
// panel.

#include <cstdint>
#include <vector>

struct PRaceProgress
{
    static constexpr int kLapTimeCount = 20;

    std::int32_t lap = 1;
    std::vector<float> lapTimes = std::vector<float>(kLapTimeCount, 0.0f);
    std::int32_t progress = -1; // track lines advanced since the start
};

struct PPanelPosition
{
    float x = 0.0f;
    float y = 0.0f;
};
