#pragma once
// One IDirect3DDevice9::Clear call as the device received it.

#include "platform/d3d9/D3D9Types.h"

#include <vector>

struct D3DClearRecord
{
    DWORD flags = 0;
    D3DCOLOR color = 0;
    float z = 0.0f;
    DWORD stencil = 0;
    std::vector<D3DRECT> rects;
};
