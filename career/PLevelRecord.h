#pragma once
// The best lap of one level: its time, the car that drove it and the run
// recorded during that lap, which the level replays as a ghost car.

#include "platform/d3dx/D3DXQuaternion.h"
#include "platform/d3dx/D3DXVector.h"

#include <cstdint>
#include <string>
#include <vector>

struct PRunSample
{
    D3DXVECTOR3 position;
    D3DXQUATERNION rotation;
    float time = 0.0f;

    bool operator==(const PRunSample& other) const
    {
        return position == other.position && rotation == other.rotation && time == other.time;
    }
};

struct PLevelRecord
{
    // A profile change sets the mark back to this value.
    static constexpr std::int32_t kInitialMark = 4;

    float bestTime = 0.0f; // 0: no record yet
    std::int32_t mark = 0; // kept with the record in the save files
    std::string carName;   // "" when no run is recorded
    std::vector<PRunSample> run;
};
