/*
 * Enters a resource in its device's list on construction and removes it on destruction, unless the
 * device detached it first.
 */
#include "platform/d3d9/D3DDeviceChild.h"

#include "platform/d3d9/D3DDevice.h"

D3DDeviceChild::D3DDeviceChild(D3DDevice* device, D3DPOOL pool) : m_device(device), m_pool(pool)
{
    if (m_device != nullptr)
    {
        m_device->Register(this);
    }
}

D3DDeviceChild::~D3DDeviceChild()
{
    if (m_device != nullptr)
    {
        m_device->Unregister(this);
    }
}
