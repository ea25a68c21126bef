/*
 * Declares the constants, structures and abstract interfaces through which the engine creates and
 * plays sounds. DirectSoundCreate8 gives the device, which makes buffers from a DSBUFFERDESC;
 * samples are written between a buffer's Lock and Unlock, and Play starts them. The 3D interface
 * is reached from a buffer through QueryInterface. The interfaces are reference counted through
 * IUnknown.
 */
#pragma once
// DirectSound 8 as the engine uses it: the device, static secondary buffers
// with volume, frequency and pan control, and their 3D interface. Methods are
// declared in each interface's standard order; each interface carries the
// methods the engine calls and their neighbours that cost nothing to offer.
// Sound plays through OpenAL Soft; see DirectSoundDevice.h for what the
// stand-in adds for tests.

#include "platform/audio/WaveFormat.h"
#include "platform/d3d9/D3DTypes.h"
#include "platform/ole/Ole.h"
#include "platform/win32/DxErrors.h"
#include "platform/win32/Win32Types.h"

using LPCGUID = const GUID*;
using LPLONG = LONG*;
using LPDWORD = DWORD*;
using D3DVALUE = float;
using LPD3DVECTOR = D3DVECTOR*;

extern const IID IID_IDirectSound8;
extern const IID IID_IDirectSoundBuffer;
extern const IID IID_IDirectSound3DBuffer;
// The 3D algorithms of DSBUFFERDESC::guid3DAlgorithm; DS3DALG_DEFAULT is the
// null GUID. The head-related ones are a hint for OpenAL Soft's HRTF mixing.
extern const GUID DS3DALG_DEFAULT;
extern const GUID DS3DALG_NO_VIRTUALIZATION;
extern const GUID DS3DALG_HRTF_FULL;
extern const GUID DS3DALG_HRTF_LIGHT;

// Buffer capabilities (DSBUFFERDESC::dwFlags).
inline constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x00000001;
// The flags are bits to be combined: a static buffer with frequency and volume control is 0x02 |
// 0x20 | 0x80 = 0xA2. In DirectSound a control has to be requested at creation for its setter to
// work.
inline constexpr DWORD DSBCAPS_STATIC = 0x00000002;
inline constexpr DWORD DSBCAPS_LOCHARDWARE = 0x00000004;
inline constexpr DWORD DSBCAPS_LOCSOFTWARE = 0x00000008;
inline constexpr DWORD DSBCAPS_CTRL3D = 0x00000010;
inline constexpr DWORD DSBCAPS_CTRLFREQUENCY = 0x00000020;
inline constexpr DWORD DSBCAPS_CTRLPAN = 0x00000040;
inline constexpr DWORD DSBCAPS_CTRLVOLUME = 0x00000080;
inline constexpr DWORD DSBCAPS_GLOBALFOCUS = 0x00008000;
inline constexpr DWORD DSBCAPS_GETCURRENTPOSITION2 = 0x00010000;

inline constexpr DWORD DSBPLAY_LOOPING = 0x00000001;

inline constexpr DWORD DSBSTATUS_PLAYING = 0x00000001;
inline constexpr DWORD DSBSTATUS_BUFFERLOST = 0x00000002;
inline constexpr DWORD DSBSTATUS_LOOPING = 0x00000004;

// In DirectSound the first flag makes Lock ignore its offset, the second its byte count.
inline constexpr DWORD DSBLOCK_FROMWRITECURSOR = 0x00000001;
inline constexpr DWORD DSBLOCK_ENTIREBUFFER = 0x00000002;

inline constexpr DWORD DSSCL_NORMAL = 1;
inline constexpr DWORD DSSCL_PRIORITY = 2;
inline constexpr DWORD DSSCL_EXCLUSIVE = 3;
inline constexpr DWORD DSSCL_WRITEPRIMARY = 4;

// Volumes are hundredths of a decibel and can only lower the sound: 0 is full level and -600, or 6
// dB down, is about half the amplitude.
inline constexpr LONG DSBVOLUME_MIN = -10000;
inline constexpr LONG DSBVOLUME_MAX = 0;
// Pan uses the same unit and lowers the channel on the other side: -600 leaves the left as it is
// and takes 6 dB off the right.
inline constexpr LONG DSBPAN_LEFT = -10000;
inline constexpr LONG DSBPAN_CENTER = 0;
inline constexpr LONG DSBPAN_RIGHT = 10000;
// Zero is a request for the format's own rate and not a rate, so it stands outside the range from
// DSBFREQUENCY_MIN to DSBFREQUENCY_MAX.
inline constexpr DWORD DSBFREQUENCY_ORIGINAL = 0;
inline constexpr DWORD DSBFREQUENCY_MIN = 100;
inline constexpr DWORD DSBFREQUENCY_MAX = 200000;
inline constexpr DWORD DSBSIZE_MIN = 4;
inline constexpr DWORD DSBSIZE_MAX = 0x0FFFFFFF;

inline constexpr DWORD DS3DMODE_NORMAL = 0;
inline constexpr DWORD DS3DMODE_HEADRELATIVE = 1;
inline constexpr DWORD DS3DMODE_DISABLE = 2;
// Values for the `apply` argument of the 3D setters: a deferred change waits until the pending
// ones are committed together.
inline constexpr DWORD DS3D_IMMEDIATE = 0;
inline constexpr DWORD DS3D_DEFERRED = 1;
inline constexpr D3DVALUE DS3D_DEFAULTMINDISTANCE = 1.0f;
inline constexpr D3DVALUE DS3D_DEFAULTMAXDISTANCE = 1000000000.0f;
inline constexpr DWORD DS3D_MAXCONEANGLE = 360;
// With both cone angles at 360 the source sounds equally loud in each direction, so the outside
// volume has no effect.
inline constexpr DWORD DS3D_DEFAULTCONEANGLE = 360;
inline constexpr LONG DS3D_DEFAULTCONEOUTSIDEVOLUME = 0;

struct DSBUFFERDESC
{
    DWORD dwSize = 0;
    DWORD dwFlags = 0;
    // One second of 16-bit stereo at 44100 Hz takes 44100 * 4 = 176400 bytes.
    DWORD dwBufferBytes = 0;
    DWORD dwReserved = 0;
    LPWAVEFORMATEX lpwfxFormat = nullptr;
    GUID guid3DAlgorithm = {};
};
using LPCDSBUFFERDESC = const DSBUFFERDESC*;

struct DSBCAPS
{
    DWORD dwSize = 0;
    DWORD dwFlags = 0;
    DWORD dwBufferBytes = 0;
    DWORD dwUnlockTransferRate = 0;
    DWORD dwPlayCpuOverhead = 0;
};
using LPDSBCAPS = DSBCAPS*;

struct DS3DBUFFER
{
    DWORD dwSize = 0;
    D3DVECTOR vPosition = {};
    D3DVECTOR vVelocity = {};
    // Between the inside and outside angles, in degrees, the volume moves gradually to
    // lConeOutsideVolume.
    DWORD dwInsideConeAngle = 0;
    DWORD dwOutsideConeAngle = 0;
    D3DVECTOR vConeOrientation = {};
    LONG lConeOutsideVolume = 0;
    D3DVALUE flMinDistance = 0.0f;
    D3DVALUE flMaxDistance = 0.0f;
    DWORD dwMode = 0;
};
using LPDS3DBUFFER = DS3DBUFFER*;
using LPCDS3DBUFFER = const DS3DBUFFER*;

struct IDirectSoundBuffer : IUnknown
{
    virtual HRESULT GetCaps(LPDSBCAPS caps) = 0;
    virtual HRESULT GetCurrentPosition(LPDWORD playCursor, LPDWORD writeCursor) = 0;
    virtual HRESULT GetFormat(LPWAVEFORMATEX format, DWORD sizeAllocated, LPDWORD sizeWritten) = 0;
    virtual HRESULT GetVolume(LPLONG volume) = 0;
    virtual HRESULT GetPan(LPLONG pan) = 0;
    virtual HRESULT GetFrequency(LPDWORD frequency) = 0;
    virtual HRESULT GetStatus(LPDWORD status) = 0;
    // The buffer is circular, so a range that passes its end comes back in two parts: in a buffer
    // of 1000 bytes, 300 bytes from offset 900 give 100 in audio1 and 200 in audio2, taken from
    // the start.
    virtual HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* audio1, LPDWORD bytes1, LPVOID* audio2,
                         LPDWORD bytes2, DWORD flags) = 0;
    virtual HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
    virtual HRESULT SetCurrentPosition(DWORD newPosition) = 0;
    virtual HRESULT SetVolume(LONG volume) = 0;
    virtual HRESULT SetPan(LONG pan) = 0;
    virtual HRESULT SetFrequency(DWORD frequency) = 0;
    virtual HRESULT Stop() = 0;
    // Takes the two pointers that Lock returned, with the bytes written to each.
    virtual HRESULT Unlock(LPVOID audio1, DWORD bytes1, LPVOID audio2, DWORD bytes2) = 0;
    // Brings back a lost buffer's memory but not its samples, which have to be written again.
    virtual HRESULT Restore() = 0;

protected:
    // Protected and not virtual, so outside code cannot delete through this interface and ends its
    // use with Release.
    ~IDirectSoundBuffer() = default;
};
using LPDIRECTSOUNDBUFFER = IDirectSoundBuffer*;

struct IDirectSound3DBuffer : IUnknown
{
    virtual HRESULT GetAllParameters(LPDS3DBUFFER parameters) = 0;
    virtual HRESULT GetConeAngles(LPDWORD insideAngle, LPDWORD outsideAngle) = 0;
    virtual HRESULT GetConeOrientation(LPD3DVECTOR orientation) = 0;
    virtual HRESULT GetConeOutsideVolume(LPLONG volume) = 0;
    virtual HRESULT GetMaxDistance(D3DVALUE* distance) = 0;
    virtual HRESULT GetMinDistance(D3DVALUE* distance) = 0;
    virtual HRESULT GetMode(LPDWORD mode) = 0;
    virtual HRESULT GetPosition(LPD3DVECTOR position) = 0;
    virtual HRESULT GetVelocity(LPD3DVECTOR velocity) = 0;
    virtual HRESULT SetAllParameters(LPCDS3DBUFFER parameters, DWORD apply) = 0;
    virtual HRESULT SetConeAngles(DWORD insideAngle, DWORD outsideAngle, DWORD apply) = 0;
    virtual HRESULT SetConeOrientation(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) = 0;
    virtual HRESULT SetConeOutsideVolume(LONG volume, DWORD apply) = 0;
    virtual HRESULT SetMaxDistance(D3DVALUE distance, DWORD apply) = 0;
    virtual HRESULT SetMinDistance(D3DVALUE distance, DWORD apply) = 0;
    virtual HRESULT SetMode(DWORD mode, DWORD apply) = 0;
    virtual HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) = 0;
    virtual HRESULT SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) = 0;

protected:
    ~IDirectSound3DBuffer() = default;
};
using LPDIRECTSOUND3DBUFFER = IDirectSound3DBuffer*;

struct IDirectSound8 : IUnknown
{
    virtual HRESULT CreateSoundBuffer(LPCDSBUFFERDESC description, LPDIRECTSOUNDBUFFER* buffer,
                                      LPUNKNOWN outer) = 0;
    // In DirectSound a duplicate shares the original's sample memory but has its own position,
    // volume and play state.
    virtual HRESULT DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER original,
                                         LPDIRECTSOUNDBUFFER* duplicate) = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD level) = 0;

protected:
    ~IDirectSound8() = default;
};
using LPDIRECTSOUND8 = IDirectSound8*;

// Opens the default output (`device` null). DSERR_NODRIVER when OpenAL Soft
// has no output device to give.
HRESULT DirectSoundCreate8(LPCGUID device, LPDIRECTSOUND8* directSound, LPUNKNOWN outer);
