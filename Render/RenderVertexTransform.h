#pragma once
// Vertex transforms of the render nodes (row vectors): a point by the full
// matrix with its translation, a normal by the upper 3x3 part (not
// renormalised). The fourth column is ignored, so no division takes place.

#include "core/PRenderVertex.h"
#include "platform/d3dx/D3DX9Math.h"

#include <cstddef>

D3DXVECTOR3 TransformPoint(const D3DXMATRIX& matrix, const D3DXVECTOR3& point);
D3DXVECTOR3 TransformDirection(const D3DXMATRIX& matrix, const D3DXVECTOR3& direction);
// The determinant of the upper 3x3 part: negative for a mirroring transform.
float UpperDeterminant(const D3DXMATRIX& matrix);
// Position and normal of `vertex` transformed into `target`; the other fields
// of `target` are left as they are.
void TransformVertexInto(const D3DXMATRIX& matrix, const CPRenderVertex& vertex,
                         CPRenderVertex& target);
// Positions and normals of `count` vertices transformed into `targets`, with
// their diffuse colours; the other fields of the targets are left as they are.
// The matrix is read once, before any target is written.
void PlaceVertices(const D3DXMATRIX& matrix, const CPRenderVertex* vertices, std::size_t count,
                   CPRenderVertex* targets);
// Writes the `count` indices offset by `baseIndex`. Mirrored, the second and
// third corners of every whole triangle change places, which keeps triangles
// of a mirroring transform front-facing.
void WriteTriangleIndices(const CPRenderIndex* source, std::size_t count, int baseIndex,
                          bool mirrored, CPRenderIndex* destination);
