#pragma once
// The records of the binary mesh, animated-mesh and part-animation files as
// their readers return them, before any game object is made from them.

#include "core/PRenderVertex.h"
#include "platform/d3dx/D3DX9Math.h"

#include <cstdint>
#include <string>
#include <vector>

// Where a node is placed and how it is turned.
struct CPMeshPlacement
{
    D3DXVECTOR3 position;
    D3DXQUATERNION rotation{0.0f, 0.0f, 0.0f, 1.0f};
};

// The shape of a node's whole body: three sizes and the mass.
struct CPMeshBody
{
    float size1 = 0.0f;
    float size2 = 0.0f; // the vertical extent
    float size3 = 0.0f;
    float mass = 0.0f;
};

// One collision shape of a node, also the layout of an animated node's own
// box. The rotation is stored inverted: its conjugate turns the shape.
struct CPMeshGeometry
{
    enum Kind : std::int32_t
    {
        kBox = 0,
        kCylinder = 1,
    };

    std::int32_t kind = kBox;
    float size1 = 0.0f;
    float size2 = 0.0f; // the vertical extent of a box, the height of a cylinder
    float size3 = 0.0f;
    D3DXVECTOR3 position;
    D3DXQUATERNION rotation{0.0f, 0.0f, 0.0f, 1.0f};
    float radius = 0.0f;
    float mass = 0.0f;
};

// A pick box of a plain static node, in the node's own space.
struct CPMeshPartBox
{
    D3DXVECTOR3 centre;
    D3DXVECTOR3 halfExtents;
};

// A node of a static mesh file (plain or "p3d"). Placement, body and
// geometries belong to the "p3d" variant, part boxes to the plain one.
struct CPMeshNodeRecord
{
    std::string name; // lower case
    CPMeshPlacement placement;
    CPMeshBody body;
    std::vector<CPRenderVertex> vertices;
    std::vector<CPRenderIndex> indices;
    std::vector<CPMeshPartBox> partBoxes;
    std::vector<CPMeshGeometry> geometries;
    std::vector<CPMeshNodeRecord> children;
};

// A node of a vertex-animation mesh file. Its vertex animation stays in the
// file: the record keeps where the block starts so that the animation
// manager can read it from there.
struct CPAnimatedNodeRecord
{
    std::string name; // lower case; empty for the root of a further file
    CPMeshPlacement placement;
    CPMeshBody body;
    CPMeshGeometry ownBox;
    int animationOffset = 0;
    std::vector<CPMeshGeometry> geometries;
    std::vector<CPAnimatedNodeRecord> children;
};

// One track of a part-animation file: a matrix and a step time per key.
struct CPPartAnimationTrack
{
    std::string name; // lower case
    std::vector<D3DXMATRIX> matrices;
    std::vector<float> times;
};
