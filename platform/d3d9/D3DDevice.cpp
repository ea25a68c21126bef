// D3DDevice: creation and lifetime, what the device tells of itself, scenes
// and presentation.

#include "platform/d3d9/D3DDevice.h"

#include "platform/d3d9/D3DAllocationGuard.h"
#include "platform/d3d9/D3DBinding.h"
#include "platform/d3d9/D3DFormatLayout.h"
#include "platform/d3d9/D3DInstance.h"
#include "platform/d3d9/D3DPresentation.h"
#include "platform/d3d9/D3DSurface.h"

#include <utility>

// Makes no surfaces, because a constructor cannot return an HRESULT; Create calls StartWith for
// that once the object exists.
D3DDevice::D3DDevice(IDirect3D9* direct3D, const D3DPRESENT_PARAMETERS& presentationParameters)
    : m_direct3D(direct3D), m_parameters(presentationParameters), m_caps(D3DDefaultCaps())
{
    if (m_direct3D != nullptr)
    {
        m_direct3D->AddRef();
    }
}

// The order matters. Bindings and implicit surfaces go first, because a child that dies
// unregisters itself, and that would change m_children under the loop below. Children still in the
// list outlive the device; detaching clears their pointer, so that their destructors do not call
// Unregister on a device that is gone.
D3DDevice::~D3DDevice()
{
    ReleaseBindings();
    ReleaseImplicitSurfaces(&m_implicit);
    for (D3DDeviceChild* child : m_children)
    {
        child->DetachFromDevice();
    }
    if (m_direct3D != nullptr)
    {
        m_direct3D->Release();
    }
}

HRESULT D3DDevice::Create(IDirect3D9* direct3D, const D3DPRESENT_PARAMETERS& presentationParameters,
                          IDirect3DDevice9** device)
{
    D3DDevice* made = nullptr;
    // A refused allocation leaves made null, so the cleanup below tests the pointer as well as the
    // result.
    HRESULT result =
        D3DGuardAllocation([&] { made = new D3DDevice(direct3D, presentationParameters); });
    if (SUCCEEDED(result))
    {
        result = made->StartWith(presentationParameters);
    }
    if (FAILED(result) && made != nullptr)
    {
        // Drops the only reference, which runs the destructor; after a failed StartWith the
        // surface pointers are still null, so there is nothing of theirs to release.
        made->Release();
        made = nullptr;
    }
    *device = made;
    return result;
}

D3DDevice* D3DDevice::From(IDirect3DDevice9* device)
{
    // A null pointer gives null as well, so CreateTestDevice can pass its result through without a
    // check.
    return dynamic_cast<D3DDevice*>(device);
}

// Makes the surfaces and the default states that `parameters` call for, then
// puts them in place of the old ones; when they cannot be made the device
// keeps what it had.
HRESULT D3DDevice::StartWith(const D3DPRESENT_PARAMETERS& parameters)
{
    ImplicitSurfaces made;
    D3DDeviceState defaults;
    // Everything that can fail works on locals, so old and new surfaces exist side by side for a
    // moment; members change only after the last check.
    HRESULT result = MakeImplicitSurfaces(parameters, &made);
    if (SUCCEEDED(result))
    {
        result = D3DGuardAllocation(
            [&]
            {
                defaults = D3DDeviceState::Defaults(parameters.BackBufferWidth,
                                                    parameters.BackBufferHeight,
                                                    parameters.EnableAutoDepthStencil != FALSE);
            });
    }
    if (FAILED(result))
    {
        // Frees finished surfaces when only the default state failed. If the surfaces themselves
        // failed, MakeImplicitSurfaces has already nulled both pointers and this does nothing.
        ReleaseImplicitSurfaces(&made);
        return result;
    }
    // Must come before m_state is overwritten: the state holds counted references in plain
    // pointers, and assigning over them would leak them.
    ReleaseBindings();
    ReleaseImplicitSurfaces(&m_implicit);
    m_parameters = parameters;
    m_state = std::move(defaults);
    // Takes over the references in made, which has no destructor to release them a second time.
    m_implicit = made;
    // The binding holds a reference of its own besides the one in m_implicit, so replacing the
    // render target later does not free the back buffer.
    D3DRebind<IDirect3DSurface9>(m_renderTarget, m_implicit.backBuffer);
    D3DRebind<IDirect3DSurface9>(m_depthStencil, m_implicit.depthStencil);
    // A scene left open does not carry over to the new surfaces.
    m_inScene = false;
    return D3D_OK;
}

HRESULT D3DDevice::MakeImplicitSurfaces(const D3DPRESENT_PARAMETERS& parameters,
                                        ImplicitSurfaces* made)
{
    const UINT width = parameters.BackBufferWidth;
    const UINT height = parameters.BackBufferHeight;
    const HRESULT result = D3DGuardAllocation(
        [&]
        {
            const bool lockable = (parameters.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0;
            // Stored in made at once, so that if the depth surface then fails the cleanup below
            // still finds the back buffer.
            made->backBuffer = NewSurface(width, height, parameters.BackBufferFormat,
                                          D3DUSAGE_RENDERTARGET, lockable);
            if (parameters.EnableAutoDepthStencil)
            {
                const D3DFORMAT format = parameters.AutoDepthStencilFormat;
                made->depthStencil = NewSurface(width, height, format, D3DUSAGE_DEPTHSTENCIL,
                                                D3DIsLockableDepthFormat(format));
            }
        });
    if (FAILED(result))
    {
        ReleaseImplicitSurfaces(made);
    }
    return result;
}

void D3DDevice::ReleaseImplicitSurfaces(ImplicitSurfaces* surfaces)
{
    for (D3DSurface** surface : {&surfaces->backBuffer, &surfaces->depthStencil})
    {
        if (*surface != nullptr)
        {
            (*surface)->Release();
            *surface = nullptr;
        }
    }
}

// Drops references only; stream offsets and strides stay as they are. A second call finds null
// pointers and does no harm.
void D3DDevice::ReleaseBindings()
{
    for (IDirect3DBaseTexture9*& texture : m_state.textures)
    {
        D3DRebind<IDirect3DBaseTexture9>(texture, nullptr);
    }
    for (D3DStreamBinding& stream : m_state.streams)
    {
        D3DRebind<IDirect3DVertexBuffer9>(stream.buffer, nullptr);
    }
    D3DRebind<IDirect3DIndexBuffer9>(m_state.indices, nullptr);
    D3DRebind<IDirect3DSurface9>(m_renderTarget, nullptr);
    D3DRebind<IDirect3DSurface9>(m_depthStencil, nullptr);
}

UINT D3DDevice::GetAvailableTextureMem()
{
    // A fixed figure: resources already made do not lower it.
    return static_cast<UINT>(kD3DAdapterMemoryBytes);
}

HRESULT D3DDevice::GetDirect3D(IDirect3D9** direct3D)
{
    if (m_direct3D == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    return D3DHandOut(m_direct3D, direct3D);
}

HRESULT D3DDevice::GetDeviceCaps(D3DCAPS9* caps)
{
    if (caps == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    *caps = m_caps;
    return D3D_OK;
}

// Reports the back buffer's size and format with a constant refresh rate of 60, not the mode of a
// monitor.
HRESULT D3DDevice::GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode)
{
    if (swapChain != 0 || mode == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    *mode = {m_parameters.BackBufferWidth, m_parameters.BackBufferHeight, 60,
             m_parameters.BackBufferFormat};
    return D3D_OK;
}

HRESULT D3DDevice::Present(const RECT*, const RECT*, HWND, const RGNDATA*)
{
    // Lost and NotReset give the same answer here; only TestCooperativeLevel tells them apart. A
    // refused call is not counted.
    if (m_cooperation != Cooperation::Operational)
    {
        return D3DERR_DEVICELOST;
    }
    ++m_presentCount;
    return D3D_OK;
}

HRESULT D3DDevice::GetBackBuffer(UINT swapChain, UINT backBuffer, D3DBACKBUFFER_TYPE,
                                 IDirect3DSurface9** surface)
{
    // With a BackBufferCount of 1 only index 0 passes. Each accepted index gives the same surface,
    // as the device makes just one.
    if (swapChain != 0 || backBuffer >= m_parameters.BackBufferCount)
    {
        return D3DERR_INVALIDCALL;
    }
    return D3DHandOut<IDirect3DSurface9>(m_implicit.backBuffer, surface);
}

HRESULT D3DDevice::BeginScene()
{
    if (m_inScene)
    {
        return D3DERR_INVALIDCALL;
    }
    m_inScene = true;
    return D3D_OK;
}

HRESULT D3DDevice::EndScene()
{
    if (!m_inScene)
    {
        return D3DERR_INVALIDCALL;
    }
    m_inScene = false;
    // Counted at the end, so a scene still open is not in the count.
    ++m_sceneCount;
    return D3D_OK;
}

// Leaves m_inScene alone: when called inside a scene, that scene still counts once it ends.
void D3DDevice::ClearCounts()
{
    m_sceneCount = 0;
    m_presentCount = 0;
    m_resetCount = 0;
    m_evictCount = 0;
}

D3DDevice* CreateTestDevice(UINT width, UINT height)
{
    D3DPRESENT_PARAMETERS parameters;
    parameters.BackBufferWidth = width;
    parameters.BackBufferHeight = height;
    parameters.BackBufferFormat = D3DFMT_A8R8G8B8;
    parameters.BackBufferCount = 1;
    parameters.Windowed = TRUE;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
    parameters.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    IDirect3D9* direct3D = Direct3DCreate9(D3D_SDK_VERSION);
    IDirect3DDevice9* device = nullptr;
    direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                           D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, &device);
    // The device took its own reference in its constructor, so this one can go at once.
    direct3D->Release();
    return D3DDevice::From(device);
}
