#pragma once
// Status codes of Direct3D 9, D3DX, DirectSound and COM that the engine tests
// and reports, and the two DirectX error-text functions.
//
// DXGetErrorString9A gives a code's symbolic name and DXGetErrorDescription9A
// a one-line description; a code that is not in the table gives "Unknown" and
// "n/a". Several DirectSound names share the value of a COM code
// (DSERR_INVALIDPARAM is E_INVALIDARG, DSERR_GENERIC is E_FAIL, ...); such a
// value reports the COM name.

#include "platform/win32/Win32Types.h"

#include <cstdint>

// A status code from its severity (1 for failure), facility and code.
constexpr HRESULT MAKE_HRESULT(std::uint32_t severity, std::uint32_t facility, std::uint32_t code)
{
    return static_cast<HRESULT>((severity << 31) | (facility << 16) | code);
}

inline constexpr std::uint32_t FACILITY_D3D = 0x876;
inline constexpr std::uint32_t FACILITY_DSOUND = 0x878;

constexpr HRESULT MakeD3DStatus(std::uint32_t code)
{
    return MAKE_HRESULT(1, FACILITY_D3D, code);
}
constexpr HRESULT MakeDSoundStatus(std::uint32_t code)
{
    return MAKE_HRESULT(1, FACILITY_DSOUND, code);
}

// Direct3D 9
inline constexpr HRESULT D3D_OK = S_OK;
inline constexpr HRESULT D3DERR_WRONGTEXTUREFORMAT = MakeD3DStatus(2072);
inline constexpr HRESULT D3DERR_UNSUPPORTEDCOLOROPERATION = MakeD3DStatus(2073);
inline constexpr HRESULT D3DERR_UNSUPPORTEDCOLORARG = MakeD3DStatus(2074);
inline constexpr HRESULT D3DERR_UNSUPPORTEDALPHAOPERATION = MakeD3DStatus(2075);
inline constexpr HRESULT D3DERR_UNSUPPORTEDALPHAARG = MakeD3DStatus(2076);
inline constexpr HRESULT D3DERR_TOOMANYOPERATIONS = MakeD3DStatus(2077);
inline constexpr HRESULT D3DERR_CONFLICTINGTEXTUREFILTER = MakeD3DStatus(2078);
inline constexpr HRESULT D3DERR_UNSUPPORTEDFACTORVALUE = MakeD3DStatus(2079);
inline constexpr HRESULT D3DERR_CONFLICTINGRENDERSTATE = MakeD3DStatus(2081);
inline constexpr HRESULT D3DERR_UNSUPPORTEDTEXTUREFILTER = MakeD3DStatus(2082);
inline constexpr HRESULT D3DERR_CONFLICTINGTEXTUREPALETTE = MakeD3DStatus(2086);
inline constexpr HRESULT D3DERR_DRIVERINTERNALERROR = MakeD3DStatus(2087);
inline constexpr HRESULT D3DERR_NOTFOUND = MakeD3DStatus(2150);
inline constexpr HRESULT D3DERR_MOREDATA = MakeD3DStatus(2151);
inline constexpr HRESULT D3DERR_DEVICELOST = MakeD3DStatus(2152);
inline constexpr HRESULT D3DERR_DEVICENOTRESET = MakeD3DStatus(2153);
inline constexpr HRESULT D3DERR_NOTAVAILABLE = MakeD3DStatus(2154);
inline constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = MakeD3DStatus(380);
inline constexpr HRESULT D3DERR_INVALIDDEVICE = MakeD3DStatus(2155);
inline constexpr HRESULT D3DERR_INVALIDCALL = MakeD3DStatus(2156);
inline constexpr HRESULT D3DERR_DRIVERINVALIDCALL = MakeD3DStatus(2157);
inline constexpr HRESULT D3DERR_WASSTILLDRAWING = MakeD3DStatus(540);

// D3DX
inline constexpr HRESULT D3DXERR_CANNOTMODIFYINDEXBUFFER = MakeD3DStatus(2900);
inline constexpr HRESULT D3DXERR_INVALIDMESH = MakeD3DStatus(2901);
inline constexpr HRESULT D3DXERR_CANNOTATTRSORT = MakeD3DStatus(2902);
inline constexpr HRESULT D3DXERR_SKINNINGNOTSUPPORTED = MakeD3DStatus(2903);
inline constexpr HRESULT D3DXERR_TOOMANYINFLUENCES = MakeD3DStatus(2904);
inline constexpr HRESULT D3DXERR_INVALIDDATA = MakeD3DStatus(2905);
inline constexpr HRESULT D3DXERR_LOADEDMESHASNODATA = MakeD3DStatus(2906);
inline constexpr HRESULT D3DXERR_DUPLICATENAMEDFRAGMENT = MakeD3DStatus(2907);
inline constexpr HRESULT D3DXERR_CANNOTREMOVELASTITEM = MakeD3DStatus(2908);

// DirectSound
inline constexpr HRESULT DS_OK = S_OK;
inline constexpr HRESULT DSERR_ALLOCATED = MakeDSoundStatus(10);
inline constexpr HRESULT DSERR_CONTROLUNAVAIL = MakeDSoundStatus(30);
inline constexpr HRESULT DSERR_INVALIDPARAM = E_INVALIDARG;
inline constexpr HRESULT DSERR_INVALIDCALL = MakeDSoundStatus(50);
inline constexpr HRESULT DSERR_GENERIC = E_FAIL;
inline constexpr HRESULT DSERR_PRIOLEVELNEEDED = MakeDSoundStatus(70);
inline constexpr HRESULT DSERR_OUTOFMEMORY = E_OUTOFMEMORY;
inline constexpr HRESULT DSERR_BADFORMAT = MakeDSoundStatus(100);
inline constexpr HRESULT DSERR_UNSUPPORTED = E_NOTIMPL;
inline constexpr HRESULT DSERR_NODRIVER = MakeDSoundStatus(120);
inline constexpr HRESULT DSERR_ALREADYINITIALIZED = MakeDSoundStatus(130);
inline constexpr HRESULT DSERR_NOAGGREGATION = MakeHResult(0x80040110u); // CLASS_E_NOAGGREGATION
inline constexpr HRESULT DSERR_BUFFERLOST = MakeDSoundStatus(150);
inline constexpr HRESULT DSERR_OTHERAPPHASPRIO = MakeDSoundStatus(160);
inline constexpr HRESULT DSERR_UNINITIALIZED = MakeDSoundStatus(170);
inline constexpr HRESULT DSERR_NOINTERFACE = E_NOINTERFACE;
inline constexpr HRESULT DSERR_ACCESSDENIED = MakeHResult(0x80070005u); // E_ACCESSDENIED
inline constexpr HRESULT DSERR_BUFFERTOOSMALL = MakeDSoundStatus(180);

// The symbolic name of a status code ("D3DERR_DEVICELOST"), or "Unknown".
const char* DXGetErrorString9A(HRESULT hr);

// A one-line description of a status code, or "n/a".
const char* DXGetErrorDescription9A(HRESULT hr);
