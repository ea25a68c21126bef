#pragma once
// Where the sound of filter graphs and multimedia streams goes when no sound
// card should be used. While a capture exists, every graph built from then on
// plays its sound in real time into it instead of the system's audio output;
// the capture counts the sample frames that arrived and keeps their peak
// level, so tests can tell that a track played and how loud. One capture at
// a time.

#include <chrono>
#include <cstdint>

class MediaAudioCapture
{
public:
    MediaAudioCapture();
    ~MediaAudioCapture();
    MediaAudioCapture(const MediaAudioCapture&) = delete;
    MediaAudioCapture& operator=(const MediaAudioCapture&) = delete;

    // True while a capture exists.
    static bool Active();

    std::uint64_t Frames() const;
    // The largest absolute sample value (full scale 1.0) since the last reset.
    float Peak() const;
    void Reset();
    // Waits until at least `frames` frames arrived since the last reset;
    // false when the timeout passed first.
    bool WaitForFrames(std::uint64_t frames, std::chrono::milliseconds timeout) const;
};
