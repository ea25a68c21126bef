/*
 * Implements the cube map by forwarding face and level to one D3DTextureLevels, which holds the
 * levels of all six faces.
 */
#include "platform/d3d9/D3DCubeTexture.h"

D3DCubeTexture::D3DCubeTexture(D3DDevice* device, const D3DTextureDescription& description,
                               UINT levelCount)
    : D3DResource(device, description.pool),
      m_levels(this, description, levelCount, D3DCUBEMAP_FACE_COUNT)
{
}

D3DCubeTexture* D3DCubeTexture::From(IDirect3DBaseTexture9* texture)
{
    // The cast is checked at run time: a null pointer or another kind of texture gives null.
    return dynamic_cast<D3DCubeTexture*>(texture);
}

HRESULT D3DCubeTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    return m_levels.GetLevelDesc(level, desc);
}

HRESULT D3DCubeTexture::GetCubeMapSurface(D3DCUBEMAP_FACES faceType, UINT level,
                                          IDirect3DSurface9** cubeMapSurface)
{
    return m_levels.GetSurface(faceType, level, cubeMapSurface);
}

// The lock flags are ignored here.
HRESULT D3DCubeTexture::LockRect(D3DCUBEMAP_FACES faceType, UINT level, D3DLOCKED_RECT* lockedRect,
                                 const RECT* rect, DWORD)
{
    return m_levels.LockRect(faceType, level, lockedRect, rect);
}

HRESULT D3DCubeTexture::UnlockRect(D3DCUBEMAP_FACES faceType, UINT level)
{
    return m_levels.UnlockRect(faceType, level);
}

HRESULT D3DCubeTexture::AddDirtyRect(D3DCUBEMAP_FACES faceType, const RECT*)
{
    // Only the face is checked: 5 succeeds, 6 gives D3DERR_INVALIDCALL. The rectangle is ignored
    // and nothing is recorded.
    return faceType < D3DCUBEMAP_FACE_COUNT ? D3D_OK : D3DERR_INVALIDCALL;
}
