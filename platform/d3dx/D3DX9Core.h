#pragma once
// D3DX core helpers: the byte buffer that carries compiler messages, the
// vertex size of a flexible vertex format, and projecting points between
// object space and a viewport.

#include "platform/d3d9/D3D9.h"
#include "platform/d3dx/D3DXMatrix.h"
#include "platform/d3dx/D3DXVector.h"

struct ID3DXBuffer : IUnknown
{
    virtual void* GetBufferPointer() = 0;
    virtual DWORD GetBufferSize() = 0;

protected:
    ~ID3DXBuffer() = default;
};
using LPD3DXBUFFER = ID3DXBuffer*;

// A zero-filled buffer of `numBytes` bytes.
HRESULT D3DXCreateBuffer(DWORD numBytes, ID3DXBuffer** buffer);

// The size in bytes of one vertex of a flexible vertex format.
UINT D3DXGetFVFVertexSize(DWORD fvf);

// Transforms `v` by world, view and projection (each may be null for the
// identity), divides by w and maps the result into the viewport:
// x = X + (1 + x) * Width / 2, y = Y + (1 - y) * Height / 2,
// z = MinZ + z * (MaxZ - MinZ).
D3DXVECTOR3* D3DXVec3Project(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DVIEWPORT9* viewport,
                             const D3DXMATRIX* projection, const D3DXMATRIX* view,
                             const D3DXMATRIX* world);

// The inverse of D3DXVec3Project.
D3DXVECTOR3* D3DXVec3Unproject(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DVIEWPORT9* viewport,
                               const D3DXMATRIX* projection, const D3DXMATRIX* view,
                               const D3DXMATRIX* world);
