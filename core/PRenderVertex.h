#pragma once
// The engine's vertex, used by every vertex buffer: position, normal, diffuse
// and specular colours and two texture-coordinate pairs, 48 bytes (flexible
// vertex format 0x2D2). Indices that go with it are unsigned 16-bit.

#include "platform/d3dx/D3DX9Math.h"

#include <cstddef>
#include <cstdint>

struct CPRenderVertex
{
    // Position, normal, diffuse, specular, two texture-coordinate pairs.
    static constexpr DWORD kFVF = 0x2D2;

    D3DXVECTOR3 position;
    D3DXVECTOR3 normal;
    D3DCOLOR diffuse = 0;
    D3DCOLOR specular = 0;
    D3DXVECTOR2 texture0;
    D3DXVECTOR2 texture1;
};

using CPRenderIndex = std::uint16_t;

static_assert(sizeof(CPRenderVertex) == 48);
static_assert(offsetof(CPRenderVertex, normal) == 12);
static_assert(offsetof(CPRenderVertex, diffuse) == 24);
static_assert(offsetof(CPRenderVertex, specular) == 28);
static_assert(offsetof(CPRenderVertex, texture0) == 32);
static_assert(offsetof(CPRenderVertex, texture1) == 40);
