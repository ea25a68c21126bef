#pragma once
// The Direct3D object: one adapter whose devices are D3DDevice stand-ins.

#include "platform/d3d9/D3D9.h"
#include "platform/ole/ComObject.h"

class D3DInstance final : public ComObject<IDirect3D9>
{
public:
    D3DInstance() = default;
    D3DInstance(const D3DInstance&) = delete;
    D3DInstance& operator=(const D3DInstance&) = delete;

    UINT GetAdapterCount() override { return 1; }
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override;
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE deviceType, D3DCAPS9* caps) override;
    // A null focus window is allowed: the device never shows anything.
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* presentationParameters,
                         IDirect3DDevice9** returnedDevice) override;

private:
    ~D3DInstance() = default;
};
