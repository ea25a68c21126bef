#pragma once
// The part of a device resource that the device tracks: its pool, and the
// device it belongs to until that device goes away. A child made without a
// device (a texture's own surfaces) is not tracked.

#include "platform/d3d9/D3D9Types.h"

class D3DDevice;

class D3DDeviceChild
{
public:
    D3DDeviceChild(D3DDevice* device, D3DPOOL pool);
    virtual ~D3DDeviceChild();
    D3DDeviceChild(const D3DDeviceChild&) = delete;
    D3DDeviceChild& operator=(const D3DDeviceChild&) = delete;

    D3DPOOL Pool() const { return m_pool; }
    // The owning device, or null once it has gone.
    D3DDevice* OwningDevice() const { return m_device; }
    void DetachFromDevice() { m_device = nullptr; }

private:
    D3DDevice* m_device;
    D3DPOOL m_pool;
};
