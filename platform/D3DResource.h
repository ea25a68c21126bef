/*
 * Keeps the reference count and priority for whichever resource interface it is instantiated with,
 * leaving the rest of that interface to the derived class. A new object starts with one reference,
 * which belongs to its creator; QueryInterface and GetDevice hand out pointers that carry a
 * reference of their own, to be given back with Release.
 */
#pragma once
// The shared part of every device resource: COM reference counting (the
// object deletes itself at zero), QueryInterface for IID_IUnknown, and the
// IDirect3DResource9 calls other than GetType.

#include "platform/D3DDevice.h"
#include "platform/D3DDeviceChild.h"

template <class Interface> class D3DResource : public Interface, public D3DDeviceChild
{
public:
    D3DResource(D3DDevice* device, D3DPOOL pool) : D3DDeviceChild(device, pool) {}

    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (object == nullptr)
        {
            return E_POINTER;
        }
        if (riid != IID_IUnknown)
        {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = static_cast<IUnknown*>(this);
        AddRef();
        return S_OK;
    }

    ULONG AddRef() override { return ++m_references; }

    ULONG Release() override
    {
        // The count is copied because the member is gone once the object has deleted itself.
        const ULONG remaining = --m_references;
        if (remaining == 0)
        {
            delete this;
        }
        return remaining;
    }

    HRESULT GetDevice(IDirect3DDevice9** device) override
    {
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
        // Outside the managed pool the priority stays 0 and the call just returns it.
        if (Pool() == D3DPOOL_MANAGED)
        {
            m_priority = priority;
        }
        return previous;
    }

    DWORD GetPriority() override { return m_priority; }

    void PreLoad() override {}

    ULONG References() const { return m_references; }

private:
    ULONG m_references = 1;
    DWORD m_priority = 0;
};
