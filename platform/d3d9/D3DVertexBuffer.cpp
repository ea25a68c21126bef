/*
 * Keeps a vertex buffer's bytes in a D3DBufferMemory, which carries out the locking, and remembers
 * the usage and vertex format so that GetDesc can report them.
 */
#include "platform/d3d9/D3DVertexBuffer.h"

D3DVertexBuffer::D3DVertexBuffer(D3DDevice* device, UINT length, DWORD usage, DWORD fvf,
                                 D3DPOOL pool)
    : D3DResource(device, pool), m_memory(length, usage), m_usage(usage), m_fvf(fvf)
{
}

// Gives null for a null pointer or for a buffer of another class.
D3DVertexBuffer* D3DVertexBuffer::From(IDirect3DVertexBuffer9* buffer)
{
    return dynamic_cast<D3DVertexBuffer*>(buffer);
}

HRESULT D3DVertexBuffer::Lock(UINT offsetToLock, UINT sizeToLock, void** data, DWORD flags)
{
    return m_memory.Lock(offsetToLock, sizeToLock, data, flags);
}

HRESULT D3DVertexBuffer::Unlock()
{
    return m_memory.Unlock();
}

HRESULT D3DVertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc)
{
    if (desc == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    *desc = {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, m_usage, Pool(), m_memory.Length(), m_fvf};
    return D3D_OK;
}
