/*
 * Sets the limits of the adapter and tests presentation parameters against them.
 * D3DCompletePresentationParameters rejects bad sizes, counts, swap effects and formats, and
 * writes defaults into the caller's structure as it goes. D3DSurfaceSizeAllowed applies the same
 * size limit wherever a surface size needs checking.
 */
#include "platform/d3d9/D3DPresentation.h"

#include "platform/d3d9/D3DFormatLayout.h"
#include "platform/win32/DxErrors.h"

namespace
{

constexpr UINT kMaxBackBuffers = 3;

bool IsBackBufferFormat(D3DFORMAT format)
{
    switch (format)
    {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A2R10G10B10:
        return true;
    default:
        return false;
    }
}

bool IsSwapEffect(D3DSWAPEFFECT effect)
{
    // A range test, which relies on the swap effects having consecutive values from
    // D3DSWAPEFFECT_DISCARD to D3DSWAPEFFECT_COPY.
    return effect >= D3DSWAPEFFECT_DISCARD && effect <= D3DSWAPEFFECT_COPY;
}

} // namespace

D3DCAPS9 D3DDefaultCaps()
{
    D3DCAPS9 caps;
    caps.DeviceType = D3DDEVTYPE_HAL;
    caps.MaxTextureWidth = 8192;
    caps.MaxTextureHeight = 8192;
    caps.MaxAnisotropy = 16;
    caps.MaxTextureBlendStages = 8;
    caps.MaxSimultaneousTextures = 8;
    caps.MaxActiveLights = 32;
    caps.MaxUserClipPlanes = 6;
    caps.MaxPrimitiveCount = 0xFFFFF;
    caps.MaxVertexIndex = 0xFFFFFF;
    caps.MaxStreams = 16;
    caps.MaxStreamStride = 255;
    caps.VertexShaderVersion = D3DVS_VERSION(2, 0);
    caps.PixelShaderVersion = D3DPS_VERSION(2, 0);
    return caps;
}

bool D3DSurfaceSizeAllowed(const D3DCAPS9& caps, UINT width, UINT height)
{
    return width > 0 && height > 0 && width <= caps.MaxTextureWidth &&
           height <= caps.MaxTextureHeight;
}

HRESULT D3DCompletePresentationParameters(const D3DCAPS9& caps, D3DPRESENT_PARAMETERS* parameters)
{
    // The null test must stay first, since the other conditions read through the pointer.
    if (parameters == nullptr ||
        !D3DSurfaceSizeAllowed(caps, parameters->BackBufferWidth, parameters->BackBufferHeight) ||
        parameters->BackBufferCount > kMaxBackBuffers || !IsSwapEffect(parameters->SwapEffect))
    {
        return D3DERR_INVALIDCALL;
    }
    // The default has to be filled in before the format check, which refuses D3DFMT_UNKNOWN. In
    // full screen there is no default, so an unknown format fails below.
    if (parameters->BackBufferFormat == D3DFMT_UNKNOWN && parameters->Windowed)
    {
        parameters->BackBufferFormat = D3DFMT_X8R8G8B8;
    }
    if (!IsBackBufferFormat(parameters->BackBufferFormat))
    {
        return D3DERR_INVALIDCALL;
    }
    // The depth format matters only when an automatic depth buffer is asked for; otherwise it is
    // ignored. A failure here can leave the back buffer format already replaced.
    if (parameters->EnableAutoDepthStencil && !D3DIsDepthFormat(parameters->AutoDepthStencilFormat))
    {
        return D3DERR_INVALIDCALL;
    }
    // Done after the last check, so a rejected call leaves the count unchanged.
    if (parameters->BackBufferCount == 0)
    {
        parameters->BackBufferCount = 1;
    }
    return D3D_OK;
}
