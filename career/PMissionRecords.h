#pragma once
// The records of a mission file: checkpoints with their enemy and bonus
// bands, and the enemy sources of the level.

#include "platform/d3dx/D3DXVector.h"

#include <cstdint>
#include <string>
#include <vector>

// A kind with its share of the draws 0 to 99: it matches d when start <= d < end.
struct PBand
{
    std::string name;
    std::int32_t start = 0;
    std::int32_t end = 0;

    bool Matches(std::int32_t draw) const { return start <= draw && draw < end; }
    bool operator==(const PBand& other) const = default;
};

struct PCheckpoint
{
    float value = 0.0f;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t z = 0;
    std::vector<PBand> enemyBands;
    std::int32_t bonusChance = 0; // percent
    std::vector<PBand> bonusBands;
};

struct PEnemySource
{
    D3DXVECTOR3 position; // of the level's source point named on the line
    bool flag = false;
    float value = 0.0f;
    std::vector<PBand> enemyBands;
};

// The name of the band that matches `draw`, or "" when none does.
std::string FindBandName(const std::vector<PBand>& bands, std::int32_t draw);
