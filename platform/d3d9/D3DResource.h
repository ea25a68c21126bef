/*
 * Gives device resources their common behaviour on top of ComObject and D3DDeviceChild, which
 * supplies the owning device and the pool. GetDevice hands out the device with a reference added,
 * which the caller must release.
 */
#pragma once
// The shared part of every device resource: COM reference counting
// (ComObject) and the IDirect3DResource9 calls other than GetType.

#include "platform/d3d9/D3DDevice.h"
#include "platform/d3d9/D3DDeviceChild.h"
#include "platform/ole/ComObject.h"

template <class Interface> class D3DResource : public ComObject<Interface>, public D3DDeviceChild
{
public:
    D3DResource(D3DDevice* device, D3DPOOL pool) : D3DDeviceChild(device, pool) {}

    HRESULT GetDevice(IDirect3DDevice9** device) override
    {
        // A resource can be built without a device, as texture-level surfaces are, and then has
        // none to return.
        if (device == nullptr || OwningDevice() == nullptr)
        {
            return D3DERR_INVALIDCALL;
        }
        *device = OwningDevice();
        (*device)->AddRef();
        return D3D_OK;
    }

    DWORD SetPriority(DWORD priority) override
    {
        const DWORD previous = m_priority;
        // Outside the managed pool a new priority is ignored, so it stays 0 there; the call still
        // returns the current value.
        if (Pool() == D3DPOOL_MANAGED)
        {
            m_priority = priority;
        }
        return previous;
    }

    DWORD GetPriority() override { return m_priority; }

    void PreLoad() override {}

private:
    DWORD m_priority = 0;
};
