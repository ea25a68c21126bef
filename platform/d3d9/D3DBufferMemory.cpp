/*
 * Backs a vertex or index buffer with a plain byte vector. Lock hands out a pointer into it and
 * Unlock ends that access; the vector is not resized here, so the pointer stays put.
 */
#include "platform/d3d9/D3DBufferMemory.h"

#include "platform/d3d9/D3DPresentation.h"
#include "platform/win32/DxErrors.h"

#include <new>

namespace
{

std::size_t CheckedLength(UINT length)
{
    // Runs before the vector allocates; D3DGuardAllocation can turn the exception into
    // E_OUTOFMEMORY.
    if (length > kD3DAdapterMemoryBytes)
    {
        throw std::bad_alloc();
    }
    return length;
}

} // namespace

D3DBufferMemory::D3DBufferMemory(UINT length, DWORD usage)
    : m_bytes(CheckedLength(length), 0), m_dynamic((usage & D3DUSAGE_DYNAMIC) != 0)
{
}

HRESULT D3DBufferMemory::Lock(UINT offset, UINT size, void** data, DWORD flags)
{
    const bool readOnlyDiscard = (flags & D3DLOCK_READONLY) != 0 && (flags & D3DLOCK_DISCARD) != 0;
    const bool dynamicOnly = (flags & (D3DLOCK_DISCARD | D3DLOCK_NOOVERWRITE)) != 0;
    if (data == nullptr || m_locked || readOnlyDiscard || (dynamicOnly && !m_dynamic) ||
        offset >= Length())
    {
        return D3DERR_INVALIDCALL;
    }
    // Widened so the sum cannot wrap: offset 16 plus size 0xFFFFFFF0 would be 0 in 32 bits and
    // pass.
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
