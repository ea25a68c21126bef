#pragma once
// How the device holds the objects bound to it: one reference per binding,
// and an added reference for each one handed out. For the device's own files.

#include "platform/d3d9/D3D9Types.h"
#include "platform/win32/DxErrors.h"

// Sets `slot` to `object`, holding one reference to the new object and
// dropping the one held on the old.
template <class Interface> void D3DRebind(Interface*& slot, Interface* object)
{
    if (object != nullptr)
    {
        object->AddRef();
    }
    if (slot != nullptr)
    {
        slot->Release();
    }
    slot = object;
}

// Hands out a bound object with an added reference.
template <class Interface> HRESULT D3DHandOut(Interface* bound, Interface** out)
{
    if (out == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    *out = bound;
    if (bound != nullptr)
    {
        bound->AddRef();
    }
    return D3D_OK;
}
