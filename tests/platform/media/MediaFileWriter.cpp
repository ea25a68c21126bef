/*
 * Encodes the test media by building a GStreamer pipeline as text and running it to its end. The
 * tone part is shared: it becomes the whole source of an audio file or the sound track of a video.
 * Each writer appends its encoder, container and a file sink named "out", which the common runner
 * looks up to set the path. The runner then blocks until the pipeline reports its end, an error or
 * a timeout, and passes the reason for a failure back as text.
 */
#include "tests/platform/media/MediaFileWriter.h"

#include <gst/gst.h>

#include <cstdio>

namespace
{

constexpr int kToneRate = 44100;
// At 44100 samples a second this makes 100 buffers per second, so tone lengths come in steps of 10
// ms.
constexpr int kSamplesPerBuffer = 441;
constexpr GstClockTime kEncodeTimeout = 60 * GST_SECOND;

std::string ToneSource(const ToneSpec& tone)
{
    // The 0.5 rounds to the nearest buffer, as the cast alone would cut 29.999 down to 29. For 0.3
    // seconds the result is 30 buffers, or 13230 samples.
    const int buffers = static_cast<int>(tone.seconds * kToneRate / kSamplesPerBuffer + 0.5);
    char text[256];
    // The text ends at audioconvert with nothing linked after it, so the caller must go on with "
    // ! " and an element that takes audio.
    std::snprintf(text, sizeof text,
                  "audiotestsrc num-buffers=%d samplesperbuffer=%d freq=%g volume=%g wave=sine "
                  "! audio/x-raw,rate=%d,channels=1 ! audioconvert",
                  buffers, kSamplesPerBuffer, tone.frequency, tone.amplitude, kToneRate);
    return text;
}

// Runs a launch description whose file sink is named "out" until it ends.
bool Encode(const std::string& description, const std::string& path, std::string& error)
{
    if (!gst_init_check(nullptr, nullptr, nullptr))
    {
        error = "GStreamer does not start";
        return false;
    }
    GError* parseError = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &parseError);
    // The parser can return a pipeline together with an error, so the error decides and a partly
    // built pipeline is released too.
    if (parseError != nullptr)
    {
        error = parseError->message;
        g_error_free(parseError);
        if (pipeline != nullptr)
            gst_object_unref(pipeline);
        return false;
    }
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "out");
    // Setting the path as a property keeps it out of the launch text, where spaces or quotes in it
    // would be read as syntax. The lookup returned a reference of its own, which is dropped
    // afterwards.
    g_object_set(sink, "location", path.c_str(), nullptr);
    gst_object_unref(sink);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    // The pipeline works on its own threads and this call waits for it. The end-of-stream message
    // comes once the sink has received everything; null means that the time ran out first.
    GstMessage* message = gst_bus_timed_pop_filtered(
        bus, kEncodeTimeout, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    bool written = message != nullptr && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    if (message == nullptr)
        error = "encoding timed out";
    else if (!written)
    {
        GError* runError = nullptr;
        gst_message_parse_error(message, &runError, nullptr);
        error = runError != nullptr ? runError->message : "encoding failed";
        if (runError != nullptr)
            g_error_free(runError);
    }
    if (message != nullptr)
        gst_message_unref(message);
    gst_object_unref(bus);
    // A pipeline has to be taken down to the NULL state before its last reference goes. This also
    // stops the sink, so the file is closed when the function returns.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return written;
}

} // namespace

bool WriteOggVorbis(const std::string& path, const ToneSpec& tone, std::string& error)
{
    return Encode(ToneSource(tone) + " ! vorbisenc ! oggmux ! filesink name=out", path, error);
}

bool WriteWave(const std::string& path, const ToneSpec& tone, std::string& error)
{
    // The format is pinned in front of the encoder because wavenc takes several sample formats,
    // and the file should hold 16-bit PCM whatever the source would prefer.
    return Encode(ToneSource(tone) + " ! audio/x-raw,format=S16LE ! wavenc ! filesink name=out",
                  path, error);
}

// Four solid-colour sources, one per quadrant, put together by a compositor.
bool WriteOggTheora(const std::string& path, const VideoSpec& video, std::string& error)
{
    // Width and height should be even: the quadrants are whole halves, so an odd size would leave
    // a black column or row at the edge. A 64 x 48 video gets four tiles of 32 x 24.
    const int halfWidth = video.width / 2;
    const int halfHeight = video.height / 2;
    char text[512];
    std::string description = "compositor name=mix background=black";
    for (int quadrant = 0; quadrant < 4; ++quadrant)
    {
        // The remainder gives the column and the quotient the row, so quadrants run left to right,
        // then down. With 32 x 24 tiles, quadrant 2 lies at (0, 24) and quadrant 3 at (32, 24).
        std::snprintf(text, sizeof text, " sink_%d::xpos=%d sink_%d::ypos=%d", quadrant,
                      (quadrant % 2) * halfWidth, quadrant, (quadrant / 2) * halfHeight);
        description += text;
    }
    std::snprintf(text, sizeof text,
                  " ! video/x-raw,format=I420,width=%d,height=%d,framerate=%d/%d "
                  "! theoraenc ! oggmux name=mux ! filesink name=out",
                  video.width, video.height, video.frameRate, video.frameRateDivisor);
    description += text;
    for (int quadrant = 0; quadrant < 4; ++quadrant)
    {
        // Each source links itself to the compositor pad placed above by naming it. All four send
        // the same number of frames, so they end together.
        std::snprintf(text, sizeof text,
                      " videotestsrc num-buffers=%d pattern=solid-color foreground-color=%u "
                      "! video/x-raw,width=%d,height=%d,framerate=%d/%d ! mix.sink_%d",
                      video.frames, video.quadrants[quadrant], halfWidth, halfHeight,
                      video.frameRate, video.frameRateDivisor, quadrant);
        description += text;
    }
    if (video.withSound)
    {
        ToneSpec tone;
        // Makes the sound as long as the picture: 6 frames at 30/1 give 0.2 seconds. The cast
        // comes first so that the division is not done in whole numbers.
        tone.seconds = static_cast<double>(video.frames) * video.frameRateDivisor / video.frameRate;
        // "mux." links the encoded tone to the muxer that already takes the video, so both end up
        // in one file.
        description += " " + ToneSource(tone) + " ! vorbisenc ! mux.";
    }
    return Encode(description, path, error);
}
