#pragma once
// The props of the benchmark levels: 50 kinds of scene (each a scene
// description, a mesh file of a node with up to three children, 24 triangles
// and a part box each, an XML description, a texture and a shared effect),
// placements of them scattered over a square at a fixed density, the level
// mesh of 16 ground nodes and a road collision mesh of 8,192 triangles.
// Written into the game folder next to the small level's files, which they
// replace where the names meet (the level mesh and the road).
//
// Movers are the level's moving objects: 5 kinds of a node with three
// children that an "idle" part animation turns round and round, placed
// scaled so that each keeps geometry of its own (not a shared buffer), which
// the frame's fill writes every frame from where its parts are.

#include "tests/support/LevelFileBuilder.h"

#include <cmath>
#include <string>

class TempFolder;

class BenchPropLevel
{
public:
    static constexpr int kKinds = 50;
    static constexpr int kTrianglesPerNode = 24;
    static constexpr int kVerticesPerNode = 3 * kTrianglesPerNode;
    // Half the side of the square 5,000 placements are scattered over.
    static constexpr float kSpread = 1400.0f;
    static constexpr int kSpreadObjects = 5000;
    static constexpr const char* kEffect = "plain.fx";
    static constexpr int kMoverKinds = 5;
    static constexpr int kMoverChildren = 3;
    static constexpr float kMoverScale = 1.25f;

    // Kind names end in a letter: the level takes a name's trailing digits off
    // to find its kind.
    static std::string KindName(int kind);
    static int ChildrenOf(int kind) { return kind % 4; }
    static std::string MoverKindName(int kind);

    // The kinds' files, the shared effect, the road and the level mesh.
    static void WriteScenes(const TempFolder& folder);
    // Half the side of the square that holds `placements` at the density of
    // kSpreadObjects over kSpread.
    static float SpreadFor(int placements)
    {
        return kSpread * std::sqrt(static_cast<float>(placements) / kSpreadObjects);
    }
    // Adds `placements` props, the kinds in turn, scattered over the square
    // `spread` to each side of the origin by a multiplicative step (no random
    // source, so every run makes the same level), leaving out those within
    // `keepClear` of the origin in x and y (a zero clearance leaves out none).
    static void AddProps(LevelFileBuilder& level, int placements, float spread,
                         const D3DXVECTOR2& keepClear = D3DXVECTOR2(0.0f, 0.0f));
    // Adds `placements` movers the same way, at cells of their own.
    static void AddMovers(LevelFileBuilder& level, int placements, float spread,
                          const D3DXVECTOR2& keepClear = D3DXVECTOR2(0.0f, 0.0f));

private:
    static void Scatter(LevelFileBuilder& level, int placements, float spread,
                        const D3DXVECTOR2& keepClear, bool movers);
};
