/*
 * Creates the Direct3D object and answers for its single adapter with fixed data: one display mode
 * and the default capabilities. CreateDevice validates and completes the presentation parameters
 * first, then hands them to D3DDevice::Create.
 */
#include "platform/d3d9/D3DInstance.h"

#include "platform/d3d9/D3DDevice.h"
#include "platform/d3d9/D3DPresentation.h"

namespace
{

constexpr D3DDISPLAYMODE kDesktopMode = {1024, 768, 60, D3DFMT_X8R8G8B8};

bool IsKnownAdapter(UINT adapter)
{
    return adapter == D3DADAPTER_DEFAULT;
}

} // namespace

IDirect3D9* Direct3DCreate9(UINT sdkVersion)
{
    // Any other SDK version gets null rather than an error code, so the caller has to test the
    // pointer.
    return sdkVersion == D3D_SDK_VERSION ? new D3DInstance : nullptr;
}

HRESULT D3DInstance::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode)
{
    if (!IsKnownAdapter(adapter) || mode == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    *mode = kDesktopMode;
    return D3D_OK;
}

HRESULT D3DInstance::GetDeviceCaps(UINT adapter, D3DDEVTYPE deviceType, D3DCAPS9* caps)
{
    if (!IsKnownAdapter(adapter) || caps == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    *caps = D3DDefaultCaps();
    // The defaults name the HAL device type; the type asked for replaces it, and the other
    // capabilities stay the same for every type.
    caps->DeviceType = deviceType;
    return D3D_OK;
}

HRESULT D3DInstance::CreateDevice(UINT adapter, D3DDEVTYPE, HWND, DWORD,
                                  D3DPRESENT_PARAMETERS* presentationParameters,
                                  IDirect3DDevice9** returnedDevice)
{
    if (!IsKnownAdapter(adapter) || returnedDevice == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    *returnedDevice = nullptr;
    // This call also rejects null parameters, so it must come before the dereference below. It
    // fills in defaults in the caller's own structure, and the device is created from those
    // completed values. *returnedDevice is already null by now, so a failure here leaves no stale
    // pointer.
    const HRESULT checked =
        D3DCompletePresentationParameters(D3DDefaultCaps(), presentationParameters);
    if (FAILED(checked))
    {
        return checked;
    }
    return D3DDevice::Create(this, *presentationParameters, returnedDevice);
}
