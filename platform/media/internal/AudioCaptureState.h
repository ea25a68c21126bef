#pragma once
// The shared state behind MediaAudioCapture: written by the pipelines'
// streaming threads, read by the capture's owner.

#include <condition_variable>
#include <cstdint>
#include <mutex>

struct AudioCaptureState
{
    std::mutex mutex;
    std::condition_variable arrived;
    bool active = false;
    std::uint64_t frames = 0;
    float peak = 0.0f;
};

AudioCaptureState& CaptureState();
