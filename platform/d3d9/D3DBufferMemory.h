#pragma once
// The memory of a vertex or index buffer: zero when made, one lock at a time.

#include "platform/d3d9/D3D9Types.h"

#include <vector>

class D3DBufferMemory
{
public:
    // Throws std::bad_alloc when the memory cannot be had, or when it is more
    // than the adapter's memory. `usage` is the buffer's D3DUSAGE flags.
    D3DBufferMemory(UINT length, DWORD usage);

    // Locks `size` bytes from `offset`; offset 0 and size 0 lock everything,
    // size 0 with another offset locks to the end. D3DLOCK_DISCARD and
    // D3DLOCK_NOOVERWRITE are for dynamic buffers only.
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags);
    HRESULT Unlock();

    bool IsLocked() const { return m_locked; }
    UINT Length() const { return static_cast<UINT>(m_bytes.size()); }
    const BYTE* Data() const { return m_bytes.data(); }
    DWORD LastLockFlags() const { return m_lastLockFlags; }
    UINT LockCount() const { return m_lockCount; }

private:
    std::vector<BYTE> m_bytes;
    bool m_dynamic;
    bool m_locked = false;
    DWORD m_lastLockFlags = 0;
    UINT m_lockCount = 0;
};
