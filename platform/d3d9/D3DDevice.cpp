#include "platform/d3d9/D3DDevice.h"

#include "platform/d3d9/D3DCubeTexture.h"
#include "platform/d3d9/D3DIndexBuffer.h"
#include "platform/d3d9/D3DInstance.h"
#include "platform/d3d9/D3DPresentation.h"
#include "platform/d3d9/D3DSurface.h"
#include "platform/d3d9/D3DTexture.h"
#include "platform/d3d9/D3DVertexBuffer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace
{

constexpr UINT kTextureMemory = 256u * 1024u * 1024u;
constexpr DWORD kTextureTransformCount = 8;
constexpr DWORD kWorldMatrixCount = 256;
constexpr DWORD kClearFlags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL;

// Sets `slot` to `object`, holding one reference to the new object and
// dropping the one held on the old.
template <class Interface> void Rebind(Interface*& slot, Interface* object)
{
    if (object != nullptr)
    {
        object->AddRef();
    }
    if (slot != nullptr)
    {
        slot->Release();
    }
    slot = object;
}

// Hands out a bound object with an added reference.
template <class Interface> HRESULT HandOut(Interface* bound, Interface** out)
{
    if (out == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    *out = bound;
    if (bound != nullptr)
    {
        bound->AddRef();
    }
    return D3D_OK;
}

bool IsPrimitiveType(D3DPRIMITIVETYPE type)
{
    return type >= D3DPT_POINTLIST && type <= D3DPT_TRIANGLEFAN;
}

bool HasStencil(D3DFORMAT format)
{
    return format == D3DFMT_D15S1 || format == D3DFMT_D24S8 || format == D3DFMT_D24X4S4 ||
           format == D3DFMT_D24FS8;
}

bool IsIndexFormat(D3DFORMAT format)
{
    return format == D3DFMT_INDEX16 || format == D3DFMT_INDEX32;
}

UINT IndexSize(D3DFORMAT format)
{
    return format == D3DFMT_INDEX32 ? 4 : 2;
}

bool IsLockableDepthFormat(D3DFORMAT format)
{
    return format == D3DFMT_D16_LOCKABLE || format == D3DFMT_D32F_LOCKABLE;
}

std::vector<BYTE> CopyBytes(const void* data, std::size_t offset, std::size_t count)
{
    const auto* bytes = static_cast<const BYTE*>(data) + offset;
    return std::vector<BYTE>(bytes, bytes + count);
}

RECT ToRect(const D3DRECT& rect)
{
    return {rect.x1, rect.y1, rect.x2, rect.y2};
}

RECT Intersect(const RECT& a, const RECT& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

RECT ViewportRect(const D3DVIEWPORT9& viewport)
{
    return {static_cast<LONG>(viewport.X), static_cast<LONG>(viewport.Y),
            static_cast<LONG>(viewport.X + viewport.Width),
            static_cast<LONG>(viewport.Y + viewport.Height)};
}

D3DLIGHT9 DefaultLight()
{
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    light.Direction = {0.0f, 0.0f, 1.0f};
    return light;
}

bool ValidLight(const D3DLIGHT9& light)
{
    const bool knownType = light.Type >= D3DLIGHT_POINT && light.Type <= D3DLIGHT_DIRECTIONAL;
    return knownType && light.Range >= 0.0f && light.Attenuation0 >= 0.0f &&
           light.Attenuation1 >= 0.0f && light.Attenuation2 >= 0.0f;
}

D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b)
{
    D3DMATRIX product{};
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
            {
                sum += a.m[row][k] * b.m[k][column];
            }
            product.m[row][column] = sum;
        }
    }
    return product;
}

// Checks the description and makes a texture of the given kind on the device.
template <class Texture, class Interface>
HRESULT CreateTextureOfKind(D3DDevice* device, const D3DCAPS9& caps,
                            const D3DTextureDescription& description, Interface** texture)
{
    UINT levelCount = 0;
    if (texture == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    *texture = nullptr;
    const HRESULT checked = D3DCheckTextureDescription(caps, description, &levelCount);
    if (FAILED(checked))
    {
        return checked;
    }
    try
    {
        *texture = new Texture(device, description, levelCount);
    }
    catch (const std::bad_alloc&)
    {
        return E_OUTOFMEMORY;
    }
    return D3D_OK;
}

} // namespace

D3DDevice::D3DDevice(IDirect3D9* direct3D, const D3DPRESENT_PARAMETERS& presentationParameters)
    : m_direct3D(direct3D), m_parameters(presentationParameters), m_caps(D3DDefaultCaps())
{
    if (m_direct3D != nullptr)
    {
        m_direct3D->AddRef();
    }
    m_state = D3DDeviceState::Defaults(m_parameters.BackBufferWidth, m_parameters.BackBufferHeight,
                                       m_parameters.EnableAutoDepthStencil != FALSE);
    CreateImplicitSurfaces();
}

D3DDevice::~D3DDevice()
{
    ReleaseBindings();
    m_backBuffer->Release();
    if (m_autoDepthStencil != nullptr)
    {
        m_autoDepthStencil->Release();
    }
    for (D3DDeviceChild* child : m_children)
    {
        child->DetachFromDevice();
    }
    if (m_direct3D != nullptr)
    {
        m_direct3D->Release();
    }
}

D3DDevice* D3DDevice::From(IDirect3DDevice9* device)
{
    return dynamic_cast<D3DDevice*>(device);
}

void D3DDevice::CreateImplicitSurfaces()
{
    const bool lockable = (m_parameters.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0;
    m_backBuffer = new D3DSurface(this,
                                  D3DPixelBuffer::Create(m_parameters.BackBufferWidth,
                                                         m_parameters.BackBufferHeight,
                                                         m_parameters.BackBufferFormat),
                                  D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, lockable);
    Rebind<IDirect3DSurface9>(m_renderTarget, m_backBuffer);
    if (m_parameters.EnableAutoDepthStencil)
    {
        const D3DFORMAT format = m_parameters.AutoDepthStencilFormat;
        m_autoDepthStencil =
            new D3DSurface(this,
                           D3DPixelBuffer::Create(m_parameters.BackBufferWidth,
                                                  m_parameters.BackBufferHeight, format),
                           D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, IsLockableDepthFormat(format));
        Rebind<IDirect3DSurface9>(m_depthStencil, m_autoDepthStencil);
    }
}

void D3DDevice::ReleaseBindings()
{
    for (IDirect3DBaseTexture9*& texture : m_state.textures)
    {
        Rebind<IDirect3DBaseTexture9>(texture, nullptr);
    }
    for (D3DStreamBinding& stream : m_state.streams)
    {
        Rebind<IDirect3DVertexBuffer9>(stream.buffer, nullptr);
    }
    Rebind<IDirect3DIndexBuffer9>(m_state.indices, nullptr);
    Rebind<IDirect3DSurface9>(m_renderTarget, nullptr);
    Rebind<IDirect3DSurface9>(m_depthStencil, nullptr);
}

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

UINT D3DDevice::GetAvailableTextureMem()
{
    return kTextureMemory;
}

HRESULT D3DDevice::EvictManagedResources()
{
    ++m_evictCount;
    return D3D_OK;
}

HRESULT D3DDevice::GetDirect3D(IDirect3D9** direct3D)
{
    if (m_direct3D == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    return HandOut(m_direct3D, direct3D);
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

HRESULT D3DDevice::Present(const RECT*, const RECT*, HWND, const RGNDATA*)
{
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
    if (swapChain != 0 || backBuffer >= m_parameters.BackBufferCount)
    {
        return D3DERR_INVALIDCALL;
    }
    return HandOut<IDirect3DSurface9>(m_backBuffer, surface);
}

HRESULT D3DDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage,
                                 D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture,
                                 HANDLE*)
{
    return CreateTextureOfKind<D3DTexture>(
        this, m_caps, D3DTextureDescription{width, height, levels, usage, format, pool}, texture);
}

HRESULT D3DDevice::CreateCubeTexture(UINT edgeLength, UINT levels, DWORD usage, D3DFORMAT format,
                                     D3DPOOL pool, IDirect3DCubeTexture9** cubeTexture, HANDLE*)
{
    return CreateTextureOfKind<D3DCubeTexture>(
        this, m_caps, D3DTextureDescription{edgeLength, edgeLength, levels, usage, format, pool},
        cubeTexture);
}

HRESULT D3DDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                      IDirect3DVertexBuffer9** vertexBuffer, HANDLE*)
{
    if (vertexBuffer == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    *vertexBuffer = nullptr;
    const bool dynamicManaged = (usage & D3DUSAGE_DYNAMIC) != 0 && pool == D3DPOOL_MANAGED;
    if (length == 0 || pool >= D3DPOOL_SCRATCH || dynamicManaged)
    {
        return D3DERR_INVALIDCALL;
    }
    try
    {
        *vertexBuffer = new D3DVertexBuffer(this, length, usage, fvf, pool);
    }
    catch (const std::bad_alloc&)
    {
        return E_OUTOFMEMORY;
    }
    return D3D_OK;
}

HRESULT D3DDevice::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                     IDirect3DIndexBuffer9** indexBuffer, HANDLE*)
{
    if (indexBuffer == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    *indexBuffer = nullptr;
    const bool dynamicManaged = (usage & D3DUSAGE_DYNAMIC) != 0 && pool == D3DPOOL_MANAGED;
    if (length == 0 || !IsIndexFormat(format) || pool >= D3DPOOL_SCRATCH || dynamicManaged)
    {
        return D3DERR_INVALIDCALL;
    }
    try
    {
        *indexBuffer = new D3DIndexBuffer(this, length, usage, format, pool);
    }
    catch (const std::bad_alloc&)
    {
        return E_OUTOFMEMORY;
    }
    return D3D_OK;
}

HRESULT D3DDevice::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format,
                                      D3DMULTISAMPLE_TYPE, DWORD, BOOL lockable,
                                      IDirect3DSurface9** surface, HANDLE*)
{
    D3DFormatLayout layout;
    if (surface == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    *surface = nullptr;
    if (width == 0 || height == 0 || !D3DGetFormatLayout(format, &layout) ||
        D3DIsDepthFormat(format))
    {
        return D3DERR_INVALIDCALL;
    }
    try
    {
        *surface = new D3DSurface(this, D3DPixelBuffer::Create(width, height, format),
                                  D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, lockable != FALSE);
    }
    catch (const std::bad_alloc&)
    {
        return E_OUTOFMEMORY;
    }
    return D3D_OK;
}

HRESULT D3DDevice::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                             D3DMULTISAMPLE_TYPE, DWORD, BOOL,
                                             IDirect3DSurface9** surface, HANDLE*)
{
    if (surface == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    *surface = nullptr;
    if (width == 0 || height == 0 || !D3DIsDepthFormat(format))
    {
        return D3DERR_INVALIDCALL;
    }
    try
    {
        *surface =
            new D3DSurface(this, D3DPixelBuffer::Create(width, height, format),
                           D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, IsLockableDepthFormat(format));
    }
    catch (const std::bad_alloc&)
    {
        return E_OUTOFMEMORY;
    }
    return D3D_OK;
}

HRESULT D3DDevice::StretchRect(IDirect3DSurface9* sourceSurface, const RECT* sourceRect,
                               IDirect3DSurface9* destSurface, const RECT* destRect,
                               D3DTEXTUREFILTERTYPE)
{
    D3DSurface* source = D3DSurface::From(sourceSurface);
    D3DSurface* dest = D3DSurface::From(destSurface);
    if (source == nullptr || dest == nullptr || source == dest ||
        source->Pool() != D3DPOOL_DEFAULT || dest->Pool() != D3DPOOL_DEFAULT ||
        !source->Pixels().HoldsColour32() || !dest->Pixels().HoldsColour32())
    {
        return D3DERR_INVALIDCALL;
    }
    const RECT from = sourceRect != nullptr ? *sourceRect : source->Pixels().Bounds();
    const RECT to = destRect != nullptr ? *destRect : dest->Pixels().Bounds();
    if (!source->Pixels().Contains(from) || !dest->Pixels().Contains(to))
    {
        return D3DERR_INVALIDCALL;
    }
    dest->Pixels().CopyScaled(source->Pixels(), from, to);
    return D3D_OK;
}

HRESULT D3DDevice::ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color)
{
    D3DSurface* target = D3DSurface::From(surface);
    if (target == nullptr || target->Pool() != D3DPOOL_DEFAULT ||
        !target->Pixels().HoldsColour32() || (rect != nullptr && !target->Pixels().Contains(*rect)))
    {
        return D3DERR_INVALIDCALL;
    }
    target->Pixels().Fill(rect, color);
    return D3D_OK;
}

HRESULT D3DDevice::SetRenderTarget(DWORD renderTargetIndex, IDirect3DSurface9* renderTarget)
{
    D3DSurface* surface = D3DSurface::From(renderTarget);
    if (renderTargetIndex != 0 || surface == nullptr ||
        (surface->Usage() & D3DUSAGE_RENDERTARGET) == 0)
    {
        return D3DERR_INVALIDCALL;
    }
    Rebind(m_renderTarget, renderTarget);
    m_state.viewport = {0, 0, surface->Pixels().Width(), surface->Pixels().Height(), 0.0f, 1.0f};
    return D3D_OK;
}

HRESULT D3DDevice::GetRenderTarget(DWORD renderTargetIndex, IDirect3DSurface9** renderTarget)
{
    if (renderTargetIndex != 0)
    {
        return D3DERR_INVALIDCALL;
    }
    return HandOut(m_renderTarget, renderTarget);
}

HRESULT D3DDevice::SetDepthStencilSurface(IDirect3DSurface9* newZStencil)
{
    D3DSurface* surface = D3DSurface::From(newZStencil);
    if (newZStencil != nullptr &&
        (surface == nullptr || (surface->Usage() & D3DUSAGE_DEPTHSTENCIL) == 0))
    {
        return D3DERR_INVALIDCALL;
    }
    Rebind(m_depthStencil, newZStencil);
    return D3D_OK;
}

HRESULT D3DDevice::GetDepthStencilSurface(IDirect3DSurface9** zStencilSurface)
{
    if (zStencilSurface != nullptr && m_depthStencil == nullptr)
    {
        *zStencilSurface = nullptr;
        return D3DERR_NOTFOUND;
    }
    return HandOut(m_depthStencil, zStencilSurface);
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
    ++m_sceneCount;
    return D3D_OK;
}

void D3DDevice::FillTarget(D3DSurface* surface, const RECT* rect, D3DCOLOR color)
{
    const RECT area = Intersect(rect != nullptr ? *rect : ViewportRect(m_state.viewport),
                                surface->Pixels().Bounds());
    if (surface->Pixels().HoldsColour32() && area.left < area.right && area.top < area.bottom)
    {
        surface->Pixels().Fill(&area, color);
    }
}

HRESULT D3DDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                         DWORD stencil)
{
    const D3DSurface* depth = D3DSurface::From(m_depthStencil);
    const bool badRects = (count == 0) != (rects == nullptr);
    const bool noDepth = (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0 && depth == nullptr;
    const bool noStencil = (flags & D3DCLEAR_STENCIL) != 0 &&
                           (depth == nullptr || !HasStencil(depth->Pixels().Format()));
    if (flags == 0 || (flags & ~kClearFlags) != 0 || badRects || noDepth || noStencil)
    {
        return D3DERR_INVALIDCALL;
    }
    if (m_cooperation != Cooperation::Operational)
    {
        return D3D_OK;
    }
    D3DClearRecord record{flags, color, z, stencil, {}};
    if (rects != nullptr)
    {
        record.rects.assign(rects, rects + count);
    }
    D3DSurface* target = D3DSurface::From(m_renderTarget);
    if ((flags & D3DCLEAR_TARGET) != 0 && target != nullptr)
    {
        const RECT viewport = ViewportRect(m_state.viewport);
        if (record.rects.empty())
        {
            FillTarget(target, &viewport, color);
        }
        for (const D3DRECT& rect : record.rects)
        {
            const RECT area = Intersect(ToRect(rect), viewport);
            FillTarget(target, &area, color);
        }
    }
    m_clears.push_back(std::move(record));
    return D3D_OK;
}

bool D3DDevice::ValidTransform(D3DTRANSFORMSTATETYPE state) const
{
    return state == D3DTS_VIEW || state == D3DTS_PROJECTION ||
           (state >= D3DTS_TEXTURE0 && state < D3DTS_TEXTURE0 + kTextureTransformCount) ||
           (state >= D3DTS_WORLD && state < D3DTS_WORLD + kWorldMatrixCount);
}

HRESULT D3DDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    if (matrix == nullptr || !ValidTransform(state))
    {
        return D3DERR_INVALIDCALL;
    }
    m_state.transforms[state] = *matrix;
    return D3D_OK;
}

HRESULT D3DDevice::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix)
{
    if (matrix == nullptr || !ValidTransform(state))
    {
        return D3DERR_INVALIDCALL;
    }
    *matrix = m_state.Transform(state);
    return D3D_OK;
}

HRESULT D3DDevice::MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    if (matrix == nullptr || !ValidTransform(state))
    {
        return D3DERR_INVALIDCALL;
    }
    m_state.transforms[state] = Multiply(*matrix, m_state.Transform(state));
    return D3D_OK;
}

HRESULT D3DDevice::SetViewport(const D3DVIEWPORT9* viewport)
{
    const D3DSurface* target = D3DSurface::From(m_renderTarget);
    if (viewport == nullptr || target == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    const std::uint64_t right = static_cast<std::uint64_t>(viewport->X) + viewport->Width;
    const std::uint64_t bottom = static_cast<std::uint64_t>(viewport->Y) + viewport->Height;
    const bool depthRangeOk =
        viewport->MinZ >= 0.0f && viewport->MaxZ <= 1.0f && viewport->MinZ <= viewport->MaxZ;
    if (right > target->Pixels().Width() || bottom > target->Pixels().Height() || !depthRangeOk)
    {
        return D3DERR_INVALIDCALL;
    }
    m_state.viewport = *viewport;
    return D3D_OK;
}

HRESULT D3DDevice::GetViewport(D3DVIEWPORT9* viewport)
{
    if (viewport == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    *viewport = m_state.viewport;
    return D3D_OK;
}

HRESULT D3DDevice::SetMaterial(const D3DMATERIAL9* material)
{
    if (material == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    m_state.material = *material;
    return D3D_OK;
}

HRESULT D3DDevice::GetMaterial(D3DMATERIAL9* material)
{
    if (material == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    *material = m_state.material;
    return D3D_OK;
}

HRESULT D3DDevice::SetLight(DWORD index, const D3DLIGHT9* light)
{
    if (light == nullptr || !ValidLight(*light))
    {
        return D3DERR_INVALIDCALL;
    }
    m_state.lights[index].light = *light;
    return D3D_OK;
}

HRESULT D3DDevice::GetLight(DWORD index, D3DLIGHT9* light)
{
    const auto found = m_state.lights.find(index);
    if (light == nullptr || found == m_state.lights.end())
    {
        return D3DERR_INVALIDCALL;
    }
    *light = found->second.light;
    return D3D_OK;
}

HRESULT D3DDevice::LightEnable(DWORD index, BOOL enable)
{
    auto [entry, made] = m_state.lights.try_emplace(index);
    if (made)
    {
        entry->second.light = DefaultLight();
    }
    entry->second.enabled = enable != FALSE;
    return D3D_OK;
}

HRESULT D3DDevice::GetLightEnable(DWORD index, BOOL* enable)
{
    const auto found = m_state.lights.find(index);
    if (enable == nullptr || found == m_state.lights.end())
    {
        return D3DERR_INVALIDCALL;
    }
    *enable = found->second.enabled ? TRUE : FALSE;
    return D3D_OK;
}

bool D3DDevice::ValidRenderState(D3DRENDERSTATETYPE state) const
{
    return state < D3DRS_COUNT && D3DDeviceState::IsRenderState(state);
}

HRESULT D3DDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    if (!ValidRenderState(state))
    {
        return D3DERR_INVALIDCALL;
    }
    m_state.renderStates[state] = value;
    return D3D_OK;
}

HRESULT D3DDevice::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value)
{
    if (value == nullptr || !ValidRenderState(state))
    {
        return D3DERR_INVALIDCALL;
    }
    *value = m_state.renderStates[state];
    return D3D_OK;
}

HRESULT D3DDevice::GetTexture(DWORD stage, IDirect3DBaseTexture9** texture)
{
    if (stage >= D3DMAXSAMPLERS)
    {
        return D3DERR_INVALIDCALL;
    }
    return HandOut(m_state.textures[stage], texture);
}

HRESULT D3DDevice::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture)
{
    if (stage >= D3DMAXSAMPLERS)
    {
        return D3DERR_INVALIDCALL;
    }
    Rebind(m_state.textures[stage], texture);
    return D3D_OK;
}

HRESULT D3DDevice::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value)
{
    if (value == nullptr || stage >= D3DMAXTEXTURESTAGES || !D3DDeviceState::IsStageState(type))
    {
        return D3DERR_INVALIDCALL;
    }
    *value = m_state.stageStates[stage][type];
    return D3D_OK;
}

HRESULT D3DDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    if (stage >= D3DMAXTEXTURESTAGES || !D3DDeviceState::IsStageState(type))
    {
        return D3DERR_INVALIDCALL;
    }
    m_state.stageStates[stage][type] = value;
    return D3D_OK;
}

HRESULT D3DDevice::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value)
{
    if (value == nullptr || sampler >= D3DMAXSAMPLERS || !D3DDeviceState::IsSamplerState(type))
    {
        return D3DERR_INVALIDCALL;
    }
    *value = m_state.samplerStates[sampler][type];
    return D3D_OK;
}

HRESULT D3DDevice::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    if (sampler >= D3DMAXSAMPLERS || !D3DDeviceState::IsSamplerState(type))
    {
        return D3DERR_INVALIDCALL;
    }
    m_state.samplerStates[sampler][type] = value;
    return D3D_OK;
}

HRESULT D3DDevice::SetScissorRect(const RECT* rect)
{
    if (rect == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    m_state.scissorRect = *rect;
    return D3D_OK;
}

HRESULT D3DDevice::GetScissorRect(RECT* rect)
{
    if (rect == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    *rect = m_state.scissorRect;
    return D3D_OK;
}

HRESULT D3DDevice::CheckDrawable(D3DPRIMITIVETYPE primitiveType) const
{
    if (!m_inScene || !IsPrimitiveType(primitiveType))
    {
        return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}

HRESULT D3DDevice::CopyStreamVertices(UINT firstVertex, UINT count, D3DDrawRecord& record) const
{
    const D3DStreamBinding& stream = m_state.streams[0];
    const D3DVertexBuffer* buffer = D3DVertexBuffer::From(stream.buffer);
    if (buffer == nullptr || stream.stride == 0)
    {
        return D3DERR_INVALIDCALL;
    }
    const std::uint64_t begin =
        stream.offset + static_cast<std::uint64_t>(firstVertex) * stream.stride;
    const std::uint64_t bytes = static_cast<std::uint64_t>(count) * stream.stride;
    if (begin + bytes > buffer->Memory().Length())
    {
        return D3DERR_INVALIDCALL;
    }
    record.vertexStride = stream.stride;
    record.vertices = CopyBytes(buffer->Memory().Data(), begin, bytes);
    return D3D_OK;
}

HRESULT D3DDevice::CopyBufferIndices(UINT startIndex, UINT count, D3DDrawRecord& record) const
{
    const D3DIndexBuffer* buffer = D3DIndexBuffer::From(m_state.indices);
    if (buffer == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    const std::uint64_t begin = static_cast<std::uint64_t>(startIndex) * buffer->IndexSize();
    const std::uint64_t bytes = static_cast<std::uint64_t>(count) * buffer->IndexSize();
    if (begin + bytes > buffer->Memory().Length())
    {
        return D3DERR_INVALIDCALL;
    }
    record.indexFormat = buffer->Format();
    record.indices = CopyBytes(buffer->Memory().Data(), begin, bytes);
    return D3D_OK;
}

void D3DDevice::Record(D3DDrawRecord record)
{
    if (m_cooperation == Cooperation::Operational)
    {
        record.state = m_state;
        m_draws.push_back(std::move(record));
    }
}

HRESULT D3DDevice::DrawPrimitive(D3DPRIMITIVETYPE primitiveType, UINT startVertex,
                                 UINT primitiveCount)
{
    D3DDrawRecord record;
    record.call = D3DDrawCall::Primitive;
    record.primitiveType = primitiveType;
    record.primitiveCount = primitiveCount;
    record.startVertex = startVertex;
    HRESULT result = CheckDrawable(primitiveType);
    if (SUCCEEDED(result))
    {
        result = CopyStreamVertices(
            startVertex, D3DVerticesForPrimitives(primitiveType, primitiveCount), record);
    }
    if (SUCCEEDED(result))
    {
        Record(std::move(record));
    }
    return result;
}

HRESULT D3DDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE primitiveType, INT baseVertexIndex,
                                        UINT minVertexIndex, UINT numVertices, UINT startIndex,
                                        UINT primitiveCount)
{
    D3DDrawRecord record;
    record.call = D3DDrawCall::IndexedPrimitive;
    record.primitiveType = primitiveType;
    record.primitiveCount = primitiveCount;
    record.baseVertexIndex = baseVertexIndex;
    record.minVertexIndex = minVertexIndex;
    record.numVertices = numVertices;
    record.startIndex = startIndex;
    const std::int64_t firstVertex = static_cast<std::int64_t>(baseVertexIndex) + minVertexIndex;
    HRESULT result = CheckDrawable(primitiveType);
    if (SUCCEEDED(result) && (firstVertex < 0 || firstVertex > 0xFFFFFFFFll))
    {
        result = D3DERR_INVALIDCALL;
    }
    if (SUCCEEDED(result))
    {
        result = CopyStreamVertices(static_cast<UINT>(firstVertex), numVertices, record);
    }
    if (SUCCEEDED(result))
    {
        result = CopyBufferIndices(startIndex,
                                   D3DVerticesForPrimitives(primitiveType, primitiveCount), record);
    }
    if (SUCCEEDED(result))
    {
        Record(std::move(record));
    }
    return result;
}

HRESULT D3DDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE primitiveType, UINT primitiveCount,
                                   const void* vertexStreamZeroData, UINT vertexStreamZeroStride)
{
    HRESULT result = CheckDrawable(primitiveType);
    if (vertexStreamZeroData == nullptr || vertexStreamZeroStride == 0)
    {
        result = D3DERR_INVALIDCALL;
    }
    if (FAILED(result))
    {
        return result;
    }
    Rebind<IDirect3DVertexBuffer9>(m_state.streams[0].buffer, nullptr);
    m_state.streams[0] = {};
    D3DDrawRecord record;
    record.call = D3DDrawCall::PrimitiveUP;
    record.primitiveType = primitiveType;
    record.primitiveCount = primitiveCount;
    record.vertexStride = vertexStreamZeroStride;
    const std::size_t vertexCount = D3DVerticesForPrimitives(primitiveType, primitiveCount);
    record.vertices = CopyBytes(vertexStreamZeroData, 0, vertexCount * vertexStreamZeroStride);
    Record(std::move(record));
    return D3D_OK;
}

HRESULT D3DDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE primitiveType, UINT minVertexIndex,
                                          UINT numVertices, UINT primitiveCount,
                                          const void* indexData, D3DFORMAT indexDataFormat,
                                          const void* vertexStreamZeroData,
                                          UINT vertexStreamZeroStride)
{
    HRESULT result = CheckDrawable(primitiveType);
    if (indexData == nullptr || !IsIndexFormat(indexDataFormat) ||
        vertexStreamZeroData == nullptr || vertexStreamZeroStride == 0)
    {
        result = D3DERR_INVALIDCALL;
    }
    if (FAILED(result))
    {
        return result;
    }
    Rebind<IDirect3DVertexBuffer9>(m_state.streams[0].buffer, nullptr);
    m_state.streams[0] = {};
    Rebind<IDirect3DIndexBuffer9>(m_state.indices, nullptr);
    D3DDrawRecord record;
    record.call = D3DDrawCall::IndexedPrimitiveUP;
    record.primitiveType = primitiveType;
    record.primitiveCount = primitiveCount;
    record.minVertexIndex = minVertexIndex;
    record.numVertices = numVertices;
    record.vertexStride = vertexStreamZeroStride;
    record.indexFormat = indexDataFormat;
    const std::size_t indexCount = D3DVerticesForPrimitives(primitiveType, primitiveCount);
    record.indices = CopyBytes(indexData, 0, indexCount * IndexSize(indexDataFormat));
    record.vertices = CopyBytes(vertexStreamZeroData,
                                static_cast<std::size_t>(minVertexIndex) * vertexStreamZeroStride,
                                static_cast<std::size_t>(numVertices) * vertexStreamZeroStride);
    Record(std::move(record));
    return D3D_OK;
}

HRESULT D3DDevice::SetFVF(DWORD fvf)
{
    m_state.fvf = fvf;
    return D3D_OK;
}

HRESULT D3DDevice::GetFVF(DWORD* fvf)
{
    if (fvf == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    *fvf = m_state.fvf;
    return D3D_OK;
}

HRESULT D3DDevice::SetStreamSource(UINT streamNumber, IDirect3DVertexBuffer9* streamData,
                                   UINT offsetInBytes, UINT stride)
{
    if (streamNumber >= D3DMAXSTREAMS)
    {
        return D3DERR_INVALIDCALL;
    }
    D3DStreamBinding& stream = m_state.streams[streamNumber];
    Rebind(stream.buffer, streamData);
    stream.offset = offsetInBytes;
    stream.stride = stride;
    return D3D_OK;
}

HRESULT D3DDevice::GetStreamSource(UINT streamNumber, IDirect3DVertexBuffer9** streamData,
                                   UINT* offsetInBytes, UINT* stride)
{
    if (streamNumber >= D3DMAXSTREAMS || offsetInBytes == nullptr || stride == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    const D3DStreamBinding& stream = m_state.streams[streamNumber];
    *offsetInBytes = stream.offset;
    *stride = stream.stride;
    return HandOut(stream.buffer, streamData);
}

HRESULT D3DDevice::SetIndices(IDirect3DIndexBuffer9* indexData)
{
    Rebind(m_state.indices, indexData);
    return D3D_OK;
}

HRESULT D3DDevice::GetIndices(IDirect3DIndexBuffer9** indexData)
{
    return HandOut(m_state.indices, indexData);
}

void D3DDevice::ClearRecordsAndCounts()
{
    m_draws.clear();
    m_clears.clear();
    m_sceneCount = 0;
    m_presentCount = 0;
    m_resetCount = 0;
    m_evictCount = 0;
}

UINT D3DDevice::LiveResourceCount(D3DPOOL pool) const
{
    return static_cast<UINT>(std::count_if(m_children.begin(), m_children.end(),
                                           [this, pool](const D3DDeviceChild* child)
                                           {
                                               const bool implicit = child == m_backBuffer ||
                                                                     child == m_autoDepthStencil;
                                               return !implicit && child->Pool() == pool;
                                           }));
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

void D3DDevice::EndActiveEffect(const ID3DXEffect* effect)
{
    if (m_state.effect.effect == effect)
    {
        m_state.effect = {};
    }
}

void D3DDevice::Register(D3DDeviceChild* child)
{
    m_children.insert(child);
}

void D3DDevice::Unregister(D3DDeviceChild* child)
{
    m_children.erase(child);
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
    direct3D->Release();
    return D3DDevice::From(device);
}
