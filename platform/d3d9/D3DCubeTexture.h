#pragma once
// A cube map: six square faces, each with its mip levels in memory.

#include "platform/d3d9/D3DTextureLevels.h"

inline constexpr UINT D3DCUBEMAP_FACE_COUNT = 6;

class D3DCubeTexture final : public D3DResource<IDirect3DCubeTexture9>
{
public:
    // `levelCount` comes from D3DCheckTextureDescription; throws
    // std::bad_alloc when the memory cannot be had.
    D3DCubeTexture(D3DDevice* device, const D3DTextureDescription& description, UINT levelCount);

    D3DRESOURCETYPE GetType() override { return D3DRTYPE_CUBETEXTURE; }
    DWORD SetLOD(DWORD lodNew) override { return m_levels.SetLOD(lodNew); }
    DWORD GetLOD() override { return m_levels.GetLOD(); }
    DWORD GetLevelCount() override { return m_levels.LevelCount(); }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES faceType, UINT level,
                              IDirect3DSurface9** cubeMapSurface) override;
    HRESULT LockRect(D3DCUBEMAP_FACES faceType, UINT level, D3DLOCKED_RECT* lockedRect,
                     const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(D3DCUBEMAP_FACES faceType, UINT level) override;
    HRESULT AddDirtyRect(D3DCUBEMAP_FACES faceType, const RECT* dirtyRect) override;

    // The memory of a level of a face.
    D3DPixelBuffer& Level(D3DCUBEMAP_FACES face, UINT level)
    {
        return m_levels.Pixels(face, level);
    }

    // The stand-in cube texture behind an interface pointer, or null.
    static D3DCubeTexture* From(IDirect3DBaseTexture9* texture);

private:
    D3DTextureLevels m_levels;
};
