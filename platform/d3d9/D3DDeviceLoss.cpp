// D3DDevice: the lost state and Reset.

#include "platform/d3d9/D3DDevice.h"

#include "platform/d3d9/D3DPresentation.h"
#include "platform/d3d9/D3DSurface.h"

HRESULT D3DDevice::TestCooperativeLevel()
{
    switch (m_cooperation)
    {
    case Cooperation::Lost:
        return D3DERR_DEVICELOST;
    case Cooperation::NotReset:
        return D3DERR_DEVICENOTRESET;
    case Cooperation::Operational:
        break;
    }
    return D3D_OK;
}

bool D3DDevice::OutsideReferencesToImplicitSurfaces() const
{
    const auto heldOutside = [this](const D3DSurface* surface)
    {
        if (surface == nullptr)
        {
            return false;
        }
        // One reference belongs to m_implicit, and one more to each binding that names the
        // surface. A back buffer that is also the render target has 2, so a count of 3 means
        // someone outside holds it.
        const ULONG deviceHeld =
            1 + (m_renderTarget == surface ? 1 : 0) + (m_depthStencil == surface ? 1 : 0);
        return surface->References() > deviceHeld;
    };
    return heldOutside(m_implicit.backBuffer) || heldOutside(m_implicit.depthStencil);
}

bool D3DDevice::DefaultPoolHeld() const
{
    return LiveResourceCount(D3DPOOL_DEFAULT) > 0 || OutsideReferencesToImplicitSurfaces();
}

HRESULT D3DDevice::Reset(D3DPRESENT_PARAMETERS* presentationParameters)
{
    // A lost device must first pass through SetDeviceResettable. This early return keeps it Lost,
    // whereas the failures below set NotReset.
    if (m_cooperation == Cooperation::Lost)
    {
        return D3DERR_DEVICELOST;
    }
    // All work is done on a copy, so the caller's structure is written only on success.
    D3DPRESENT_PARAMETERS parameters =
        presentationParameters != nullptr ? *presentationParameters : D3DPRESENT_PARAMETERS{};
    HRESULT result = D3DCompletePresentationParameters(m_caps, &parameters);
    if (SUCCEEDED(result) && DefaultPoolHeld())
    {
        result = D3DERR_INVALIDCALL;
    }
    if (SUCCEEDED(result))
    {
        result = StartWith(parameters);
    }
    // Even a device that was operational ends up NotReset after a failed attempt, and
    // TestCooperativeLevel then reports that.
    if (FAILED(result))
    {
        m_cooperation = Cooperation::NotReset;
        return result;
    }
    *presentationParameters = parameters;
    m_cooperation = Cooperation::Operational;
    ++m_resetCount;
    return D3D_OK;
}

void D3DDevice::SetDeviceLost(bool lost)
{
    m_cooperation = lost ? Cooperation::Lost : Cooperation::Operational;
}

void D3DDevice::SetDeviceResettable()
{
    // Only a lost device moves on, so calling this on an operational one changes nothing.
    if (m_cooperation == Cooperation::Lost)
    {
        m_cooperation = Cooperation::NotReset;
    }
}
