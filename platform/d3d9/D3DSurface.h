#pragma once
// A surface: either one with its own pixels (back buffer, render target,
// depth-stencil surface) or a level of a texture, which shares the texture's
// reference count and device.

#include "platform/d3d9/D3DPixelBuffer.h"
#include "platform/d3d9/D3DResource.h"

#include <memory>

class D3DSurface final : public D3DResource<IDirect3DSurface9>
{
public:
    D3DSurface(D3DDevice* device, std::unique_ptr<D3DPixelBuffer> pixels, DWORD usage, D3DPOOL pool,
               bool lockable);
    D3DSurface(IDirect3DBaseTexture9* container, D3DPixelBuffer& pixels, DWORD usage, D3DPOOL pool,
               bool lockable);

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;

    D3DPixelBuffer& Pixels() { return *m_pixels; }
    const D3DPixelBuffer& Pixels() const { return *m_pixels; }
    DWORD Usage() const { return m_usage; }

    // The stand-in surface behind an interface pointer, or null.
    static D3DSurface* From(IDirect3DSurface9* surface);

private:
    std::unique_ptr<D3DPixelBuffer> m_ownPixels;
    D3DPixelBuffer* m_pixels;
    IDirect3DBaseTexture9* m_container = nullptr;
    DWORD m_usage;
    bool m_lockable;
};
