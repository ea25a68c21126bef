/*
 * Keeps a picture in one block of memory and lends it out. Lock hands the host a pointer to the
 * pixels along with the pitch, and Unlock ends the loan; a flag allows one lock at a time. Stream
 * samples write to the same block through Pixels() and look at the flag first.
 */
#include "platform/media/DirectDrawSurface.h"

// The width is widened before multiplying, so the byte count is computed in std::size_t. 640x480
// gives 1,228,800 bytes, all zero, which is black.
DirectDrawSurface::DirectDrawSurface(DWORD width, DWORD height)
    : m_width(width), m_height(height), m_pixels(static_cast<std::size_t>(width) * 4 * height, 0)
{
}

void DescribeRgb32(DDPIXELFORMAT& format)
{
    format = {};
    format.dwSize = sizeof(DDPIXELFORMAT);
    format.dwFlags = DDPF_RGB;
    format.dwRGBBitCount = 32;
    format.dwRBitMask = 0x00FF0000;
    format.dwGBitMask = 0x0000FF00;
    format.dwBBitMask = 0x000000FF;
}

DirectDrawSurface* DirectDrawSurface::From(IDirectDrawSurface* surface)
{
    return dynamic_cast<DirectDrawSurface*>(surface);
}

HRESULT DirectDrawSurface::QueryInterface(REFIID riid, void** object)
{
    if (object != nullptr && riid == IID_IDirectDrawSurface)
    {
        *object = static_cast<IDirectDrawSurface*>(this);
        AddRef();
        return S_OK;
    }
    return ComObject::QueryInterface(riid, object);
}

// Overwrites the whole structure, so callers check dwSize before the call and add fields of their
// own after it, as Lock does.
void DirectDrawSurface::Describe(DDSURFACEDESC& description) const
{
    description = {};
    description.dwSize = sizeof(DDSURFACEDESC);
    description.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
    description.dwWidth = m_width;
    description.dwHeight = m_height;
    description.lPitch = static_cast<LONG>(Pitch());
    DescribeRgb32(description.ddpfPixelFormat);
    description.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
}

HRESULT DirectDrawSurface::GetSurfaceDesc(LPDDSURFACEDESC description)
{
    if (description == nullptr || description->dwSize != sizeof(DDSURFACEDESC))
        return DDERR_INVALIDPARAMS;
    Describe(*description);
    return DD_OK;
}

HRESULT DirectDrawSurface::Lock(LPRECT rect, LPDDSURFACEDESC description, DWORD, HANDLE event)
{
    // Only the whole surface can be locked, so a rectangle is refused.
    if (rect != nullptr || event != nullptr || description == nullptr ||
        description->dwSize != sizeof(DDSURFACEDESC))
        return DDERR_INVALIDPARAMS;
    if (m_locked)
        return DDERR_SURFACEBUSY;
    Describe(*description);
    description->dwFlags |= DDSD_LPSURFACE;
    description->lpSurface = m_pixels.data();
    m_locked = true;
    return DD_OK;
}

HRESULT DirectDrawSurface::Unlock(LPVOID)
{
    if (!m_locked)
        return DDERR_NOTLOCKED;
    m_locked = false;
    return DD_OK;
}
