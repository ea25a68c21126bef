#pragma once
// Write access to the memory of one level of a texture (of one face's level
// for a cube texture) while the lock lives: the stand-in's own memory
// directly, so that textures in the default pool can be filled too, any other
// texture's through LockRect.

#include "platform/d3dx/D3DXImage.h"

class D3DXLevelLock
{
public:
    D3DXLevelLock(IDirect3DTexture9* texture, UINT level);
    D3DXLevelLock(IDirect3DCubeTexture9* cubeTexture, D3DCUBEMAP_FACES face, UINT level);
    ~D3DXLevelLock();
    D3DXLevelLock(const D3DXLevelLock&) = delete;
    D3DXLevelLock& operator=(const D3DXLevelLock&) = delete;

    // D3D_OK when the memory can be written, else why not.
    HRESULT Status() const { return m_status; }
    // The level's memory: rows `pitch` bytes apart, `width` x `height`
    // pixels; a view of its pixels for 32-bit colour formats.
    const D3DXPixelView& Memory() const { return m_memory; }

private:
    void Open(BYTE* bits, INT pitch, const D3DSURFACE_DESC& desc);

    IDirect3DTexture9* m_texture = nullptr;
    IDirect3DCubeTexture9* m_cubeTexture = nullptr;
    D3DCUBEMAP_FACES m_face = D3DCUBEMAP_FACE_POSITIVE_X;
    UINT m_level;
    bool m_locked = false;
    HRESULT m_status = D3D_OK;
    D3DXPixelView m_memory;
};
