/*
 * Makes DirectDraw objects and, from them, 32-bit RGB surfaces in system memory. A host calls
 * DirectDrawCreate, then SetCooperativeLevel, then CreateSurface, which refuses to work until a
 * level is stored. One process-wide switch decides whether a new object can be made; objects that
 * already exist do not look at it.
 */
#include "platform/media/DirectDraw.h"

#include "platform/media/DirectDrawSurface.h"
#include "platform/media/MediaClasses.h"

#include <atomic>
#include <new>

namespace
{

std::atomic<bool> g_available{true};

bool IsRgb32(const DDPIXELFORMAT& format)
{
    return format.dwSize == sizeof(DDPIXELFORMAT) && (format.dwFlags & DDPF_RGB) != 0 &&
           format.dwRGBBitCount == 32 && format.dwRBitMask == 0x00FF0000 &&
           format.dwGBitMask == 0x0000FF00 && format.dwBBitMask == 0x000000FF;
}

// Accepts only what a DirectDrawSurface can be: both sides given, each from 1 to
// kDirectDrawMaxSurfaceSide, and no video memory. Pixel format and caps are checked only when
// their flag is set, so a caller may leave them out and still gets 32-bit RGB.
HRESULT CheckDescription(const DDSURFACEDESC& description)
{
    const DWORD needed = DDSD_WIDTH | DDSD_HEIGHT;
    if (description.dwSize != sizeof(DDSURFACEDESC) || (description.dwFlags & needed) != needed)
        return DDERR_INVALIDPARAMS;
    if (description.dwWidth == 0 || description.dwHeight == 0 ||
        description.dwWidth > kDirectDrawMaxSurfaceSide ||
        description.dwHeight > kDirectDrawMaxSurfaceSide)
        return DDERR_INVALIDPARAMS;
    if ((description.dwFlags & DDSD_PIXELFORMAT) != 0 && !IsRgb32(description.ddpfPixelFormat))
        return DDERR_INVALIDPIXELFORMAT;
    if ((description.dwFlags & DDSD_CAPS) != 0 &&
        (description.ddsCaps.dwCaps & DDSCAPS_VIDEOMEMORY) != 0)
        return DDERR_INVALIDCAPS;
    return DD_OK;
}

} // namespace

void SetDirectDrawAvailable(bool available)
{
    g_available = available;
}

HRESULT DirectDrawCreate(GUID* driver, LPDIRECTDRAW* directDraw, LPUNKNOWN outer)
{
    if (directDraw == nullptr)
        return DDERR_INVALIDPARAMS;
    *directDraw = nullptr;
    // The out pointer is cleared before this and the later checks, so a call they refuse leaves
    // null there.
    if (outer != nullptr)
        return CLASS_E_NOAGGREGATION;
    if (driver != nullptr)
        return DDERR_INVALIDDIRECTDRAWGUID;
    if (!g_available)
        return DDERR_NODIRECTDRAWHW;
    *directDraw = new DirectDraw;
    return DD_OK;
}

// Gives null when the object is of another class, and adds no reference.
DirectDraw* DirectDraw::From(IUnknown* object)
{
    return dynamic_cast<DirectDraw*>(object);
}

HRESULT DirectDraw::QueryInterface(REFIID riid, void** object)
{
    if (object != nullptr && riid == IID_IDirectDraw)
    {
        *object = static_cast<IDirectDraw*>(this);
        AddRef();
        return S_OK;
    }
    return ComObject::QueryInterface(riid, object);
}

HRESULT DirectDraw::SetCooperativeLevel(HWND, DWORD flags)
{
    const bool normal = (flags & DDSCL_NORMAL) != 0;
    const bool exclusive = (flags & (DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN)) != 0;
    // Exactly one kind must be asked for: neither and both make the two equal. What passes is
    // therefore non-zero, which lets CreateSurface read 0 as no level set.
    if (normal == exclusive)
        return DDERR_INVALIDPARAMS;
    m_cooperativeLevel = flags;
    return DD_OK;
}

HRESULT DirectDraw::CreateSurface(LPDDSURFACEDESC description, LPDIRECTDRAWSURFACE* surface,
                                  LPUNKNOWN outer)
{
    if (surface == nullptr || description == nullptr)
        return DDERR_INVALIDPARAMS;
    *surface = nullptr;
    if (outer != nullptr)
        return CLASS_E_NOAGGREGATION;
    if (m_cooperativeLevel == 0)
        return DDERR_NOCOOPERATIVELEVELSET;
    const HRESULT checked = CheckDescription(*description);
    if (FAILED(checked))
        return checked;
    auto* made = new (std::nothrow) DirectDrawSurface(description->dwWidth, description->dwHeight);
    if (made == nullptr)
        return DDERR_OUTOFMEMORY;
    *surface = made;
    return DD_OK;
}
