#pragma once
// Turns an image file in memory into a 2D or cube texture on a device, as the
// D3DX texture functions describe (see D3DX9Tex.h): reads the file, settles
// size, levels and format, resamples, keys and filters 32-bit colour pixels,
// creates the texture and writes every level.

#include "platform/d3dx/D3DXImage.h"

struct D3DXTextureRequest
{
    UINT width = D3DX_DEFAULT;
    UINT height = D3DX_DEFAULT;
    UINT mipLevels = D3DX_DEFAULT;
    DWORD usage = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    D3DPOOL pool = D3DPOOL_MANAGED;
    DWORD filter = D3DX_DEFAULT;
    DWORD mipFilter = D3DX_DEFAULT;
    D3DCOLOR colorKey = 0;
};

class D3DXTextureBuilder
{
public:
    D3DXTextureBuilder(IDirect3DDevice9* device, const D3DXTextureRequest& request);

    // Reads the file; D3DXERR_INVALIDDATA when no reader understands it or it
    // is shorter than its header promises, E_OUTOFMEMORY when the image is
    // larger than the device's textures can be.
    HRESULT Read(const void* data, UINT size);
    const D3DXIMAGE_INFO& FileInfo() const { return m_image.info; }

    // Each consumes the pixels read: one texture per builder.
    HRESULT CreateTexture(IDirect3DTexture9** texture);
    HRESULT CreateCubeTexture(IDirect3DCubeTexture9** cubeTexture);

private:
    HRESULT SettleFormat();
    void SettleSize(UINT fileWidth, UINT fileHeight);
    void SettleLevels();
    std::vector<D3DXImageLevel> BuildFace(std::vector<D3DXImageLevel> file) const;
    std::vector<D3DXImageLevel> BuildColourFace(std::vector<D3DXImageLevel> file) const;
    D3DXImageLevel Keyed(D3DXImageLevel level) const;
    HRESULT WriteCubeFaces(IDirect3DCubeTexture9* cubeTexture);

    IDirect3DDevice9* m_device;
    D3DXTextureRequest m_request;
    D3DXImage m_image;
    D3DFORMAT m_format = D3DFMT_UNKNOWN;
    UINT m_width = 0;
    UINT m_height = 0;
    UINT m_levels = 0;
};
