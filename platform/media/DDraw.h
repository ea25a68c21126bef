#pragma once
// DirectDraw as the video players use it: the DirectDraw object, its
// cooperative level, and system-memory surfaces of 32-bit RGB pixels that can
// be locked. Structure sizes are checked against sizeof, as the real API
// checks its own.

#include "platform/ole/Ole.h"
#include "platform/win32/Win32Types.h"

#include <cstdint>

extern const IID IID_IDirectDraw;
extern const IID IID_IDirectDrawSurface;

inline constexpr DWORD DDSCL_FULLSCREEN = 0x1;
inline constexpr DWORD DDSCL_NORMAL = 0x8;
inline constexpr DWORD DDSCL_EXCLUSIVE = 0x10;

inline constexpr DWORD DDSD_CAPS = 0x1;
inline constexpr DWORD DDSD_HEIGHT = 0x2;
inline constexpr DWORD DDSD_WIDTH = 0x4;
inline constexpr DWORD DDSD_PITCH = 0x8;
inline constexpr DWORD DDSD_PIXELFORMAT = 0x1000;
inline constexpr DWORD DDSD_LPSURFACE = 0x800;

inline constexpr DWORD DDSCAPS_OFFSCREENPLAIN = 0x40;
inline constexpr DWORD DDSCAPS_SYSTEMMEMORY = 0x800;
inline constexpr DWORD DDSCAPS_VIDEOMEMORY = 0x4000;

inline constexpr DWORD DDPF_RGB = 0x40;

inline constexpr DWORD DDLOCK_WAIT = 0x1;
inline constexpr DWORD DDLOCK_READONLY = 0x10;
inline constexpr DWORD DDLOCK_WRITEONLY = 0x20;

constexpr HRESULT MakeDDrawStatus(std::uint32_t code)
{
    return static_cast<HRESULT>(0x88760000u | code);
}
inline constexpr HRESULT DD_OK = S_OK;
inline constexpr HRESULT DDERR_INVALIDPARAMS = E_INVALIDARG;
inline constexpr HRESULT DDERR_INVALIDOBJECT = MakeDDrawStatus(130);
inline constexpr HRESULT DDERR_INVALIDPIXELFORMAT = MakeDDrawStatus(145);
inline constexpr HRESULT DDERR_INVALIDCAPS = MakeDDrawStatus(100);
inline constexpr HRESULT DDERR_NOCOOPERATIVELEVELSET = MakeDDrawStatus(212);
inline constexpr HRESULT DDERR_SURFACEBUSY = MakeDDrawStatus(430);
inline constexpr HRESULT DDERR_NOTLOCKED = MakeDDrawStatus(584);
inline constexpr HRESULT DDERR_INVALIDDIRECTDRAWGUID = MakeDDrawStatus(561);
inline constexpr HRESULT DDERR_NODIRECTDRAWHW = MakeDDrawStatus(565);
inline constexpr HRESULT DDERR_OUTOFMEMORY = E_OUTOFMEMORY;

struct DDCOLORKEY
{
    DWORD dwColorSpaceLowValue = 0;
    DWORD dwColorSpaceHighValue = 0;
};

struct DDPIXELFORMAT
{
    DWORD dwSize = 0;
    DWORD dwFlags = 0;
    DWORD dwFourCC = 0;
    DWORD dwRGBBitCount = 0;
    DWORD dwRBitMask = 0;
    DWORD dwGBitMask = 0;
    DWORD dwBBitMask = 0;
    DWORD dwRGBAlphaBitMask = 0;
};

struct DDSCAPS
{
    DWORD dwCaps = 0;
};

struct DDSURFACEDESC
{
    DWORD dwSize = 0;
    DWORD dwFlags = 0;
    DWORD dwHeight = 0;
    DWORD dwWidth = 0;
    LONG lPitch = 0;
    DWORD dwBackBufferCount = 0;
    DWORD dwMipMapCount = 0;
    DWORD dwAlphaBitDepth = 0;
    DWORD dwReserved = 0;
    LPVOID lpSurface = nullptr;
    DDCOLORKEY ddckCKDestOverlay;
    DDCOLORKEY ddckCKDestBlt;
    DDCOLORKEY ddckCKSrcOverlay;
    DDCOLORKEY ddckCKSrcBlt;
    DDPIXELFORMAT ddpfPixelFormat;
    DDSCAPS ddsCaps;
};
using LPDDSURFACEDESC = DDSURFACEDESC*;

// The largest surface side the stand-in makes.
inline constexpr DWORD kDirectDrawMaxSurfaceSide = 8192;

struct IDirectDrawSurface : IUnknown
{
    virtual HRESULT GetSurfaceDesc(LPDDSURFACEDESC description) = 0;
    // The whole surface only (rect null); the description receives the
    // memory and the pitch. A surface is locked once at a time.
    virtual HRESULT Lock(LPRECT rect, LPDDSURFACEDESC description, DWORD flags, HANDLE event) = 0;
    virtual HRESULT Unlock(LPVOID rect) = 0;

protected:
    ~IDirectDrawSurface() = default;
};
using LPDIRECTDRAWSURFACE = IDirectDrawSurface*;

struct IDirectDraw : IUnknown
{
    // Surfaces of 32-bit RGB in system memory: the description needs its
    // size, DDSD_WIDTH and DDSD_HEIGHT; a pixel format, when given, must be
    // 32-bit RGB. Needs a cooperative level first.
    virtual HRESULT CreateSurface(LPDDSURFACEDESC description, LPDIRECTDRAWSURFACE* surface,
                                  LPUNKNOWN outer) = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;

protected:
    ~IDirectDraw() = default;
};
using LPDIRECTDRAW = IDirectDraw*;

// The default driver only (null GUID pointer); no aggregation.
HRESULT DirectDrawCreate(GUID* driver, LPDIRECTDRAW* directDraw, LPUNKNOWN outer);

// For tests: DirectDrawCreate fails with DDERR_NODIRECTDRAWHW while false.
void SetDirectDrawAvailable(bool available);
