#pragma once
// The size of one vertex of a flexible vertex format.

#include "platform/d3d9/D3D9Types.h"

// Bytes of one vertex of `fvf`: the position, normal, point size, diffuse and
// specular colours and each texture coordinate set with its own size.
UINT D3DFvfVertexSize(DWORD fvf);
