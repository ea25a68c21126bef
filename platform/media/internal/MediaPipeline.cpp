/*
 * Plays a file through playbin and translates GStreamer's results into HRESULTs and event codes.
 * Open configures playbin, prerolls it and returns it paused; Play then starts it. Sound goes to
 * an output element or to a capture bin whose callback adds to the shared capture state on a
 * streaming thread. Video frames queue in an appsink until NextFrame copies them out. Errors
 * arrive on the bus, which Preroll, NextEvent and NextFrame all read.
 */
#include "platform/media/internal/MediaPipeline.h"

#include "platform/media/DShow.h"
#include "platform/media/internal/AudioCaptureState.h"

#include <gst/app/gstappsink.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace
{

// playbin's flags: video, audio, subtitles.
constexpr guint kPlayVideo = 0x1;
constexpr guint kPlayAudio = 0x2;
constexpr guint kPlayText = 0x4;

// A negative timeout means no limit. Otherwise milliseconds become nanoseconds: 15000 gives
// 15,000,000,000.
GstClockTime Nanoseconds(std::chrono::milliseconds timeout)
{
    if (timeout.count() < 0)
        return GST_CLOCK_TIME_NONE;
    return static_cast<GstClockTime>(timeout.count()) * GST_MSECOND;
}

// Runs on a GStreamer streaming thread for each new sample and adds its frame count and loudest
// value to the shared state. For example, 4096 bytes of stereo hold 1024 floats, which count as
// 512 frames.
GstFlowReturn CaptureSample(GstAppSink* sink, gpointer)
{
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (sample == nullptr)
        return GST_FLOW_EOS;
    gint channels = 1;
    if (GstCaps* caps = gst_sample_get_caps(sample))
        gst_structure_get_int(gst_caps_get_structure(caps, 0), "channels", &channels);
    // Keeps the division below from dividing by zero.
    channels = std::max(channels, 1);
    GstMapInfo map;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    if (buffer != nullptr && gst_buffer_map(buffer, &map, GST_MAP_READ))
    {
        const std::size_t count = map.size / sizeof(float);
        float peak = 0.0f;
        for (std::size_t i = 0; i < count; ++i)
        {
            float value;
            // Copying the bytes avoids assuming that the mapped data is aligned for float.
            std::memcpy(&value, map.data + i * sizeof(float), sizeof(float));
            peak = std::max(peak, std::fabs(value));
        }
        gst_buffer_unmap(buffer, &map);
        AudioCaptureState& state = CaptureState();
        {
            // The samples were scanned without the lock, so the capture's reader is held up only
            // for these two updates.
            std::lock_guard lock(state.mutex);
            state.frames += count / static_cast<std::size_t>(channels);
            state.peak = std::max(state.peak, peak);
        }
        state.arrived.notify_all();
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

// audioconvert ! float samples ! appsink, in real time, as one sink.
GstElement* MakeCaptureSink()
{
    GstElement* bin = gst_bin_new(nullptr);
    GstElement* convert = gst_element_factory_make("audioconvert", nullptr);
    GstElement* filter = gst_element_factory_make("capsfilter", nullptr);
    GstElement* sink = gst_element_factory_make("appsink", nullptr);
    if (convert == nullptr || filter == nullptr || sink == nullptr)
    {
        // The elements are not in the bin yet, so each one that was made must be released
        // separately.
        for (GstElement* element : {convert, filter, sink})
        {
            if (element != nullptr)
                gst_object_unref(element);
        }
        gst_object_unref(bin);
        return nullptr;
    }
    GstCaps* caps = gst_caps_from_string("audio/x-raw,format=F32LE,layout=interleaved");
    g_object_set(filter, "caps", caps, nullptr);
    gst_caps_unref(caps);
    // Samples are handed over at their clock time, so a capture lasts as long as real playback
    // would.
    g_object_set(sink, "sync", TRUE, nullptr);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = CaptureSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, nullptr, nullptr);
    // The bin takes ownership here. The elements must share a parent before they can be linked.
    gst_bin_add_many(GST_BIN(bin), convert, filter, sink, nullptr);
    gst_element_link_many(convert, filter, sink, nullptr);
    // The ghost pad exposes the converter's input as the bin's own, which lets playbin treat the
    // bin as a single sink.
    GstPad* pad = gst_element_get_static_pad(convert, "sink");
    gst_element_add_pad(bin, gst_ghost_pad_new("sink", pad));
    gst_object_unref(pad);
    return bin;
}

// The choice is made once, when the pipeline opens; changing the active flag later does not
// redirect a pipeline that already exists.
GstElement* MakeAudioSink()
{
    bool capture;
    {
        AudioCaptureState& state = CaptureState();
        std::lock_guard lock(state.mutex);
        capture = state.active;
    }
    return capture ? MakeCaptureSink() : gst_element_factory_make("autoaudiosink", nullptr);
}

GstElement* MakeFrameSink()
{
    GstElement* sink = gst_element_factory_make("appsink", nullptr);
    if (sink == nullptr)
        return nullptr;
    GstCaps* caps = gst_caps_from_string("video/x-raw,format=BGRx");
    // With dropping off, a full queue of four frames blocks the streaming thread until NextFrame
    // takes one, so a slow reader delays frames instead of losing them.
    g_object_set(sink, "caps", caps, "sync", TRUE, "max-buffers", 4u, "drop", FALSE, nullptr);
    gst_caps_unref(caps);
    return sink;
}

// Resource errors other than a missing or unopenable file, and errors of other domains, keep the
// general VFW_E_CANNOT_RENDER.
HRESULT StatusOfError(GstMessage* message)
{
    GError* error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    HRESULT status = VFW_E_CANNOT_RENDER;
    if (error != nullptr)
    {
        if (error->domain == GST_RESOURCE_ERROR && (error->code == GST_RESOURCE_ERROR_NOT_FOUND ||
                                                    error->code == GST_RESOURCE_ERROR_OPEN_READ))
            status = VFW_E_NOT_FOUND;
        else if (error->domain == GST_STREAM_ERROR || error->domain == GST_CORE_ERROR)
            status = VFW_E_UNSUPPORTED_STREAM;
        g_error_free(error);
    }
    return status;
}

} // namespace

bool StartGStreamer()
{
    static std::once_flag once;
    static bool started = false;
    // Concurrent first callers wait for the one initialisation. Its result is kept, so a failure
    // is not retried.
    std::call_once(once, [] { started = gst_init_check(nullptr, nullptr, nullptr) != FALSE; });
    return started;
}

// The output pointer is emptied first and filled only after preroll and the frame size check
// succeed, so a failed call leaves it null.
HRESULT MediaPipeline::Open(const std::string& path, Audio audio, Video video, double gain,
                            std::unique_ptr<MediaPipeline>& pipeline)
{
    pipeline.reset();
    if (!StartGStreamer())
        return VFW_E_CANNOT_RENDER;
    gchar* uri = gst_filename_to_uri(path.c_str(), nullptr);
    GstElement* playbin = gst_element_factory_make("playbin", nullptr);
    if (uri == nullptr || playbin == nullptr)
    {
        // g_free accepts null, while the element needs its own check.
        g_free(uri);
        if (playbin != nullptr)
            gst_object_unref(playbin);
        return VFW_E_CANNOT_RENDER;
    }
    guint flags = 0;
    g_object_get(playbin, "flags", &flags, nullptr);
    // The default flags are read first so that only the unwanted streams are switched off and the
    // other bits survive.
    flags &= ~kPlayText;
    if (audio == Audio::Discard)
        flags &= ~kPlayAudio;
    GstElement* videoSink = nullptr;
    if (video == Video::Frames)
        videoSink = MakeFrameSink();
    else
        flags &= ~kPlayVideo;
    // The gain is clamped, so 1.5 is set as 1.0 and -0.2 as 0.0.
    g_object_set(playbin, "uri", uri, "flags", flags, "volume", std::clamp(gain, 0.0, 1.0),
                 nullptr);
    g_free(uri);
    if (audio == Audio::Play)
    {
        // If no sink could be made, playbin is left to its own default.
        if (GstElement* sink = MakeAudioSink())
            g_object_set(playbin, "audio-sink", sink, nullptr);
    }
    if (videoSink != nullptr)
    {
        // playbin takes over the sink's initial floating reference. This extra one belongs to the
        // MediaPipeline, whose destructor drops it.
        gst_object_ref(videoSink);
        g_object_set(playbin, "video-sink", videoSink, nullptr);
    }
    // From here the object owns playbin and the sink reference, so the early returns below clean
    // up through its destructor.
    std::unique_ptr<MediaPipeline> opened(new MediaPipeline(playbin, videoSink));
    const HRESULT status = opened->Preroll();
    if (FAILED(status))
        return status;
    if (video == Video::Frames && !opened->ReadFrameSize())
        return VFW_E_UNSUPPORTED_STREAM;
    pipeline = std::move(opened);
    return S_OK;
}

MediaPipeline::MediaPipeline(GstElement* playbin, GstElement* videoSink)
    : m_playbin(playbin), m_videoSink(videoSink), m_bus(gst_element_get_bus(playbin))
{
}

MediaPipeline::~MediaPipeline()
{
    // An element must be in the NULL state before its last reference goes. This also stops the
    // streaming threads before the bus and sink are released.
    gst_element_set_state(m_playbin, GST_STATE_NULL);
    gst_object_unref(m_bus);
    if (m_videoSink != nullptr)
        gst_object_unref(m_videoSink);
    gst_object_unref(m_playbin);
}

// Pausing makes playbin open the file and decode up to the first data, usually asynchronously, so
// the state is then awaited for up to kPrerollTimeout.
HRESULT MediaPipeline::Preroll()
{
    GstStateChangeReturn change = gst_element_set_state(m_playbin, GST_STATE_PAUSED);
    if (change != GST_STATE_CHANGE_FAILURE)
        change = gst_element_get_state(m_playbin, nullptr, nullptr, Nanoseconds(kPrerollTimeout));
    // A failed state change may come before the streaming thread posts its error.
    const GstClockTime errorWait = change == GST_STATE_CHANGE_FAILURE ? Nanoseconds(kErrorWait) : 0;
    // The bus is read even when the state change succeeded, so an error posted during preroll
    // still fails the opening. The wait is then zero.
    if (GstMessage* error = gst_bus_timed_pop_filtered(m_bus, errorWait, GST_MESSAGE_ERROR))
    {
        const HRESULT status = StatusOfError(error);
        gst_message_unref(error);
        return status;
    }
    if (change == GST_STATE_CHANGE_FAILURE)
        return VFW_E_CANNOT_RENDER;
    // Still changing state after the full wait, with no error posted.
    if (change == GST_STATE_CHANGE_ASYNC)
        return VFW_E_TIMEOUT;
    return S_OK;
}

bool MediaPipeline::ReadFrameSize()
{
    // Needs no wait, because Preroll has already finished. The appsink still delivers this frame
    // as the first ordinary sample.
    GstSample* sample = gst_app_sink_try_pull_preroll(GST_APP_SINK(m_videoSink), 0);
    if (sample == nullptr)
        return false;
    gint width = 0;
    gint height = 0;
    if (GstCaps* caps = gst_sample_get_caps(sample))
    {
        const GstStructure* structure = gst_caps_get_structure(caps, 0);
        gst_structure_get_int(structure, "width", &width);
        gst_structure_get_int(structure, "height", &height);
    }
    gst_sample_unref(sample);
    // A side of exactly 8192 is accepted. The limit also bounds the buffer NextFrame copies, at
    // 8192 x 8192 x 4 = 268,435,456 bytes.
    if (width <= 0 || height <= 0 || width > kLargestFrameSide || height > kLargestFrameSide)
        return false;
    m_width = width;
    m_height = height;
    return true;
}

HRESULT MediaPipeline::Play()
{
    // Tells SetGain that prerolled sound may already have been heard.
    m_played = true;
    return gst_element_set_state(m_playbin, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE ? E_FAIL
                                                                                           : S_OK;
}

HRESULT MediaPipeline::Pause()
{
    return gst_element_set_state(m_playbin, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE ? E_FAIL
                                                                                          : S_OK;
}

bool MediaPipeline::Seek(double seconds)
{
    // Lets a pending state change settle first, for at most kStateTimeout; the seek is tried
    // whatever the outcome.
    gst_element_get_state(m_playbin, nullptr, nullptr, Nanoseconds(kStateTimeout));
    const auto position = static_cast<gint64>(std::max(seconds, 0.0) * GST_SECOND);
    // The flush discards data already queued. Seeking to a key unit may land on a key frame away
    // from the requested time.
    const bool sought = gst_element_seek_simple(
        m_playbin, GST_FORMAT_TIME,
        static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT), position);
    // Lets NextFrame deliver again after a rewind from the end.
    if (sought)
        m_ended = false;
    return sought;
}

bool MediaPipeline::Duration(double& seconds) const
{
    gint64 duration = 0;
    if (!gst_element_query_duration(m_playbin, GST_FORMAT_TIME, &duration))
        return false;
    seconds = static_cast<double>(duration) / GST_SECOND;
    return true;
}

bool MediaPipeline::Position(double& seconds) const
{
    gint64 position = 0;
    if (!gst_element_query_position(m_playbin, GST_FORMAT_TIME, &position))
        return false;
    seconds = static_cast<double>(position) / GST_SECOND;
    return true;
}

void MediaPipeline::SetGain(double gain)
{
    g_object_set(m_playbin, "volume", std::clamp(gain, 0.0, 1.0), nullptr);
    double position = 0.0;
    // Seeking to the current position flushes the sound decoded at the old gain. Once played, this
    // is skipped, as it would interrupt playback.
    if (!m_played && Position(position))
        Seek(position);
}

// Takes the message off the bus, so an error returned here is no longer seen by NextFrame, and the
// reverse.
bool MediaPipeline::NextEvent(LONG& code, std::chrono::milliseconds timeout)
{
    GstMessage* message = gst_bus_timed_pop_filtered(
        m_bus, Nanoseconds(timeout),
        static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    if (message == nullptr)
        return false;
    code = GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS ? EC_COMPLETE : EC_ERRORABORT;
    gst_message_unref(message);
    return true;
}

MediaPipeline::FrameStatus MediaPipeline::NextFrame(MediaFrame& frame,
                                                    std::chrono::milliseconds timeout)
{
    if (m_videoSink == nullptr)
        return FrameStatus::EndOfStream;
    // Checked without waiting, since a failed pipeline may never signal the end to the sink. The
    // caller sees the error as the end of the stream, and m_ended keeps it so until a successful
    // Seek.
    if (GstMessage* error = gst_bus_pop_filtered(m_bus, GST_MESSAGE_ERROR))
    {
        gst_message_unref(error);
        m_ended = true;
    }
    if (m_ended)
        return FrameStatus::EndOfStream;
    GstSample* sample =
        gst_app_sink_try_pull_sample(GST_APP_SINK(m_videoSink), Nanoseconds(timeout));
    if (sample == nullptr)
    {
        // No sample means either a timeout or the end, and only the sink can tell which.
        if (!gst_app_sink_is_eos(GST_APP_SINK(m_videoSink)))
            return FrameStatus::TimedOut;
        m_ended = true;
        return FrameStatus::EndOfStream;
    }
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    // Uses the size read at opening: 640 x 480 needs 1,228,800 bytes.
    const std::size_t size = static_cast<std::size_t>(m_width) * 4 * m_height;
    bool copied = false;
    if (buffer != nullptr && gst_buffer_map(buffer, &map, GST_MAP_READ))
    {
        // Guards the copy against reading past a shorter buffer; the caller's frame is changed
        // only when FrameStatus::Frame is returned.
        if (map.size >= size)
        {
            frame.width = m_width;
            frame.height = m_height;
            frame.pixels.assign(map.data, map.data + size);
            copied = true;
        }
        gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
    return copied ? FrameStatus::Frame : FrameStatus::TimedOut;
}
