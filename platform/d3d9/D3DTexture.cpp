/*
 * Presents a single-face set of mip levels as a Direct3D 2D texture, passing each level call on
 * with face 0.
 */
#include "platform/d3d9/D3DTexture.h"

D3DTexture::D3DTexture(D3DDevice* device, const D3DTextureDescription& description, UINT levelCount)
    : D3DResource(device, description.pool), m_levels(this, description, levelCount, 1)
{
}

// The cast checks the object's real class, so a cube texture gives null, as does a null pointer.
D3DTexture* D3DTexture::From(IDirect3DBaseTexture9* texture)
{
    return dynamic_cast<D3DTexture*>(texture);
}

HRESULT D3DTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    return m_levels.GetLevelDesc(level, desc);
}

HRESULT D3DTexture::GetSurfaceLevel(UINT level, IDirect3DSurface9** surfaceLevel)
{
    return m_levels.GetSurface(0, level, surfaceLevel);
}

// The flags are ignored, so a read-only lock is handled like any other.
HRESULT D3DTexture::LockRect(UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD)
{
    return m_levels.LockRect(0, level, lockedRect, rect);
}

HRESULT D3DTexture::UnlockRect(UINT level)
{
    return m_levels.UnlockRect(0, level);
}

HRESULT D3DTexture::AddDirtyRect(const RECT*)
{
    return D3D_OK;
}
