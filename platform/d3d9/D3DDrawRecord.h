#pragma once
// One draw call as the device received it, with the device state it was made
// in and a copy of the vertex and index bytes it drew.

#include "platform/d3d9/D3DDeviceState.h"

#include <vector>

enum class D3DDrawCall
{
    Primitive,
    IndexedPrimitive,
    PrimitiveUP,
    IndexedPrimitiveUP,
};

struct D3DDrawRecord
{
    D3DDrawCall call = D3DDrawCall::Primitive;
    D3DPRIMITIVETYPE primitiveType = D3DPT_TRIANGLELIST;
    UINT primitiveCount = 0;
    UINT startVertex = 0;
    INT baseVertexIndex = 0;
    UINT minVertexIndex = 0;
    UINT numVertices = 0;
    UINT startIndex = 0;
    UINT vertexStride = 0;
    D3DFORMAT indexFormat = D3DFMT_UNKNOWN;
    // Non-indexed calls: the vertices drawn, from the first one. Indexed calls:
    // numVertices vertices from vertex minVertexIndex (after the base index).
    std::vector<BYTE> vertices;
    // Indexed calls: the indices drawn, from startIndex.
    std::vector<BYTE> indices;
    D3DDeviceState state;
};

// The vertices (or indices) that primitiveCount primitives of a type use.
UINT D3DVerticesForPrimitives(D3DPRIMITIVETYPE type, UINT primitiveCount);
