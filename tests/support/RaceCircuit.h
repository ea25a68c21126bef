#pragma once
// A demanding race circuit for the race level "level1": a long start
// straight, sweeping corners, an S-bend and a 14-unit hairpin, about 1200
// units a lap on a road kHalfWidth to each side of its centreline, with the
// player and up to five opponents on a two-wide grid behind the finish line.
//
// The centreline is laid out from turtle moves in driving order; "c_path",
// "left" and "right" are written in the opposite order, as the race level's
// loops are, so their driving order (along the previous links) runs the way
// the cars face. The finish line crosses the middle of the first path line.
// Each opponent i gets a car description of its own whose top speed is
// kTopSpeeds[i].

#include "platform/d3dx/D3DX9Math.h"
#include "tests/support/RaceReferee.h"

#include <array>
#include <vector>

class LevelFileBuilder;
class TempFolder;

class RaceCircuit
{
public:
    static constexpr float kHalfWidth = 8.0f;
    static constexpr float kHairpinRadius = 14.0f;
    static constexpr int kMaxOpponents = 5;
    static constexpr std::array<float, kMaxOpponents> kTopSpeeds = {27.0f, 35.0f, 30.0f, 33.0f,
                                                                    29.0f};

    // The centreline in driving order, closed (the last point leads back to
    // the first), points at most a few units apart.
    static std::vector<D3DXVECTOR3> Centreline();
    // The middle of the finish line and its direction (from the left post
    // to the right one).
    static D3DXVECTOR3 FinishPoint();
    // A referee of the circuit's centreline and finish line.
    static RaceReferee Referee() { return RaceReferee(Centreline(), FinishPoint()); }
    // The level with `opponents` (0 to 5) opponents.
    static LevelFileBuilder Level(int opponents);
    // Writes the level, the scenes the race level needs, a road under the
    // whole circuit and the opponents' car descriptions.
    static void Write(const TempFolder& folder, int opponents);
};
