#pragma once
// The multimedia streams of DirectShow as the video players use them: a
// reading multimedia stream over a file, its primary video stream rendering
// into DirectDraw surfaces through stream samples, and its primary audio
// stream played by the default renderer. Decoding runs through GStreamer.

#include "platform/media/DDraw.h"
#include "platform/media/DShow.h"

using MSPID = GUID;
using REFMSPID = const MSPID&;

extern const IID IID_IAMMultiMediaStream;
extern const IID IID_IMediaStream;
extern const IID IID_IDirectDrawMediaStream;
extern const IID IID_IDirectDrawStreamSample;
extern const MSPID MSPID_PrimaryVideo;
extern const MSPID MSPID_PrimaryAudio;

enum STREAM_TYPE
{
    STREAMTYPE_READ = 0,
    STREAMTYPE_WRITE = 1,
    STREAMTYPE_TRANSFORM = 2,
};

enum STREAM_STATE
{
    STREAMSTATE_STOP = 0,
    STREAMSTATE_RUN = 1,
};

inline constexpr DWORD AMMSF_ADDDEFAULTRENDERER = 0x1;
inline constexpr DWORD AMMSF_CREATEPEER = 0x2;
inline constexpr DWORD AMMSF_NOGRAPHTHREAD = 0x1;

inline constexpr DWORD SSUPDATE_ASYNC = 0x1;
inline constexpr DWORD SSUPDATE_CONTINUOUS = 0x2;

constexpr HRESULT MakeStreamStatus(std::uint32_t severity, std::uint32_t code)
{
    return static_cast<HRESULT>((severity << 31) | (0x4u << 16) | (0x400u + code));
}
inline constexpr HRESULT MS_S_PENDING = MakeStreamStatus(0, 1);
inline constexpr HRESULT MS_S_NOUPDATE = MakeStreamStatus(0, 2);
inline constexpr HRESULT MS_S_ENDOFSTREAM = MakeStreamStatus(0, 3);
inline constexpr HRESULT MS_E_SAMPLEALLOC = MakeStreamStatus(1, 1);
inline constexpr HRESULT MS_E_PURPOSEID = MakeStreamStatus(1, 2);
inline constexpr HRESULT MS_E_NOSTREAM = MakeStreamStatus(1, 3);
inline constexpr HRESULT MS_E_NOSEEKING = MakeStreamStatus(1, 4);
inline constexpr HRESULT MS_E_INCOMPATIBLE = MakeStreamStatus(1, 5);
inline constexpr HRESULT MS_E_BUSY = MakeStreamStatus(1, 6);
inline constexpr HRESULT MS_E_NOTINIT = MakeStreamStatus(1, 7);
inline constexpr HRESULT MS_E_SOURCEALREADYDEFINED = MakeStreamStatus(1, 8);
inline constexpr HRESULT MS_E_INVALIDSTREAMTYPE = MakeStreamStatus(1, 9);
inline constexpr HRESULT MS_E_NOTRUNNING = MakeStreamStatus(1, 10);

struct IDirectDrawPalette;
using PAPCFUNC = void (*)(std::uintptr_t);

struct IMediaStream : IUnknown
{
    virtual HRESULT GetInformation(MSPID* purposeId, STREAM_TYPE* type) = 0;

protected:
    ~IMediaStream() = default;
};

struct IStreamSample : IUnknown
{
    // Synchronous update only (flags 0): waits for the stream's next frame,
    // bounded by the stand-in, and copies it into the sample's surface.
    // MS_S_ENDOFSTREAM after the last frame; MS_E_NOTRUNNING while the
    // stream is stopped.
    virtual HRESULT Update(DWORD flags, HANDLE event, PAPCFUNC apc, std::uintptr_t apcData) = 0;

protected:
    ~IStreamSample() = default;
};

struct IDirectDrawStreamSample : IStreamSample
{
    virtual HRESULT GetSurface(IDirectDrawSurface** surface, LPRECT clipRect) = 0;

protected:
    ~IDirectDrawStreamSample() = default;
};

struct IDirectDrawMediaStream : IMediaStream
{
    // The video's frame format: its size and 32-bit RGB pixels.
    virtual HRESULT GetFormat(LPDDSURFACEDESC currentFormat, IDirectDrawPalette** palette,
                              LPDDSURFACEDESC desiredFormat, DWORD* flags) = 0;
    // A sample on a surface at least as large as a frame (rect null:
    // the whole frame), no flags.
    virtual HRESULT CreateSample(IDirectDrawSurface* surface, const RECT* rect, DWORD flags,
                                 IDirectDrawStreamSample** sample) = 0;

protected:
    ~IDirectDrawMediaStream() = default;
};

struct IAMMultiMediaStream : IUnknown
{
    virtual HRESULT GetMediaStream(REFMSPID purposeId, IMediaStream** stream) = 0;
    virtual HRESULT GetState(STREAM_STATE* state) = 0;
    virtual HRESULT SetState(STREAM_STATE state) = 0;
    // Reading streams only, without a graph of the caller's.
    virtual HRESULT Initialize(STREAM_TYPE type, DWORD flags, IGraphBuilder* graph) = 0;
    virtual HRESULT GetFilterGraph(IGraphBuilder** graph) = 0;
    // The primary video stream on a DirectDraw object (no flags), or the
    // primary audio stream with AMMSF_ADDDEFAULTRENDERER (no stream object,
    // no new stream handed back). Before OpenFile only.
    virtual HRESULT AddMediaStream(IUnknown* streamObject, const MSPID* purposeId, DWORD flags,
                                   IMediaStream** newStream) = 0;
    // Opens the file (UTF-16, written the Windows way) once; the streams
    // added before are fed from it.
    virtual HRESULT OpenFile(LPCWSTR file, DWORD flags) = 0;

protected:
    ~IAMMultiMediaStream() = default;
};
