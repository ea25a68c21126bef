#pragma once
// Where a draw put its vertices: the positions of the engine's vertices a
// draw record holds, placed by the record's world transform. For tests that
// look for a mesh where its object stands.

#include "core/PRenderVertex.h"
#include "platform/d3d9/D3DDrawRecord.h"
#include "platform/d3dx/D3DX9Math.h"

#include <cstring>
#include <vector>

using DrawnPointList = std::vector<D3DXVECTOR3>;

// The vertices' positions placed by `world`.
inline DrawnPointList PlacedPoints(const std::vector<CPRenderVertex>& vertices,
                                   const D3DXMATRIX& world)
{
    DrawnPointList points;
    for (const CPRenderVertex& vertex : vertices)
    {
        D3DXVECTOR3 point;
        D3DXVec3TransformCoord(&point, &vertex.position, &world);
        points.push_back(point);
    }
    return points;
}

// The drawn vertices of a record, placed by the record's world transform.
inline DrawnPointList DrawnPoints(const D3DDrawRecord& record)
{
    const std::size_t count = record.vertices.size() / sizeof(CPRenderVertex);
    std::vector<CPRenderVertex> vertices(count);
    std::memcpy(vertices.data(), record.vertices.data(), count * sizeof(CPRenderVertex));
    D3DXMATRIX world;
    static_cast<D3DMATRIX&>(world) = record.state.Transform(D3DTS_WORLD);
    return PlacedPoints(vertices, world);
}
