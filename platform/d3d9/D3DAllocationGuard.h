#pragma once
// The device's calls never let std::bad_alloc out: a call whose memory cannot
// be had gives E_OUTOFMEMORY, as the real device does. For the device's own
// files.

#include "platform/win32/DxErrors.h"

#include <new>
#include <type_traits>

// Runs `operation`, which returns an HRESULT or nothing (D3D_OK);
// E_OUTOFMEMORY when it runs out of memory.
template <class Operation> HRESULT D3DGuardAllocation(Operation&& operation)
{
    try
    {
        if constexpr (std::is_void_v<std::invoke_result_t<Operation&>>)
        {
            operation();
            return D3D_OK;
        }
        else
        {
            return operation();
        }
    }
    catch (const std::bad_alloc&)
    {
        return E_OUTOFMEMORY;
    }
}
