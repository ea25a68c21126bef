/*
 * Implements an index buffer as a thin layer over D3DBufferMemory, which holds the bytes and
 * decides whether a Lock or Unlock succeeds. The object itself keeps only the usage and format,
 * which GetDesc reports together with the pool and length.
 */
#include "platform/d3d9/D3DIndexBuffer.h"

D3DIndexBuffer::D3DIndexBuffer(D3DDevice* device, UINT length, DWORD usage, D3DFORMAT format,
                               D3DPOOL pool)
    : D3DResource(device, pool), m_memory(length, usage), m_usage(usage), m_format(format)
{
}

D3DIndexBuffer* D3DIndexBuffer::From(IDirect3DIndexBuffer9* buffer)
{
    // The dynamic_cast gives null for a null pointer or for another implementation of the
    // interface, so callers must test the result.
    return dynamic_cast<D3DIndexBuffer*>(buffer);
}

HRESULT D3DIndexBuffer::Lock(UINT offsetToLock, UINT sizeToLock, void** data, DWORD flags)
{
    return m_memory.Lock(offsetToLock, sizeToLock, data, flags);
}

HRESULT D3DIndexBuffer::Unlock()
{
    return m_memory.Unlock();
}

HRESULT D3DIndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc)
{
    if (desc == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    *desc = {m_format, D3DRTYPE_INDEXBUFFER, m_usage, Pool(), m_memory.Length()};
    return D3D_OK;
}
