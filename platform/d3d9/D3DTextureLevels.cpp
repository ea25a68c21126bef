/*
 * Validates texture requests, then holds one pixel buffer and one surface for each level of each
 * face. D3DCheckTextureDescription is meant to run first, because the constructor takes its level
 * count without checking it again. Both lists are filled face by face in the same order, so one
 * index finds a level's memory and its surface. Locks go to the pixel buffer, while descriptions
 * and surface requests go through the surface.
 */
#include "platform/d3d9/D3DTextureLevels.h"

#include "platform/d3d9/D3DPresentation.h"

#include <algorithm>

namespace
{

bool UsageNeedsDefaultPool(DWORD usage)
{
    return (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) != 0;
}

bool ValidPoolForUsage(D3DPOOL pool, DWORD usage)
{
    if (pool > D3DPOOL_SCRATCH)
    {
        return false;
    }
    if (UsageNeedsDefaultPool(usage) && pool != D3DPOOL_DEFAULT)
    {
        return false;
    }
    return !((usage & D3DUSAGE_DYNAMIC) != 0 && pool == D3DPOOL_MANAGED);
}

// Halves the size once per level but never goes below 1. At level 7 a 256x64 texture is 2x1: 256
// >> 7 is 2, and 64 >> 7 is 0, which is raised to 1.
UINT MipSize(UINT size, UINT level)
{
    return std::max(1u, size >> level);
}

} // namespace

HRESULT D3DCheckTextureDescription(const D3DCAPS9& caps, const D3DTextureDescription& description,
                                   UINT* levelCount)
{
    D3DFormatLayout layout;
    if (!D3DSurfaceSizeAllowed(caps, description.width, description.height) ||
        !D3DGetFormatLayout(description.format, &layout) ||
        !ValidPoolForUsage(description.pool, description.usage))
    {
        return D3DERR_INVALIDCALL;
    }
    const UINT fullChain = D3DFullMipCount(description.width, description.height);
    // With automatic mipmaps the caller sees just the top level, so asking for 0 or 1 levels gives
    // one and asking for more is refused.
    if ((description.usage & D3DUSAGE_AUTOGENMIPMAP) != 0)
    {
        if (description.levels > 1)
        {
            return D3DERR_INVALIDCALL;
        }
        *levelCount = 1;
        return D3D_OK;
    }
    if (description.levels > fullChain)
    {
        return D3DERR_INVALIDCALL;
    }
    *levelCount = description.levels == 0 ? fullChain : description.levels;
    return D3D_OK;
}

// Default-pool textures can be locked only when they are dynamic; those of other pools can always
// be locked.
D3DTextureLevels::D3DTextureLevels(IDirect3DBaseTexture9* container,
                                   const D3DTextureDescription& description, UINT levelCount,
                                   UINT faceCount)
    : m_description(description), m_levelCount(levelCount), m_faceCount(faceCount),
      m_lockable(description.pool != D3DPOOL_DEFAULT || (description.usage & D3DUSAGE_DYNAMIC) != 0)
{
    for (UINT face = 0; face < faceCount; ++face)
    {
        for (UINT level = 0; level < levelCount; ++level)
        {
            m_pixels.push_back(D3DPixelBuffer::Create(MipSize(description.width, level),
                                                      MipSize(description.height, level),
                                                      description.format));
            // The buffer sits behind a unique_ptr, so the reference handed over here stays valid
            // while m_pixels grows.
            m_surfaces.push_back(std::make_unique<D3DSurface>(
                container, *m_pixels.back(), description.usage, description.pool, m_lockable));
        }
    }
}

// The bounds check covers the combined index alone. With several faces, a level equal to the level
// count would land on level 0 of the next face, so test HasLevel first.
D3DPixelBuffer& D3DTextureLevels::Pixels(UINT face, UINT level)
{
    return *m_pixels.at(Index(face, level));
}

D3DSurface& D3DTextureLevels::Surface(UINT face, UINT level)
{
    return *m_surfaces.at(Index(face, level));
}

HRESULT D3DTextureLevels::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    if (!HasLevel(0, level))
    {
        return D3DERR_INVALIDCALL;
    }
    return Surface(0, level).GetDesc(desc);
}

// The caller receives its own reference and has to release it.
HRESULT D3DTextureLevels::GetSurface(UINT face, UINT level, IDirect3DSurface9** surface)
{
    if (surface == nullptr || !HasLevel(face, level))
    {
        return D3DERR_INVALIDCALL;
    }
    *surface = &Surface(face, level);
    (*surface)->AddRef();
    return D3D_OK;
}

HRESULT D3DTextureLevels::LockRect(UINT face, UINT level, D3DLOCKED_RECT* lockedRect,
                                   const RECT* rect)
{
    if (!HasLevel(face, level) || !m_lockable)
    {
        return D3DERR_INVALIDCALL;
    }
    return Pixels(face, level).Lock(rect, lockedRect);
}

HRESULT D3DTextureLevels::UnlockRect(UINT face, UINT level)
{
    if (!HasLevel(face, level))
    {
        return D3DERR_INVALIDCALL;
    }
    return Pixels(face, level).Unlock();
}

// Only managed textures store a new value; for others the call just returns the current one. The
// value is capped at the last level, so with 9 levels a request for 20 becomes 8. A level count of
// 0 would make the subtraction wrap and remove the cap.
DWORD D3DTextureLevels::SetLOD(DWORD lod)
{
    const DWORD previous = m_lod;
    if (m_description.pool == D3DPOOL_MANAGED)
    {
        m_lod = std::min(lod, m_levelCount - 1);
    }
    return previous;
}
