/*
 * Lays out a closed circuit as a list of straight and curved moves and turns it into a playable
 * level. Centreline runs the moves through Append, and OffsetLoop makes the path and both road
 * edges from the resulting points. FinishPoint, the grid slots and the start posts are all
 * measured from kStart, so they move with it. Write puts the level, a road large enough for it and
 * the opponents' files into the folder.
 */
#include "tests/support/RaceCircuit.h"

#include "tests/support/CarDescriptionBuilder.h"
#include "tests/support/LevelFileBuilder.h"
#include "tests/support/SplineRecordBuilder.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{

constexpr float kDegrees = 3.14159265f / 180.0f;
// The longest piece of an arc between two centreline points, in degrees.
constexpr float kArcStep = 10.0f;
// Half a path line: lines are 10.5 units of a straight segment's measure,
// which is 0.9 of its length.
constexpr float kHalfLine = 0.5f * 10.5f / 0.9f;
// Distance between grid rows; cars 4 units long are left 4 units of room.
constexpr float kGridGap = 8.0f;
constexpr float kGridSide = 3.5f;
// The centreline reaches from -190 to 190 in x and from -120 to 164 in y, so with 8 units of road
// on each side the circuit still fits this square.
constexpr float kRoadHalfSide = 320.0f;
const D3DXVECTOR3 kStart(-90.0f, -120.0f, 0.0f);

// A straight run (turn 0) or an arc turning `turn` degrees (left positive)
// on `radius`.
struct Move
{
    // Used by straights only; an arc's length follows from its turn and radius.
    float length;
    float turn;
    float radius;
};

// The moves must bring the driver back to kStart with the starting heading. The left turns add up
// to 630 degrees and the right turns to 270, which leaves one full turn of 360. A change to one
// move has to be balanced by others, or the closing segment cuts across.
constexpr Move kMoves[] = {
    {240.0f, 0.0f, 0.0f},                        // the start straight
    {0.0f, 90.0f, 40.0f},                        // first corner
    {40.0f, 0.0f, 0.0f},                         //
    {0.0f, 90.0f, 20.0f},                        // the S-bend
    {0.0f, -90.0f, 20.0f},                       //
    {60.0f, 0.0f, 0.0f},                         //
    {0.0f, 90.0f, 40.0f},                        //
    {80.0f, 0.0f, 0.0f},                         // the top straight
    {0.0f, -90.0f, 20.0f},                       //
    {30.0f, 0.0f, 0.0f},                         //
    {0.0f, 180.0f, RaceCircuit::kHairpinRadius}, // the hairpin
    {110.0f, 0.0f, 0.0f},                        //
    {0.0f, -90.0f, 40.0f},                       //
    {92.0f, 0.0f, 0.0f},                         //
    {0.0f, 90.0f, 40.0f},                        //
    {40.0f, 0.0f, 0.0f},                         //
    {0.0f, 90.0f, 40.0f},                        //
    {60.0f, 0.0f, 0.0f},                         // back to the finish line
};

// Adds the points a move leads to and advances `at` and `heading` for the next one. The point the
// move starts from is already in the list, so it isn't added again.
void Append(std::vector<D3DXVECTOR3>& points, D3DXVECTOR3& at, float& heading, const Move& move)
{
    if (move.turn == 0.0f)
    {
        at += D3DXVECTOR3(std::cos(heading), std::sin(heading), 0.0f) * move.length;
        points.push_back(at);
        return;
    }
    const float side = move.turn > 0.0f ? 1.0f : -1.0f;
    // (-sin, cos) points left of the heading; `side` flips it for a right turn. The first corner
    // starts at (150, -120) with heading 0, so its centre is (150, -80).
    const D3DXVECTOR3 centre =
        at + D3DXVECTOR3(-std::sin(heading), std::cos(heading), 0.0f) * (side * move.radius);
    // A turn of 90 degrees gives 9 pieces and the hairpin 18; rounding up keeps a piece from
    // exceeding kArcStep.
    const int pieces = static_cast<int>(std::ceil(std::fabs(move.turn) / kArcStep));
    // Measuring the angle from the centre serves both directions. In the first corner it runs from
    // -90 to 0 degrees and ends at (190, -80).
    const float from = std::atan2(at.y - centre.y, at.x - centre.x);
    for (int i = 1; i <= pieces; ++i)
    {
        const float angle = from + move.turn * kDegrees * static_cast<float>(i) / pieces;
        at = centre + D3DXVECTOR3(std::cos(angle), std::sin(angle), 0.0f) * move.radius;
        points.push_back(at);
    }
    heading += move.turn * kDegrees;
}

// The loop of straight segments through the points offset `offset` to the
// left of the driving direction, written against the driving order.
std::vector<SplineSegmentPoints> OffsetLoop(const std::vector<D3DXVECTOR3>& points, float offset)
{
    const std::size_t count = points.size();
    std::vector<D3DXVECTOR3> shifted;
    for (std::size_t i = 0; i < count; ++i)
    {
        const D3DXVECTOR3 ahead = points[(i + 1) % count] - points[i];
        // Adding count before subtracting 1 keeps the unsigned index from wrapping below zero at i
        // = 0.
        const D3DXVECTOR3 behind = points[i] - points[(i + count - 1) % count];
        // Both directions are made unit length first, so a 240-unit straight doesn't outweigh the
        // 7-unit arc piece next to it. Two equal neighbouring points would divide by zero here.
        D3DXVECTOR3 along = ahead / D3DXVec3Length(&ahead) + behind / D3DXVec3Length(&behind);
        D3DXVec3Normalize(&along, &along);
        // The corner's normal, lengthened so that both edges keep their distance.
        const float cosine = D3DXVec3Dot(&along, &ahead) / D3DXVec3Length(&ahead);
        // A negative offset goes to the right. Between two arc pieces 10 degrees apart the cosine
        // is cos 5 = 0.996, so an offset of 8 becomes 8.03.
        shifted.push_back(points[i] + D3DXVECTOR3(-along.y, along.x, 0.0f) * (offset / cosine));
    }
    std::reverse(shifted.begin(), shifted.end());
    std::vector<SplineSegmentPoints> loop;
    for (std::size_t i = 0; i < count; ++i)
        loop.push_back(StraightSegment(shifted[i], shifted[(i + 1) % count]));
    return loop;
}

D3DXVECTOR3 GridSlot(int slot)
{
    // Integer division puts two slots in a row: slots 0 and 1 stand 16 units behind the finish,
    // slots 4 and 5 stand 32 behind, still on the last 60-unit straight.
    const float back = kGridGap * 2.0f + kGridGap * static_cast<float>(slot / 2);
    const float side = slot % 2 == 0 ? kGridSide : -kGridSide;
    return RaceCircuit::FinishPoint() + D3DXVECTOR3(-back, side, 0.5f);
}

std::string OpponentDescription(int opponent)
{
    return "car_" + std::to_string(opponent + 1) + ".xml";
}

} // namespace

std::vector<D3DXVECTOR3> RaceCircuit::Centreline()
{
    std::vector<D3DXVECTOR3> points{kStart};
    D3DXVECTOR3 at = kStart;
    float heading = 0.0f;
    for (const Move& move : kMoves)
        Append(points, at, heading, move);
    // The last move ends on kStart again. Keeping that copy would leave a segment of almost no
    // length, whose direction OffsetLoop couldn't find.
    points.pop_back();
    return points;
}

D3DXVECTOR3 RaceCircuit::FinishPoint()
{
    // This is x = -90 - 5.83 = -95.83, on the straight that leads up to kStart.
    return kStart - D3DXVECTOR3(kHalfLine, 0.0f, 0.0f);
}

LevelFileBuilder RaceCircuit::Level(int opponents)
{
    // A quarter turn about z, which takes the cars' forward -y to +x, the direction of the start
    // straight.
    const D3DXQUATERNION alongX(0.0f, 0.0f, 0.7071068f, 0.7071068f);
    LevelFileBuilder level;
    level.Add({"player", GridSlot(0), alongX});
    // Slot 0 is the player's, so opponent i takes slot i + 1. Counts outside 0 to 5 are clamped.
    for (int i = 0; i < std::clamp(opponents, 0, kMaxOpponents); ++i)
        level.Add({"enemy" + std::to_string(i + 1), GridSlot(i + 1), alongX});
    const D3DXVECTOR3 post(0.0f, kHalfWidth + 2.0f, 0.0f);
    level.Add({"stolb_start_left", FinishPoint() + post})
        .Add({"stolb_start_right", FinishPoint() - post});
    // The edge names follow the written direction, which is against the driving order: "left" has
    // a negative offset and so lies on the driver's right.
    const std::vector<D3DXVECTOR3> centre = Centreline();
    level.AddSpline(SplineRecord("c_path", true, OffsetLoop(centre, 0.0f)))
        .AddSpline(SplineRecord("left", true, OffsetLoop(centre, -kHalfWidth)))
        .AddSpline(SplineRecord("right", true, OffsetLoop(centre, kHalfWidth)));
    return level;
}

void RaceCircuit::Write(const TempFolder& folder, int opponents)
{
    LevelFileBuilder::WriteSmallLevel(folder, Level(opponents));
    // Has to come after WriteSmallLevel, whose smaller road it replaces.
    LevelFileBuilder::WriteFlatRoad(folder, kRoadHalfSide);
    // Files for all five opponents are written, even if the level starts fewer.
    for (int i = 0; i < kMaxOpponents; ++i)
    {
        const std::string description = OpponentDescription(i);
        folder.WriteFile("Data/Descriptions/" + description,
                         LevelFileBuilder::RaceCarDescription()
                             .Set("physics/params/speed", "max_front_speed",
                                  std::to_string(kTopSpeeds[static_cast<std::size_t>(i)]))
                             .Text());
        folder.WriteFile("Data/Meshes/tvr" + std::to_string(i + 1) + "_enemy.rdf",
                         "type=car.p3d\ndescription=" + description + "\n");
    }
}
