#pragma once
// A car's blob shadow that follows the ground: the terrain triangles the car's
// physics body touches, copied into the shadow object's visual slightly above
// the ground, with texture coordinates that lay the shadow image over the
// car's footprint (u - 1 and v run across the footprint, so u runs -1 to 0).
//
// Triangle numbers, vertex numbers and the candidate count come from the
// physics data and the terrain, so each is checked against the arrays it names;
// what lies outside them is left out.

#include "Render/PRenderObject.h"
#include "platform/d3dx/D3DX9Math.h"
#include "world/PTerrainCandidates.h"
#include "world/PTerrainGrid.h"

class CPGameObject;
class CPPhysicData;

// A two-dimensional affine frame: the point origin + u first + v second.
struct CPDecalFrame
{
    D3DXVECTOR2 origin;
    D3DXVECTOR2 first;
    D3DXVECTOR2 second;
};

class CPShadowDecal
{
public:
    static constexpr float kFootprintMargin = 0.1f;
    static constexpr float kHeightOffset = 0.03f;
    // Below this squared length an edge counts as none.
    static constexpr float kTinyEdge = 1e-30f;

    // Rebuilds the shadow under the car from the car's box half extents, its
    // world matrix (row vectors) and the terrain triangles of its physics data.
    // A car over no terrain (an empty terrain, or a footprint outside the
    // terrain's grid) gets an empty shadow.
    static void BuildShadowDecal(CPRenderObject& shadow, const CPGameObject& car,
                                 const D3DXMATRIX& world, const CPTerrainCandidates& triangles,
                                 const CPTerrainGrid& terrain);
    // The same with the physics data's triangles on the terrain of
    // g_PhysicsWorld; no physics data or no physics world gives an empty
    // shadow.
    static void BuildShadowDecal(CPRenderObject& shadow, const CPGameObject& car,
                                 const D3DXMATRIX& world, const CPPhysicData* data);
    // Fits the frame to the footprint and copies each listed triangle once.
    // A frame that cannot be inverted leaves the old geometry.
    static void BuildDecalGeometry(CPRenderObject& shadow, const CPDecalFrame& footprint,
                                   const D3DXVECTOR2& point, const CPTerrainCandidates& triangles,
                                   const CPTerrainGrid& terrain);
    // Widens the frame so that it also covers the same edges placed at the
    // point.
    static void FitDecalFrame(CPDecalFrame& frame, const D3DXVECTOR2& point);
    // The frame coordinates (u, v) of the point; false when the frame has no
    // inverse.
    static bool ToFrame(const CPDecalFrame& frame, const D3DXVECTOR2& point, D3DXVECTOR2& uv);
};
