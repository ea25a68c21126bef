/*
 * Computes every starting position from an index, so two scenes built from one layout start
 * identically. The factories choose counts and the block of quads to fill; CarStart and BoxStart
 * turn an index into a place on BenchTerrain's road, while WheelOffset is relative to the car.
 */
#include "bench/BenchSceneLayout.h"

#include "bench/BenchTerrain.h"

namespace
{
constexpr int32_t kBoxesPerQuad = 2;
// Inside the near-right triangle of a quad and inside its far-left one, well clear of the
// diagonal between them.
constexpr PhysicsKitVector3 kBoxSpots[kBoxesPerQuad] = {{5.5f, 2.5f, 0.0f}, {2.5f, 5.5f, 0.0f}};
constexpr float kCarStartHeight = 1.2f;
constexpr float kCarSpacing = 6.0f;
constexpr float kCarStartDistance = 10.0f;
} // namespace

BenchSceneLayout BenchSceneLayout::CarsAndBoxes()
{
    // 200 boxes fill 100 quads, five across, so rows 2 to 21 of the road's 25.
    BenchSceneLayout layout;
    layout.carCount = 6;
    layout.boxCount = 200;
    layout.boxHeight = 1.5f;
    layout.firstBoxColumn = 7;
    layout.boxColumns = 5;
    layout.firstBoxRow = 2;
    return layout;
}

BenchSceneLayout BenchSceneLayout::BodiesInTheAir()
{
    BenchSceneLayout layout;
    layout.boxCount = 500;
    layout.boxHeight = 2000.0f;
    layout.boxColumns = BenchTerrain::kQuadsAcross;
    return layout;
}

PhysicsKitVector3 BenchSceneLayout::CarStart(int32_t car) const
{
    // Cars stand side by side: x runs from -42 for car 0 to -12 for car 5, all at y = -90.
    return {BenchTerrain::kLeftEdge + kCarSpacing * static_cast<float>(car + 1),
            BenchTerrain::kNearEnd + kCarStartDistance, kCarStartHeight};
}

PhysicsKitVector3 BenchSceneLayout::WheelOffset(int32_t wheel) const
{
    // Wheels 0 and 1 are the rear pair, 2 and 3 the front, +y being forward.
    const float side = (wheel % 2 == 0) ? 0.9f : -0.9f;
    const float along = (wheel < 2) ? -1.6f : 1.6f;
    return {side, along, 0.0f};
}

PhysicsKitVector3 BenchSceneLayout::BoxStart(int32_t box) const
{
    // In CarsAndBoxes, box 3 is the second on quad 1, at column 8 and row 2: x = -48 + 64 + 2.5 =
    // 18.5, y = -100 + 16 + 5.5 = -78.5.
    const int32_t quad = box / kBoxesPerQuad;
    const int32_t column = firstBoxColumn + quad % boxColumns;
    const int32_t row = firstBoxRow + quad / boxColumns;
    const PhysicsKitVector3& spot = kBoxSpots[box % kBoxesPerQuad];
    return {BenchTerrain::kLeftEdge + BenchTerrain::kQuadSize * static_cast<float>(column) + spot.x,
            BenchTerrain::kNearEnd + BenchTerrain::kQuadSize * static_cast<float>(row) + spot.y,
            boxHeight};
}
