/*
 * Opens one texture level for writing and exposes it as a pixel view. If From recognises the
 * texture, its buffer is used directly and there is nothing to unlock; otherwise the level is
 * described, locked through LockRect and unlocked by the destructor. Both routes end in Open,
 * which fills m_memory or sets an error status.
 */
#include "platform/d3dx/D3DXLevelLock.h"

#include "platform/d3d9/D3DCubeTexture.h"
#include "platform/d3d9/D3DTexture.h"

namespace
{

// Open reads only the width and height, so the other fields stay zero.
D3DSURFACE_DESC DescOf(const D3DPixelBuffer& buffer)
{
    D3DSURFACE_DESC desc{};
    desc.Width = buffer.Width();
    desc.Height = buffer.Height();
    return desc;
}

} // namespace

D3DXLevelLock::D3DXLevelLock(IDirect3DTexture9* texture, UINT level) : m_level(level)
{
    if (D3DTexture* standIn = D3DTexture::From(texture))
    {
        D3DPixelBuffer& buffer = standIn->Level(level);
        Open(buffer.Data(), static_cast<INT>(buffer.Pitch()), DescOf(buffer));
        return;
    }
    D3DSURFACE_DESC desc{};
    D3DLOCKED_RECT locked{};
    // The first failure stays in m_status, and LockRect is not tried after one.
    m_status = texture->GetLevelDesc(level, &desc);
    if (SUCCEEDED(m_status))
        m_status = texture->LockRect(level, &locked, nullptr, 0);
    if (SUCCEEDED(m_status))
    {
        // Recorded before Open, so the destructor unlocks even when Open rejects the pointer or
        // pitch.
        m_texture = texture;
        m_locked = true;
        Open(static_cast<BYTE*>(locked.pBits), locked.Pitch, desc);
    }
}

D3DXLevelLock::D3DXLevelLock(IDirect3DCubeTexture9* cubeTexture, D3DCUBEMAP_FACES face, UINT level)
    : m_face(face), m_level(level)
{
    if (D3DCubeTexture* standIn = D3DCubeTexture::From(cubeTexture))
    {
        D3DPixelBuffer& buffer = standIn->Level(face, level);
        Open(buffer.Data(), static_cast<INT>(buffer.Pitch()), DescOf(buffer));
        return;
    }
    D3DSURFACE_DESC desc{};
    D3DLOCKED_RECT locked{};
    m_status = cubeTexture->GetLevelDesc(level, &desc);
    if (SUCCEEDED(m_status))
        m_status = cubeTexture->LockRect(face, level, &locked, nullptr, 0);
    if (SUCCEEDED(m_status))
    {
        m_cubeTexture = cubeTexture;
        m_locked = true;
        Open(static_cast<BYTE*>(locked.pBits), locked.Pitch, desc);
    }
}

D3DXLevelLock::~D3DXLevelLock()
{
    if (!m_locked)
        return;
    // Only the constructor that took the lock set its pointer, so a null m_texture means a cube
    // face.
    if (m_texture != nullptr)
        m_texture->UnlockRect(m_level);
    else
        m_cubeTexture->UnlockRect(m_face, m_level);
}

void D3DXLevelLock::Open(BYTE* bits, INT pitch, const D3DSURFACE_DESC& desc)
{
    if (bits == nullptr || pitch <= 0)
    {
        m_status = D3DERR_INVALIDCALL;
        return;
    }
    m_memory = {bits, static_cast<std::size_t>(pitch), desc.Width, desc.Height};
}
