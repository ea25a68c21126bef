#pragma once
// One GStreamer playback pipeline over a file: playbin, its sound going to
// the system's audio output, to the test capture (MediaAudioCapture) or
// nowhere, and its video either dropped or handed out frame by frame as
// 32-bit BGRX pixels. Opening prerolls the pipeline, so the file is known to
// play (and the frame size is known) before Open returns.

#include "platform/win32/Win32Types.h"

#include <gst/gst.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct MediaFrame
{
    int width = 0;
    int height = 0;
    // Rows of width x 4 bytes, B, G, R, X.
    std::vector<std::uint8_t> pixels;
};

class MediaPipeline
{
public:
    enum class Audio
    {
        Play,
        Discard
    };
    enum class Video
    {
        Discard,
        Frames
    };
    enum class FrameStatus
    {
        Frame,
        EndOfStream,
        TimedOut
    };

    static constexpr std::chrono::milliseconds kPrerollTimeout{15000};
    static constexpr std::chrono::milliseconds kStateTimeout{5000};
    static constexpr std::chrono::milliseconds kErrorWait{2000};
    // Videos with a larger side are refused as unsupported.
    static constexpr int kLargestFrameSide = 8192;

    // S_OK with the prerolled pipeline, else VFW_E_NOT_FOUND (no such file),
    // VFW_E_UNSUPPORTED_STREAM (not a playable file), VFW_E_TIMEOUT or
    // VFW_E_CANNOT_RENDER.
    // The sound starts at `gain` (linear, 0..1).
    static HRESULT Open(const std::string& path, Audio audio, Video video, double gain,
                        std::unique_ptr<MediaPipeline>& pipeline);
    ~MediaPipeline();
    MediaPipeline(const MediaPipeline&) = delete;
    MediaPipeline& operator=(const MediaPipeline&) = delete;

    HRESULT Play();
    HRESULT Pause();
    // Seconds from the start; false when the pipeline cannot seek.
    bool Seek(double seconds);
    bool Duration(double& seconds) const;
    bool Position(double& seconds) const;
    // Linear gain of the sound, 0..1. Before the first Play the prerolled
    // sound is decoded again, so no sound at the old gain is heard.
    void SetGain(double gain);

    // EC_COMPLETE at the end of the stream or EC_ERRORABORT after an error;
    // false when neither came within the timeout (negative: no limit).
    bool NextEvent(LONG& code, std::chrono::milliseconds timeout);

    // The frame size, 0 x 0 without video frames.
    int VideoWidth() const { return m_width; }
    int VideoHeight() const { return m_height; }
    // The next decoded frame, in presentation time.
    FrameStatus NextFrame(MediaFrame& frame, std::chrono::milliseconds timeout);

private:
    MediaPipeline(GstElement* playbin, GstElement* videoSink);
    HRESULT Preroll();
    bool ReadFrameSize();

    GstElement* m_playbin;
    GstElement* m_videoSink;
    GstBus* m_bus;
    int m_width = 0;
    int m_height = 0;
    bool m_ended = false;
    bool m_played = false;
};

// Initialises GStreamer once for the process; false when it cannot start.
bool StartGStreamer();
