#pragma once
// The levels of a texture, for each of its faces (one for a 2D texture, six
// for a cube map): their memory, their surfaces and the level of detail.

#include "platform/d3d9/D3DSurface.h"

#include <memory>
#include <vector>

struct D3DTextureDescription
{
    UINT width = 0;
    UINT height = 0;
    UINT levels = 0;
    DWORD usage = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    D3DPOOL pool = D3DPOOL_MANAGED;
};

// Checks a description as the device's texture creation does; on success
// `levelCount` is the number of levels to make (0 asks for a full chain).
HRESULT D3DCheckTextureDescription(const D3DCAPS9& caps, const D3DTextureDescription& description,
                                   UINT* levelCount);

class D3DTextureLevels
{
public:
    // Throws std::bad_alloc when the memory cannot be had.
    D3DTextureLevels(IDirect3DBaseTexture9* container, const D3DTextureDescription& description,
                     UINT levelCount, UINT faceCount);

    UINT LevelCount() const { return m_levelCount; }
    bool HasLevel(UINT face, UINT level) const
    {
        return face < m_faceCount && level < m_levelCount;
    }
    D3DPixelBuffer& Pixels(UINT face, UINT level);
    D3DSurface& Surface(UINT face, UINT level);
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc);
    HRESULT GetSurface(UINT face, UINT level, IDirect3DSurface9** surface);
    HRESULT LockRect(UINT face, UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect);
    HRESULT UnlockRect(UINT face, UINT level);

    DWORD SetLOD(DWORD lod);
    DWORD GetLOD() const { return m_lod; }

private:
    std::size_t Index(UINT face, UINT level) const
    {
        return static_cast<std::size_t>(face) * m_levelCount + level;
    }

    D3DTextureDescription m_description;
    UINT m_levelCount;
    UINT m_faceCount;
    bool m_lockable;
    DWORD m_lod = 0;
    std::vector<std::unique_ptr<D3DPixelBuffer>> m_pixels;
    std::vector<std::unique_ptr<D3DSurface>> m_surfaces;
};
