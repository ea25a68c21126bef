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
        const ULONG deviceHeld =
            1 + (m_renderTarget == surface ? 1 : 0) + (m_depthStencil == surface ? 1 : 0);
        return surface->References() > deviceHeld;
    };
    return heldOutside(m_backBuffer) || heldOutside(m_autoDepthStencil);
}

HRESULT D3DDevice::Reset(D3DPRESENT_PARAMETERS* presentationParameters)
{
    if (m_cooperation == Cooperation::Lost)
    {
        return D3DERR_DEVICELOST;
    }
    D3DPRESENT_PARAMETERS parameters =
        presentationParameters != nullptr ? *presentationParameters : D3DPRESENT_PARAMETERS{};
    const bool defaultPoolAlive =
        LiveResourceCount(D3DPOOL_DEFAULT) > 0 || OutsideReferencesToImplicitSurfaces();
    if (FAILED(D3DCompletePresentationParameters(&parameters)) || defaultPoolAlive)
    {
        m_cooperation = Cooperation::NotReset;
        return D3DERR_INVALIDCALL;
    }
    *presentationParameters = parameters;
    ReleaseBindings();
    m_backBuffer->Release();
    if (m_autoDepthStencil != nullptr)
    {
        m_autoDepthStencil->Release();
        m_autoDepthStencil = nullptr;
    }
    m_parameters = parameters;
    m_state = D3DDeviceState::Defaults(m_parameters.BackBufferWidth, m_parameters.BackBufferHeight,
                                       m_parameters.EnableAutoDepthStencil != FALSE);
    CreateImplicitSurfaces();
    m_inScene = false;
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
    if (m_cooperation == Cooperation::Lost)
    {
        m_cooperation = Cooperation::NotReset;
    }
}
