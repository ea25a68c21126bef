#include "platform/d3d9/D3DBufferMemory.h"

#include "platform/win32/DxErrors.h"

D3DBufferMemory::D3DBufferMemory(UINT length) : m_bytes(length, 0) {}

HRESULT D3DBufferMemory::Lock(UINT offset, UINT size, void** data, DWORD flags)
{
    const bool readOnlyDiscard = (flags & D3DLOCK_READONLY) != 0 && (flags & D3DLOCK_DISCARD) != 0;
    if (data == nullptr || m_locked || readOnlyDiscard || offset >= Length())
    {
        return D3DERR_INVALIDCALL;
    }
    if (static_cast<std::uint64_t>(offset) + size > Length())
    {
        return D3DERR_INVALIDCALL;
    }
    *data = m_bytes.data() + offset;
    m_locked = true;
    m_lastLockFlags = flags;
    ++m_lockCount;
    return D3D_OK;
}

HRESULT D3DBufferMemory::Unlock()
{
    if (!m_locked)
    {
        return D3DERR_INVALIDCALL;
    }
    m_locked = false;
    return D3D_OK;
}
