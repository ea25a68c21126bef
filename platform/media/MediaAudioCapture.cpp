/*
 * Switches the shared capture state on and off and reads its counters. The object holds no data of
 * its own: its methods all work on the one CaptureState(), under its mutex, and a new capture
 * starts from zero counts.
 */
#include "platform/media/MediaAudioCapture.h"

#include "platform/media/internal/AudioCaptureState.h"

MediaAudioCapture::MediaAudioCapture()
{
    AudioCaptureState& state = CaptureState();
    std::lock_guard lock(state.mutex);
    state.active = true;
    state.frames = 0;
    state.peak = 0.0f;
}

MediaAudioCapture::~MediaAudioCapture()
{
    AudioCaptureState& state = CaptureState();
    std::lock_guard lock(state.mutex);
    state.active = false;
}

bool MediaAudioCapture::Active()
{
    AudioCaptureState& state = CaptureState();
    std::lock_guard lock(state.mutex);
    return state.active;
}

std::uint64_t MediaAudioCapture::Frames() const
{
    AudioCaptureState& state = CaptureState();
    std::lock_guard lock(state.mutex);
    return state.frames;
}

float MediaAudioCapture::Peak() const
{
    AudioCaptureState& state = CaptureState();
    std::lock_guard lock(state.mutex);
    return state.peak;
}

void MediaAudioCapture::Reset()
{
    AudioCaptureState& state = CaptureState();
    std::lock_guard lock(state.mutex);
    state.frames = 0;
    state.peak = 0.0f;
}

bool MediaAudioCapture::WaitForFrames(std::uint64_t frames, std::chrono::milliseconds timeout) const
{
    AudioCaptureState& state = CaptureState();
    std::unique_lock lock(state.mutex);
    // The wait gives up the mutex while it sleeps, so the counter can be raised meanwhile. A count
    // already reached, or a request for 0 frames, returns true at once.
    return state.arrived.wait_for(lock, timeout, [&] { return state.frames >= frames; });
}
