// D3DDevice: making textures, buffers and surfaces, and the list of the
// resources that live on the device.

#include "platform/d3d9/D3DDevice.h"

#include "platform/d3d9/D3DAllocationGuard.h"
#include "platform/d3d9/D3DCubeTexture.h"
#include "platform/d3d9/D3DFormatLayout.h"
#include "platform/d3d9/D3DFvf.h"
#include "platform/d3d9/D3DIndexBuffer.h"
#include "platform/d3d9/D3DPresentation.h"
#include "platform/d3d9/D3DSurface.h"
#include "platform/d3d9/D3DTexture.h"
#include "platform/d3d9/D3DVertexBuffer.h"

#include <algorithm>
#include <utility>

namespace
{

// Checks the description and makes a texture of the given kind on the device.
template <class Texture, class Interface>
HRESULT CreateTextureOfKind(D3DDevice* device, const D3DCAPS9& caps,
                            const D3DTextureDescription& description, Interface** texture)
{
    UINT levelCount = 0;
    // The pointer is tested before anything is written through it. It is then set to null, so each
    // later failure leaves the caller with null and not with an old value.
    if (texture == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    *texture = nullptr;
    // The check also works out levelCount, which goes to the constructor beside the description;
    // the description still holds the number of levels that was asked for.
    const HRESULT checked = D3DCheckTextureDescription(caps, description, &levelCount);
    if (FAILED(checked))
    {
        return checked;
    }
    // The assignment happens only after the constructor has finished, so an exception leaves the
    // null in place.
    return D3DGuardAllocation([&] { *texture = new Texture(device, description, levelCount); });
}

// Buffers live in the default, managed or system-memory pool; dynamic ones not
// in the managed pool.
bool ValidBufferPlace(DWORD usage, D3DPOOL pool)
{
    const bool dynamicManaged = (usage & D3DUSAGE_DYNAMIC) != 0 && pool == D3DPOOL_MANAGED;
    // The pool codes run default, managed, system memory, scratch, so "below scratch" means the
    // first three. Dynamic with default passes; dynamic with managed does not.
    return pool < D3DPOOL_SCRATCH && !dynamicManaged;
}

} // namespace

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
    // A cube face is square, so the edge serves as both width and height: an edge of 256 is
    // checked as 256 x 256.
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
    // A buffer of a vertex format holds at least one vertex.
    if (length == 0 || length < D3DFvfVertexSize(fvf) || !ValidBufferPlace(usage, pool))
    {
        // For a vertex of position and diffuse colour, 12 + 4 = 16 bytes, a length of 12 ends here
        // and 16 goes on. The separate test for 0 does not depend on the vertex size.
        return D3DERR_INVALIDCALL;
    }
    return D3DGuardAllocation(
        [&] { *vertexBuffer = new D3DVertexBuffer(this, length, usage, fvf, pool); });
}

HRESULT D3DDevice::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                     IDirect3DIndexBuffer9** indexBuffer, HANDLE*)
{
    if (indexBuffer == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    *indexBuffer = nullptr;
    if (length == 0 || !D3DIsIndexFormat(format) || !ValidBufferPlace(usage, pool))
    {
        return D3DERR_INVALIDCALL;
    }
    return D3DGuardAllocation(
        [&] { *indexBuffer = new D3DIndexBuffer(this, length, usage, format, pool); });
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
    // The layout itself is not used. The call is made for its answer, because NewSurface needs a
    // format that has one. Depth formats are turned away here and have their own method below.
    if (!D3DSurfaceSizeAllowed(m_caps, width, height) || !D3DGetFormatLayout(format, &layout) ||
        D3DIsDepthFormat(format))
    {
        return D3DERR_INVALIDCALL;
    }
    return D3DGuardAllocation(
        [&] {
            *surface = NewSurface(width, height, format, D3DUSAGE_RENDERTARGET, lockable != FALSE);
        });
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
    if (!D3DSurfaceSizeAllowed(m_caps, width, height) || !D3DIsDepthFormat(format))
    {
        return D3DERR_INVALIDCALL;
    }
    // Whether the surface can be locked follows from its format alone. The caller's multisample
    // and BOOL arguments are unnamed and have no effect.
    return D3DGuardAllocation(
        [&]
        {
            *surface = NewSurface(width, height, format, D3DUSAGE_DEPTHSTENCIL,
                                  D3DIsLockableDepthFormat(format));
        });
}

// A default-pool surface with pixels of its own; throws std::bad_alloc when
// they cannot be had. The format must have a layout.
D3DSurface* D3DDevice::NewSurface(UINT width, UINT height, D3DFORMAT format, DWORD usage,
                                  bool lockable)
{
    // The pixels are made first and owned by the unique_ptr, so they are freed if creating the
    // surface then throws.
    std::unique_ptr<D3DPixelBuffer> pixels = D3DPixelBuffer::Create(width, height, format);
    return new D3DSurface(this, std::move(pixels), usage, D3DPOOL_DEFAULT, lockable);
}

// Nothing is evicted; the call is counted and succeeds.
HRESULT D3DDevice::EvictManagedResources()
{
    ++m_evictCount;
    return D3D_OK;
}

// Leaves out the device's own back buffer and depth surface. They would otherwise count as
// default-pool resources and make DefaultPoolHeld refuse each Reset; that method judges them by
// their references instead. With both of them and one default-pool texture alive, the answer for
// the default pool is 1.
UINT D3DDevice::LiveResourceCount(D3DPOOL pool) const
{
    return static_cast<UINT>(std::count_if(m_children.begin(), m_children.end(),
                                           [this, pool](const D3DDeviceChild* child)
                                           {
                                               const bool implicit =
                                                   child == m_implicit.backBuffer ||
                                                   child == m_implicit.depthStencil;
                                               return !implicit && child->Pool() == pool;
                                           }));
}

// The list holds plain pointers and no references. A child must be taken out with Unregister
// before it is destroyed, or LiveResourceCount would call Pool() on a dead object.
void D3DDevice::Register(D3DDeviceChild* child)
{
    m_children.insert(child);
}

void D3DDevice::Unregister(D3DDeviceChild* child)
{
    m_children.erase(child);
}
