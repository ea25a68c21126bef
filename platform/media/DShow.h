#pragma once
// DirectShow as the engine uses it: the filter graph that renders a file, its
// control, events, position and audio volume. The graph plays through
// GStreamer; see MediaAudioCapture.h for where its sound goes in tests.
// Methods are declared in each interface's standard order; each interface
// carries the methods the engine calls and their cheap neighbours.

#include "platform/media/MediaClasses.h"
#include "platform/ole/Ole.h"
#include "platform/win32/Win32Types.h"

#include <cstdint>

using LONG_PTR = std::intptr_t;
using REFTIME = double;
using OAFilterState = LONG;
using LPCWSTR = const WCHAR*;

extern const IID IID_IGraphBuilder;
extern const IID IID_IMediaControl;
extern const IID IID_IMediaEvent;
extern const IID IID_IMediaPosition;
extern const IID IID_IBasicAudio;

inline constexpr OAFilterState State_Stopped = 0;
inline constexpr OAFilterState State_Paused = 1;
inline constexpr OAFilterState State_Running = 2;

inline constexpr LONG EC_COMPLETE = 0x01;
inline constexpr LONG EC_USERABORT = 0x02;
inline constexpr LONG EC_ERRORABORT = 0x03;

inline constexpr LONG INFINITE_WAIT = -1;

// The graph's volume range, in hundredths of a decibel.
inline constexpr LONG BASIC_AUDIO_VOLUME_MIN = -10000;
inline constexpr LONG BASIC_AUDIO_VOLUME_MAX = 0;

inline constexpr HRESULT VFW_E_NOT_FOUND = MakeHResult(0x80040216u);
inline constexpr HRESULT VFW_E_CANNOT_RENDER = MakeHResult(0x80040218u);
inline constexpr HRESULT VFW_E_WRONG_STATE = MakeHResult(0x80040227u);
inline constexpr HRESULT VFW_E_UNSUPPORTED_STREAM = MakeHResult(0x80040265u);
inline constexpr HRESULT VFW_E_TIMEOUT = MakeHResult(0x8004022Eu);

struct IGraphBuilder : IUnknown
{
    // Builds the graph that plays the file (UTF-16 path, written the Windows
    // way). The play list must be null.
    virtual HRESULT RenderFile(LPCWSTR file, LPCWSTR playList) = 0;
    // Asks the graph to stop building; nothing is in flight between calls.
    virtual HRESULT Abort() = 0;
    virtual HRESULT ShouldOperationContinue() = 0;

protected:
    ~IGraphBuilder() = default;
};

struct IMediaControl : IUnknown
{
    virtual HRESULT Run() = 0;
    virtual HRESULT Pause() = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT GetState(LONG msTimeout, OAFilterState* state) = 0;

protected:
    ~IMediaControl() = default;
};

struct IMediaEvent : IUnknown
{
    // The next event (EC_COMPLETE at the end of the stream, EC_ERRORABORT
    // after a playback error), waiting at most msTimeout milliseconds
    // (INFINITE_WAIT: no limit); E_ABORT when none came.
    virtual HRESULT GetEvent(LONG* eventCode, LONG_PTR* param1, LONG_PTR* param2,
                             LONG msTimeout) = 0;
    virtual HRESULT WaitForCompletion(LONG msTimeout, LONG* eventCode) = 0;
    virtual HRESULT FreeEventParams(LONG eventCode, LONG_PTR param1, LONG_PTR param2) = 0;

protected:
    ~IMediaEvent() = default;
};

struct IMediaPosition : IUnknown
{
    virtual HRESULT get_Duration(REFTIME* length) = 0;
    virtual HRESULT put_CurrentPosition(REFTIME time) = 0;
    virtual HRESULT get_CurrentPosition(REFTIME* time) = 0;

protected:
    ~IMediaPosition() = default;
};

struct IBasicAudio : IUnknown
{
    // Hundredths of a decibel, BASIC_AUDIO_VOLUME_MIN..MAX; other values are refused.
    virtual HRESULT put_Volume(LONG volume) = 0;
    virtual HRESULT get_Volume(LONG* volume) = 0;
    virtual HRESULT put_Balance(LONG balance) = 0;
    virtual HRESULT get_Balance(LONG* balance) = 0;

protected:
    ~IBasicAudio() = default;
};
