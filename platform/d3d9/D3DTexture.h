#pragma once
// A 2D texture with its mip levels in memory.

#include "platform/d3d9/D3DTextureLevels.h"

class D3DTexture final : public D3DResource<IDirect3DTexture9>
{
public:
    // `levelCount` comes from D3DCheckTextureDescription; throws
    // std::bad_alloc when the memory cannot be had.
    D3DTexture(D3DDevice* device, const D3DTextureDescription& description, UINT levelCount);

    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD SetLOD(DWORD lodNew) override { return m_levels.SetLOD(lodNew); }
    DWORD GetLOD() override { return m_levels.GetLOD(); }
    DWORD GetLevelCount() override { return m_levels.LevelCount(); }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surfaceLevel) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect,
                     DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;
    HRESULT AddDirtyRect(const RECT* dirtyRect) override;

    // The memory of a level.
    D3DPixelBuffer& Level(UINT level) { return m_levels.Pixels(0, level); }

    // The stand-in texture behind an interface pointer, or null.
    static D3DTexture* From(IDirect3DBaseTexture9* texture);

private:
    D3DTextureLevels m_levels;
};
