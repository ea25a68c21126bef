#pragma once
// Turns an image file in memory into a 2D or cube texture on a device, as the
// D3DX texture functions describe (see D3DX9Tex.h): reads the file's header,
// settles size, levels and format, creates the texture, then fills its
// levels in place. A JPEG, PNG, TGA or BMP image of the texture's size is
// decoded straight into the top level; other sizes are decoded once aside and
// resampled. Colour keys and opaque alpha are applied only when asked for,
// and mip levels are made from the level above in the texture itself.

#include "platform/d3dx/D3DXImage.h"

class D3DXLevelLock;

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

    // Reads the file's header (a DDS file's pixels too); D3DXERR_INVALIDDATA
    // when no reader understands it or it is shorter than its header
    // promises, E_OUTOFMEMORY when the image is larger than the device's
    // textures can be. `data` must outlive the builder.
    HRESULT Read(const void* data, UINT size);
    const D3DXIMAGE_INFO& FileInfo() const { return m_image.info; }

    // Each consumes the pixels read: one texture per builder. Data that
    // cannot be decoded gives D3DXERR_INVALIDDATA and no texture.
    HRESULT CreateTexture(IDirect3DTexture9** texture);
    HRESULT CreateCubeTexture(IDirect3DCubeTexture9** cubeTexture);

private:
    HRESULT SettleFormat();
    void SettleSize(UINT fileWidth, UINT fileHeight);
    void SettleLevels();

    template <class LockLevel> HRESULT FillFace(UINT face, LockLevel lockLevel);
    template <class LockLevel> HRESULT FillColourLevel(UINT face, UINT level, LockLevel lockLevel);
    HRESULT FillTopLevel(UINT face, const D3DXPixelView& target);
    HRESULT FillCubeFaces(IDirect3DCubeTexture9* cubeTexture);
    void KeyAndSettleAlpha(const D3DXPixelView& pixels) const;
    void SettleAlpha(const D3DXPixelView& pixels) const;

    IDirect3DDevice9* m_device;
    D3DXTextureRequest m_request;
    D3DXImage m_image;
    D3DFORMAT m_format = D3DFMT_UNKNOWN;
    UINT m_width = 0;
    UINT m_height = 0;
    UINT m_levels = 0;
};
