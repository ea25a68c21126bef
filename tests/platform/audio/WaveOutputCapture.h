#pragma once
// OpenAL Soft's wave-file output for tests that have no sound card. Install
// writes, once per process, a configuration in a private folder that sends
// every OpenAL device of the process to one wave file (stereo, 22050 Hz,
// 16-bit, no dithering, no limiter, and head-related mixing refused as a
// listener's own configuration may refuse it: asked for, it would change the
// output's rate; so a sample's level on each side is its gain there times
// its amplitude) and points ALSOFT_CONF at it; it must run before the first
// DirectSoundCreate8. OpenAL Soft writes the file in real time and completes
// its header when the device closes: a test plays, waits for the sound to
// end, releases every buffer and the device, then reads the samples.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

namespace wave_output
{

inline constexpr std::uint32_t kOutputRate = 22050;

void Install();
std::filesystem::path OutputPath();

struct Channels
{
    std::vector<std::int16_t> left;
    std::vector<std::int16_t> right;
};

// The output's two channels; empty when the file is missing or not a
// complete stereo 16-bit wave file.
Channels ReadChannels();
// One sample per frame: the one of larger magnitude of its two channels.
std::vector<std::int16_t> ReadSamples();

// The largest magnitude among the samples.
int Peak(const std::vector<std::int16_t>& samples);
// How many samples are not silent.
std::size_t CountSounding(const std::vector<std::int16_t>& samples);

// Polls `done` every millisecond until it holds or `timeout` has passed;
// true when it held.
bool WaitUntil(const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));

} // namespace wave_output
