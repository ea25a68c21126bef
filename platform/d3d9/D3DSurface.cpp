/*
 * Presents a D3DPixelBuffer as a Direct3D surface in one of two modes, fixed by the constructor. A
 * surface with its own pixels uses the reference count and device of D3DResource; one with a
 * container forwards AddRef, Release and GetDevice to it. Locking and descriptions go to m_pixels
 * in both modes.
 */
#include "platform/d3d9/D3DSurface.h"

// m_pixels reads m_ownPixels, so m_ownPixels must stay declared before it: members are initialised
// in declaration order.
D3DSurface::D3DSurface(D3DDevice* device, std::unique_ptr<D3DPixelBuffer> pixels, DWORD usage,
                       D3DPOOL pool, bool lockable)
    : D3DResource(device, pool), m_ownPixels(std::move(pixels)), m_pixels(m_ownPixels.get()),
      m_usage(usage), m_lockable(lockable)
{
}

// The pixels are borrowed and must outlive the surface. The device is null because GetDevice asks
// the container instead.
D3DSurface::D3DSurface(IDirect3DBaseTexture9* container, D3DPixelBuffer& pixels, DWORD usage,
                       D3DPOOL pool, bool lockable)
    : D3DResource(nullptr, pool), m_pixels(&pixels), m_container(container), m_usage(usage),
      m_lockable(lockable)
{
}

D3DSurface* D3DSurface::From(IDirect3DSurface9* surface)
{
    return dynamic_cast<D3DSurface*>(surface);
}

ULONG D3DSurface::AddRef()
{
    // A reference to a level therefore keeps its whole texture alive; Release has to forward in
    // the same way, or the counts would drift apart.
    return m_container != nullptr ? m_container->AddRef() : D3DResource::AddRef();
}

ULONG D3DSurface::Release()
{
    return m_container != nullptr ? m_container->Release() : D3DResource::Release();
}

HRESULT D3DSurface::GetDevice(IDirect3DDevice9** device)
{
    return m_container != nullptr ? m_container->GetDevice(device) : D3DResource::GetDevice(device);
}

HRESULT D3DSurface::GetDesc(D3DSURFACE_DESC* desc)
{
    if (desc == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    *desc = {m_pixels->Format(), D3DRTYPE_SURFACE,  m_usage, Pool(), D3DMULTISAMPLE_NONE, 0,
             m_pixels->Width(),  m_pixels->Height()};
    return D3D_OK;
}

HRESULT D3DSurface::LockRect(D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD)
{
    // A surface made as not lockable is refused before its pixel buffer is touched.
    return m_lockable ? m_pixels->Lock(rect, lockedRect) : D3DERR_INVALIDCALL;
}

HRESULT D3DSurface::UnlockRect()
{
    return m_pixels->Unlock();
}
