#pragma once
// Static geometry shared by name through the renderer's cache: the device
// buffers (managed pool) and system-memory copies of what they hold.

#include "core/PRenderVertex.h"
#include "platform/d3d9/D3D9.h"

#include <vector>

struct CPStaticBuffer
{
    // Null when there was nothing to hold or the device refused the buffer.
    IDirect3DVertexBuffer9* vertexBuffer = nullptr;
    IDirect3DIndexBuffer9* indexBuffer = nullptr;
    int vertexCount = 0;
    int triangleCount = 0;
    std::vector<CPRenderVertex> vertices;
    std::vector<CPRenderIndex> indices;
};
