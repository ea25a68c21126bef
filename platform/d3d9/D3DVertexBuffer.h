#pragma once
// A vertex buffer with its bytes in memory.

#include "platform/d3d9/D3DBufferMemory.h"
#include "platform/d3d9/D3DResource.h"

class D3DVertexBuffer final : public D3DResource<IDirect3DVertexBuffer9>
{
public:
    // Throws std::bad_alloc when the memory cannot be had.
    D3DVertexBuffer(D3DDevice* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);

    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT Lock(UINT offsetToLock, UINT sizeToLock, void** data, DWORD flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;

    const D3DBufferMemory& Memory() const { return m_memory; }

    // The stand-in vertex buffer behind an interface pointer, or null.
    static D3DVertexBuffer* From(IDirect3DVertexBuffer9* buffer);

private:
    D3DBufferMemory m_memory;
    DWORD m_usage;
    DWORD m_fvf;
};
