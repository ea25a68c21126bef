#pragma once
// An index buffer (16- or 32-bit indices) with its bytes in memory.

#include "platform/d3d9/D3DBufferMemory.h"
#include "platform/d3d9/D3DResource.h"

class D3DIndexBuffer final : public D3DResource<IDirect3DIndexBuffer9>
{
public:
    // Throws std::bad_alloc when the memory cannot be had.
    D3DIndexBuffer(D3DDevice* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool);

    D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
    HRESULT Lock(UINT offsetToLock, UINT sizeToLock, void** data, DWORD flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;

    const D3DBufferMemory& Memory() const { return m_memory; }
    D3DFORMAT Format() const { return m_format; }
    UINT IndexSize() const { return m_format == D3DFMT_INDEX32 ? 4 : 2; }

    // The stand-in index buffer behind an interface pointer, or null.
    static D3DIndexBuffer* From(IDirect3DIndexBuffer9* buffer);

private:
    D3DBufferMemory m_memory;
    DWORD m_usage;
    D3DFORMAT m_format;
};
