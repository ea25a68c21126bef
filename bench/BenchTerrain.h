#pragma once

#include "platform/physics/PhysicsKitTypes.h"
#include "world/PTerrainCandidates.h"
#include "world/PTerrainGrid.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A straight flat road of 8 x 8-unit quads, two triangles each, built as a level's ground mesh
// into the game's terrain grid. The grid answers the kit's terrain query as the physics world
// does, into candidates kept per body as the world keeps them in each body's physics data; the raw
// Bullet scenes take the same vertices and triangles as one mesh.
class BenchTerrain
{
public:
    static constexpr float kQuadSize = 8.0f;
    static constexpr int32_t kQuadsAcross = 12;
    static constexpr int32_t kQuadsAlong = 25;
    static constexpr float kLeftEdge = -0.5f * kQuadsAcross * kQuadSize;
    static constexpr float kNearEnd = -0.5f * kQuadsAlong * kQuadSize;

    BenchTerrain();

    // The kit's terrain query for the body of that index, answered from the grid.
    void Answer(const PhysicsKitVector3& minimum, const PhysicsKitVector3& maximum,
                std::size_t body, PhysicsKitTerrainCandidates& answer);
    const CPTerrainGrid& GetGrid() const { return m_Grid; }

private:
    CPTerrainGrid m_Grid;
    // By body index.
    std::vector<CPTerrainCandidates> m_Candidates;
};
